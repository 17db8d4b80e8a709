// The numbers behind a report (--csv): the CSV file is read back (RFC 4180),
// every value is compared with the report, rounded as the report rounds it,
// and with ionpoint at the same place, time, month and solar index; the
// coefficient file is named with its SHA-256.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "model/sha256.h"
#include "recordio/fields.h"
#include "tests/cli/cli_support.h"

using namespace ionoplan;

namespace {

using namespace cli_test;

using Row = std::map<std::string, std::string>;

// RFC 4180: fields separated by commas, records by CR LF, a quoted field may
// hold commas, line ends and doubled quotes.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted_field = false;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (quoted_field) {
            if (c == '"' && k + 1 < text.size() && text[k + 1] == '"') {
                field += '"';
                ++k;
            } else if (c == '"') {
                quoted_field = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted_field = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
            record.push_back(field);
            field.clear();
            records.push_back(record);
            record.clear();
            ++k;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(field.empty() && record.empty()) << "the last record must end with CR LF";
    return records;
}

std::vector<Row> read_rows(const fs::path& path) {
    const auto records = parse_csv(read_file(path));
    std::vector<Row> rows;
    if (records.empty()) return rows;
    const std::vector<std::string> header = records[0];
    EXPECT_EQ(header.size(), 17u);
    for (size_t r = 1; r < records.size(); ++r) {
        EXPECT_EQ(records[r].size(), header.size()) << "record " << r;
        Row row;
        for (size_t k = 0; k < header.size() && k < records[r].size(); ++k) row[header[k]] = records[r][k];
        rows.push_back(row);
    }
    return rows;
}

// The value fields of the report, in page order: the rows after each marker
// record (" LAT" of a korva page, " UT" of a peldor table), `per_row` fields
// of six columns from position 7.
std::vector<std::string> report_values(const std::string& report, const std::string& marker, int rows_per_page,
                                       int per_row) {
    std::vector<std::string> records;
    size_t at = 0;
    while (at < report.size()) {
        const size_t end = report.find("\r\n", at);
        records.push_back(report.substr(at, end - at));
        at = end + 2;
    }
    std::vector<std::string> values;
    for (size_t r = 0; r < records.size(); ++r) {
        if (records[r] != marker) continue;
        for (int k = 1; k <= rows_per_page; ++k) {
            const std::string& row = records[r + static_cast<size_t>(k)];
            for (int v = 0; v < per_row; ++v) values.push_back(row.substr(6 + 6 * static_cast<size_t>(v), 6));
        }
    }
    return values;
}

// The value as the report prints it (F6.2 for M(3000)F2, F6.1 otherwise).
std::string printed(const Row& row) {
    const float value = std::strtof(row.at("value").c_str(), nullptr);
    std::string text;
    append_fixed(text, value, 6, row.at("characteristic") == "3" ? 2 : 1);
    return text;
}

// ionpoint at the point of every row: one input line per row, the index as
// it was given.
std::vector<std::string> ionpoint_values(const std::vector<Row>& rows, const fs::path& dir) {
    std::string lines;
    for (const Row& row : rows) {
        const bool flux = row.at("index_given") == "FLUX";
        lines += row.at("characteristic") + " " + row.at("month") + " " + row.at("ut_hours") + " " +
                 row.at("latitude_deg") + " " + row.at("longitude_deg") + " " +
                 (flux ? "0 " + row.at("index_value") : row.at("index_value") + " 0") + "\n";
    }
    const ProgramRun run = run_program(IONPOINT, {"--coeff-dir", IONO_COEFF_DIR, "-"}, dir, lines);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> values;
    size_t at = 0;
    for (const Row& row : rows) {
        const size_t end = run.out.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = run.out.substr(at, end - at);
        at = end + 1;
        // Characteristic 2 gives median, lower and upper decile.
        std::vector<std::string> words;
        size_t w = 0;
        while (w < line.size()) {
            const size_t blank = line.find(' ', w);
            words.push_back(line.substr(w, blank == std::string::npos ? std::string::npos : blank - w));
            w = blank == std::string::npos ? line.size() : blank + 1;
        }
        const std::string& statistic = row.at("statistic");
        size_t pick = 0;
        if (row.at("characteristic") == "2") pick = statistic == "lower decile" ? 1 : (statistic == "upper decile" ? 2 : 0);
        values.push_back(pick < words.size() ? words[pick] : line);
    }
    return values;
}

void expect_common_columns(const std::vector<Row>& rows, const std::string& program) {
    std::map<std::string, std::string> digests;
    for (const Row& row : rows) {
        EXPECT_EQ(row.at("program"), program);
        EXPECT_EQ(row.at("version"), IONOPLAN_VERSION_TEXT);
        const std::string& file = row.at("coefficient_file");
        const int characteristic = std::atoi(row.at("characteristic").c_str());
        if (characteristic == 15 || characteristic == 17) {
            EXPECT_EQ(file, "");
            EXPECT_EQ(row.at("coefficient_sha256"), "");
            continue;
        }
        ASSERT_FALSE(file.empty());
        if (!digests.count(file)) {
            std::string digest, error;
            ASSERT_TRUE(sha256_file_hex(file, digest, error)) << file << ": " << error;
            digests[file] = digest;
        }
        EXPECT_EQ(row.at("coefficient_sha256"), digests[file]) << file;
    }
}

void expect_matches(const std::vector<Row>& rows, const std::vector<std::string>& report,
                    const std::vector<std::string>& from_ionpoint) {
    ASSERT_EQ(rows.size(), report.size());
    ASSERT_EQ(rows.size(), from_ionpoint.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(printed(rows[k]), report[k]) << "row " << k + 2;
        EXPECT_EQ(rows[k].at("value"), from_ionpoint[k]) << "row " << k + 2;
    }
}

// Three latitudes, four longitudes (one west), 0 and 12 UT; March with R12
// 120 (a year text with a comma, quoted in the CSV): foF2 with deciles,
// M(3000)F2, foEs; then June given by FLUX 150: foE, then (continuation 3,
// R12 now derived) median foF2.
const std::string KORVA_INPUT =
    "    3    4\n"
    "      60.0       0.0     -45.5\n"
    "     -30.0      15.0     120.0     200.0\n"
    "    0   12   12\n"
    "    3 1,95     120.0       0.0\n"
    "    2    3\n"
    "    3    3\n"
    "    7    2\n"
    "    6 1995       0.0     150.0\n"
    "   15    3\n"
    "    1    0\n";

TEST(Csv, KorvaValuesMatchTheReportAndIonpoint) {
    const fs::path dir = fresh_dir("csv_korva");
    write_file(dir / "IN.DAT", KORVA_INPUT);
    const ProgramRun run = run_program(KORVA, {"-i", "IN.DAT", "-o", "R.TXT", "--coeff-dir", IONO_COEFF_DIR,
                                        "--csv", "V.CSV"}, dir);
    ASSERT_EQ(run.status, 44) << run.err;
    const std::vector<Row> rows = read_rows(dir / "V.CSV");
    // (3 + 1 + 1) pages of March and 2 of June, two hours each, 12 points a page.
    ASSERT_EQ(rows.size(), 7u * 2u * 12u);
    EXPECT_EQ(rows[0].at("year"), "1,95");
    EXPECT_EQ(rows[0].at("label"), "foF2 (MHz)");
    EXPECT_EQ(rows[0].at("r12_used"), "120");
    EXPECT_EQ(rows.back().at("index_given"), "R12");  // derived from the flux, continuation 3
    int flux_given = 0;
    for (const Row& row : rows) flux_given += row.at("index_given") == "FLUX";
    EXPECT_EQ(flux_given, 2 * 12);
    expect_common_columns(rows, "korva");
    expect_matches(rows, report_values(read_file(dir / "R.TXT"), "   LAT", 3, 4), ionpoint_values(rows, dir));
}

// One place, three hours; 1995 by R12 (one month above the foF2 limit):
// foF2 with deciles, M(3000)F2; then 1996 by flux: foF1, foEs.
TEST(Csv, PeldorValuesMatchTheReportAndIonpoint) {
    char place[64];
    std::snprintf(place, sizeof place, "%-20s%10s%10s\n", "TEST PLACE", "60.2", "24.9");
    const std::string input = std::string(place) +
                              "  3\n"
                              "     0.0  12.5  23.0\n"
                              " 1995    0\n"
                              "    30.0  29.0 160.0  26.0  24.0  22.0  21.0  20.0  19.0  18.0  17.0  17.0\n"
                              "    2    3\n"
                              "    3    2\n"
                              " 1996    1\n"
                              "    70.0  75.0  80.0  85.0  90.0  95.0 100.0 105.0 110.0 115.0 120.0 125.0\n"
                              "   17    3\n"
                              "    7    0\n";
    const fs::path dir = fresh_dir("csv_peldor");
    write_file(dir / "IN.DAT", input);
    const ProgramRun run = run_program(PELDOR, {"-i", "IN.DAT", "-o", "R.TXT", "--coeff-dir", IONO_COEFF_DIR,
                                         "--csv", "V.CSV"}, dir);
    ASSERT_EQ(run.status, 4) << run.err;
    const std::vector<Row> rows = read_rows(dir / "V.CSV");
    ASSERT_EQ(rows.size(), 6u * 3u * 12u);  // six tables of 3 hours x 12 months
    EXPECT_EQ(rows[2].at("month"), "3");
    EXPECT_EQ(rows[2].at("r12_used"), "150");  // 160 limited for foF2
    EXPECT_EQ(rows[2].at("index_value"), "160");
    EXPECT_EQ(rows[12].at("ut_hours"), "12.5");
    expect_common_columns(rows, "peldor");
    expect_matches(rows, report_values(read_file(dir / "R.TXT"), "    UT", 3, 12), ionpoint_values(rows, dir));
}

// Rows written before a failure are kept as V.CSV.partial; the older CSV
// and report stay as they were.
TEST(Csv, RowsBeforeAFailureAreKeptAsPartial) {
    const fs::path dir = fresh_dir("csv_failure");
    write_file(dir / "IN.DAT", "    1    1\n      10.0\n      20.0\n    0    0    1\n    3 1995       0.0       0.0\n   15    3\n");
    write_file(dir / "V.CSV", "older rows\r\n");
    write_file(dir / "R.TXT", "older report\r\n");
    const ProgramRun run = run_program(KORVA, {"-i", "IN.DAT", "-o", "R.TXT", "--csv", "V.CSV"}, dir);
    EXPECT_EQ(run.status, 255);  // the next characteristic record is missing
    EXPECT_EQ(read_rows(dir / "V.CSV.partial").size(), 1u);
    EXPECT_EQ(read_file(dir / "V.CSV"), "older rows\r\n");
    EXPECT_EQ(read_file(dir / "R.TXT"), "older report\r\n");
    EXPECT_NE(run.err.find("kept in R.TXT.partial and V.CSV.partial"), std::string::npos) << run.err;
}

// A CSV in a missing folder fails before the older report is touched.
TEST(Csv, MissingFolderLeavesTheOlderReport) {
    const fs::path dir = fresh_dir("csv_no_folder");
    write_file(dir / "IN.DAT", "    1    1\n      10.0\n      20.0\n    0    0    1\n    3 1995       0.0       0.0\n   15    0\n");
    write_file(dir / "OLD.TXT", "older report\r\n");
    const ProgramRun run = run_program(KORVA, {"-i", "IN.DAT", "-o", "OLD.TXT", "--csv", "nodir/M.CSV"}, dir);
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.err.find("opening CSV file nodir/M.CSV: No such file or directory"), std::string::npos) << run.err;
    EXPECT_EQ(read_file(dir / "OLD.TXT"), "older report\r\n");
    EXPECT_FALSE(fs::exists(dir / "OLD.TXT.partial"));  // nothing was written to it yet
}

