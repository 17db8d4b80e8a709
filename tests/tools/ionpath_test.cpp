// ionpath as a user runs it: its positions and lists, its numbers against
// the library's (the CSV and JSON carry the same floats), and its failures
// (a clear message, the status, nothing written).
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ionoplan/ionoplan.h"
#include "ionpath/path_run.h"
#include "tests/tools/test_support.h"

using namespace ionoplan;

namespace {

namespace fs = std::filesystem;
using tools_test::run_program;
using tools_test::ProgramRun;
using tools_test::TempDir;

const std::string IONPATH = IONPATH_PATH;
const std::string COEFF_DIR = IONO_COEFF_DIR;

uint32_t bits(float value) {
    uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// Splits at each comma and knows nothing of quotes, so a quoted field with a comma inside would
// count as two. An empty line gives no fields.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    // getline reports nothing after a final comma, so "a,b," would give two fields. The empty
    // third one added here keeps the count equal to the heading's when the last column is blank.
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

TEST(IonpathInput, PositionsAndLocators) {
    struct Case {
        const char* text;
        float lat, lon;
    };
    // A locator stands for the centre of its square. FN20 spans 40 to 41 N and 76 to 74 W, hence
    // 40.5, -75; IO91wm adds half of its 2.5 by 5 minute cell, hence 51.520833, -0.125. Letter
    // case and blanks around a number make no difference.
    const Case good[] = {
        {"51.5,-0.13", 51.5f, -0.13f},   {" -33.87 , 151.21 ", -33.87f, 151.21f}, {"IO91wm", 51.520833f, -0.125f},
        {"io91WM", 51.520833f, -0.125f}, {"FN20", 40.5f, -75.0f},                  {"RR99xx", 89.979167f, 179.958333f},
        {"AA00aa", -89.979167f, -179.958333f},
    };
    for (const Case& c : good) {
        const GeoPoint p = ionpath::parse_position(c.text, "FROM");
        EXPECT_NEAR(p.lat_deg, c.lat, 1e-5f) << c.text;
        EXPECT_NEAR(p.lon_deg, c.lon, 1e-5f) << c.text;
    }
    // Locators of odd length, letters past the end of their range (S in the first pair, z in the
    // last), a missing or extra coordinate, a word, and values off the globe all have to throw
    // rather than yield some position.
    const char* bad[] = {"IO9", "SS00", "IO91wz", "IO91w", "51.5", "51.5,", "x,1", "95,0", "-90.5,10", "10,400", "1,2,3"};
    for (const char* text : bad) EXPECT_THROW(ionpath::parse_position(text, "FROM"), ionpath::UsageError) << text;

    // The result is sorted and free of duplicates: 0-3 already holds the trailing 2, so it appears
    // once and before 12.
    EXPECT_EQ(ionpath::parse_int_list("0-3,12,2", 0, 23, "--ut"), (std::vector<int>{0, 1, 2, 3, 12}));
    for (const char* text : {"", "24", "3-1", "a", "1,,2", "-1"}) {
        EXPECT_THROW(ionpath::parse_int_list(text, 0, 23, "--ut"), ionpath::UsageError) << text;
    }
    EXPECT_EQ(ionpath::named_bands("ham").size(), 10u);
    // Index 6 counts from the longest wave: 160, 80, 60, 40, 30, 20, 17 m, the same order as the
    // heading checked in the bands test.
    EXPECT_EQ(ionpath::named_bands("ham")[6].mhz, 18.068f);
    // An unknown name gives an empty list here, not an exception; the program itself has to answer
    // it with status 2, as the last test expects.
    EXPECT_TRUE(ionpath::named_bands("cb").empty());
}

// The table, and the CSV's floats equal to the library's, bit for bit.
TEST(IonpathRun, TableAndCsvCarryTheLibrarysFloats) {
    TempDir dir;
    const std::string csv = (dir / "run.csv").string();
    const std::string json = (dir / "run.json").string();
    // One run produces the table, the CSV and the JSON, so the three checks below look at the same
    // evaluation.
    const ProgramRun run = run_program(IONPATH, {"--coeff-dir", COEFF_DIR, "51.5074,-0.1278", "40.7128,-74.0060",
                                                "--month", "3", "--r12", "100", "--csv", csv, "--json", json});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Path  short path, 5570.2 km, bearing 288.3 deg at the transmitter, 51.2 deg at the receiver"),
              std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" UT    BMUF   MUF90   MUF10   OPMUF     FOT     HPF  MODE"), std::string::npos);

    const CoefficientSet set(COEFF_DIR, 1);
    // The circuit must be built from the same decimals as the command line, in single precision,
    // because one differing input bit could change the compared results.
    const Circuit circuit(set, Path({51.5074f, -0.1278f}, {40.7128f, -74.0060f}), 3, index_from_r12(100.0f));
    CircuitHour day[24];
    circuit.evaluate_day(day);
    std::stringstream lines(tools_test::read_file(csv));
    std::string line;
    std::vector<std::string> heading;
    int hours = 0;
    while (std::getline(lines, line)) {
        // The CSV mixes kinds of record, and the first field tells the kind. The "record" line
        // names the columns and has to come before the hour lines, since with an empty heading the
        // size check below fails.
        if (line.rfind("record,", 0) == 0) heading = fields_of(line);
        if (line.rfind("hour,", 0) != 0) continue;
        const std::vector<std::string> f = fields_of(line);
        ASSERT_EQ(f.size(), heading.size()) << line;
        const int ut = std::stoi(f[2]);
        for (std::size_t i = 0; i < heading.size(); ++i) {
            // Columns are found by name, not by place. A column outside these four gets -1, which
            // the next check skips; add a name here to have another column compared.
            const float want = heading[i] == "bmuf"    ? day[ut].bmuf
                               : heading[i] == "muf90" ? day[ut].muf90
                               : heading[i] == "opmuf" ? day[ut].opmuf
                               : heading[i] == "hpf"   ? day[ut].hpf
                                                       : -1.0f;
            if (want < 0.0f) continue;
            float got = 0.0f;
            // got stays 0 when the field holds no number, so an empty field cannot match a
            // positive value.
            std::from_chars(f[i].data(), f[i].data() + f[i].size(), got);
            EXPECT_EQ(bits(got), bits(want)) << heading[i] << " at UT " << ut;
        }
        ++hours;
    }
    // Without this count a CSV with no hour lines would pass, because the loop would have compared
    // nothing.
    EXPECT_EQ(hours, 24);
    const std::string json_text = tools_test::read_file(json);
    // The JSON is searched as text, not parsed, so the space after each colon and the order inside
    // these fragments matter too.
    for (const char* key : {"\"path\": {", "\"index\": {\"given\": \"r12\"", "\"set\": {\"name\": ", "\"sha256\": \"",
                            "\"version\": \"ionpath (ionoplan) ", "\"control_points\": [{\"role\": \"M\"",
                            "\"modes\": [{\"name\": \"2F2\""}) {
        EXPECT_NE(json_text.find(key), std::string::npos) << key;
    }
}

TEST(IonpathRun, BandsMonthsAndDetail) {
    const ProgramRun bands = run_program(IONPATH, {"--coeff-dir", COEFF_DIR, "IO91wm", "FN20", "--month", "6",
                                                  "--flux", "120", "--bands", "ham", "--ut", "12"});
    ASSERT_EQ(bands.status, 0) << bands.err;
    // Each band takes seven characters, right-aligned, so this one string checks the names, their
    // order and the column width.
    EXPECT_NE(bands.out.find("   160m    80m    60m    40m    30m    20m    17m    15m    12m    10m"), std::string::npos)
        << bands.out;
    // --months without a list: every month.
    const ProgramRun months = run_program(IONPATH, {"--coeff-dir", COEFF_DIR, "35.68,139.65", "-33.87,151.21",
                                                   "--r12", "50", "--show", "hpf", "--months"});
    ASSERT_EQ(months.status, 0) << months.err;
    // Months take six characters each, which is why the four-letter JUNE, JULY and SEPT have one
    // blank less before them.
    EXPECT_NE(months.out.find("   JAN   FEB   MAR   APR   MAY  JUNE  JULY   AUG  SEPT   OCT   NOV   DEC"),
              std::string::npos) << months.out;
    EXPECT_NE(months.out.find("HPF (MHz)"), std::string::npos);
    const ProgramRun detail = run_program(IONPATH, {"--coeff-dir", COEFF_DIR, "-33.87,151.21", "52.48,-1.90",
                                                   "--month", "5", "--r12", "10", "--ut", "6", "--detail"});
    ASSERT_EQ(detail.status, 0) << detail.err;
    // No argument asks for the long path, yet the detail has to contain a mode marked as such.
    EXPECT_NE(detail.out.find("6F2 (long)"), std::string::npos) << detail.out;
    EXPECT_NE(detail.out.find("T+dM/2"), std::string::npos);
}