// A CSV named like the input or the report is refused before anything is
// replaced.
TEST(Csv, NeitherTheInputNorTheReport) {
    const fs::path dir = fresh_dir("csv_same_file");
    const std::string input = "    1    1\n      10.0\n      20.0\n    0    0    1\n    3 1995       0.0       0.0\n   15    0\n";
    write_file(dir / "IN.DAT", input);
    const ProgramRun onto_input = run_program(KORVA, {"-i", "IN.DAT", "-o", "R.TXT", "--csv", "IN.DAT"}, dir);
    EXPECT_EQ(onto_input.status, 255);
    EXPECT_NE(onto_input.err.find("opening CSV file IN.DAT: it is the input data file"), std::string::npos)
        << onto_input.err;
    EXPECT_EQ(read_file(dir / "IN.DAT"), input);
    const ProgramRun onto_report = run_program(KORVA, {"-i", "IN.DAT", "-o", "R.TXT", "--csv", "./R.TXT"}, dir);
    EXPECT_EQ(onto_report.status, 255);
    EXPECT_NE(onto_report.err.find("it is the report file"), std::string::npos) << onto_report.err;
}

// "--csv -" is standard output, as "-o -" is for the report; the console's
// own lines go to standard error then. With the report on the console too
// the run is refused with status 2 before anything is written.
TEST(Csv, DashIsStandardOutput) {
    const fs::path dir = fresh_dir("csv_standard_output");
    const std::string input = "    1    1\n      10.0\n      20.0\n    0    0    1\n    3 1995       0.0       0.0\n   15    0\n";
    write_file(dir / "IN.DAT", input);
    const ProgramRun to_file = run_program(KORVA, {"-i", "IN.DAT", "-o", "R.TXT", "--csv", "V.CSV"}, dir);
    ASSERT_EQ(to_file.status, 44) << to_file.err;
    fs::remove(dir / "R.TXT");
    const ProgramRun run = run_program(KORVA, {"-i", "IN.DAT", "-o", "R.TXT", "--csv", "-"}, dir);
    EXPECT_EQ(run.status, 44) << run.err;
    EXPECT_EQ(run.out, read_file(dir / "V.CSV"));
    EXPECT_EQ(run.err, to_file.out) << "the console's lines";
    EXPECT_FALSE(fs::exists(dir / "-"));
    fs::remove(dir / "R.TXT");

    struct Refused {
        std::vector<std::string> args;
        std::string answers;
        std::string message;
    };
    const Refused refused[] = {
        {{"-o", "-"}, "", "korva: reading the command line: --csv - and the report on the console (-o -)"},
        {{"-o", "CON"}, "", "(-o CON) would both write to standard output"},
        {{}, "con\n", "korva: opening CSV file standard output: the report goes to the console"},
    };
    for (const Refused& r : refused) {
        std::vector<std::string> args = {"-i", "IN.DAT", "--csv", "-"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const ProgramRun refused_run = run_program(KORVA, args, dir, r.answers);
        EXPECT_EQ(refused_run.status, 2) << r.message << "\n" << refused_run.err;
        EXPECT_NE(refused_run.err.find(r.message), std::string::npos) << refused_run.err;
        EXPECT_EQ(refused_run.out, "") << r.message;
        EXPECT_FALSE(fs::exists(dir / "-"));
        EXPECT_FALSE(fs::exists(dir / "R.TXT"));
    }
}

}  // namespace