// A version 2 R12 is the version 1 R12 of 0.7 (or --v2-ratio) times it.
TEST(IonpathRun, VersionTwoSunspotNumber) {
    const std::vector<std::string> path = {"--coeff-dir", COEFF_DIR, "IO91wm", "FN20", "--month", "9", "--ut", "6,18"};
    // EXPECT is used inside, since the ASSERT macros return without a value and cannot stand in a
    // lambda that returns a string.
    auto table = [&](std::vector<std::string> index) {
        std::vector<std::string> arguments = path;
        arguments.insert(arguments.end(), index.begin(), index.end());
        const ProgramRun run = run_program(IONPATH, arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        // Comparison starts at the table's heading, so the lines above it may differ between the
        // two ways of giving the index. If the heading is absent, substr throws and the test
        // fails.
        return run.out.substr(run.out.find(" UT "));
    };
    // 100 x 0.7 = 70 with the default ratio, and 100 x 0.5 = 50 with the given one.
    EXPECT_EQ(table({"--r12-v2", "100"}), table({"--r12", "70"}));
    EXPECT_EQ(table({"--r12-v2", "100", "--v2-ratio", "0.5"}), table({"--r12", "50"}));
}

// Each failure: its status, a message with the program, the operation and
// the condition, and no file written (an existing one left as it was).
TEST(IonpathRun, FailuresWriteNothing) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    };
    // Status 2 covers bad arguments and paths that cannot be used, such as ends a few metres apart
    // or exactly opposite (40,10 and -40,-170); a coefficient folder that cannot be opened gives
    // 255. Each message need only occur within the error output.
    const std::vector<Case> cases = {
        {{"XX99", "FN20", "--month", "3", "--r12", "100"}, 2,
         "ionpath: reading the command line: FROM 'XX99' is neither LAT,LON in degrees nor a Maidenhead locator"},
        {{"95,0", "FN20", "--month", "3", "--r12", "100"}, 2, "FROM latitude 95 is outside -90..90 degrees"},
        {{"51.5,-0.1", "51.5,-0.1001", "--month", "3", "--r12", "100"}, 2,
         "ionpath: making a path: the transmitter and the receiver are"},
        {{"40,10", "-40,-170", "--month", "3", "--r12", "100"}, 2, "within 1 km of antipodal"},
        {{"IO91wm", "FN20", "--month", "13", "--r12", "100"}, 2, "--month '13': 13 is outside 1..12"},
        {{"IO91wm", "FN20", "--month", "3"}, 2, "give --r12 R, --r12-v2 R or --flux F"},
        {{"IO91wm", "FN20", "--month", "3", "--r12", "100", "--v2-ratio", "0.6"}, 2, "--v2-ratio needs --r12-v2"},
        {{"IO91wm", "FN20", "--month", "3", "--r12", "100", "--bands", "cb"}, 2, "--bands 'cb' is not ham or broadcast"},
        {{"IO91wm", "FN20", "--month", "3", "--r12", "100", "--coeff-dir", "/nonexistent/coeff"}, 255,
         "ionpath: opening the coefficient folder /nonexistent/coeff: cannot open the folder: No such file or directory"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path csv = dir / "out.csv";
        // The CSV exists beforehand and the JSON does not, so one run shows both that an old file
        // is kept and that no new one is created.
        tools_test::write_file(csv, "kept\n");
        std::vector<std::string> arguments = c.arguments;
        // A case that names its own folder keeps it; the others get the real one, so that their
        // failure comes from the argument under test.
        if (std::find(arguments.begin(), arguments.end(), "--coeff-dir") == arguments.end()) {
            arguments.insert(arguments.begin(), {"--coeff-dir", COEFF_DIR});
        }
        arguments.insert(arguments.end(), {"--csv", csv.string(), "--json", (dir / "out.json").string()});
        const ProgramRun run = run_program(IONPATH, arguments);
        EXPECT_EQ(run.status, c.status) << c.message << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(tools_test::read_file(csv), "kept\n") << c.message;
        EXPECT_FALSE(fs::exists(dir / "out.json")) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
    }
}

}  // namespace
