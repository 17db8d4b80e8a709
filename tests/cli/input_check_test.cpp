// --check on hostile and mistaken input files: the warnings a user needs
// (record, columns, what to write instead) and the status of the check.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "korva/world_check.h"
#include "korva/world_driver.h"
#include "model/characteristic_table.h"
#include "peldor/table_check.h"
#include "peldor/table_driver.h"
#include "reportkit/check_kit.h"
#include "tests/cli/cli_support.h"
#include "tests/support/failure_capture.h"

using namespace ionoplan;

namespace {

using namespace cli_test;

// One input text and what the check must say of it. The text is handed over in memory, and the
// same row also feeds the agreement test further down, where the program's reader gets it as a
// file.
struct CheckCase {
    const char* name;
    // Besides being called, this pointer tells the agreement test which program's reader belongs
    // to the input.
    InputCheckFunction kind;  // the program's check
    std::string input;
    // Compared exactly, so a row expected as CHECK_WARNINGS also fails when the check finds the
    // input unreadable.
    int want_status;
    // Each text is looked for anywhere in the listing, so neither their order nor further warnings
    // matter; a row that must have no other warning has to ask for "0 warnings" itself.
    std::vector<std::string> want;  // texts the listing must hold
};

// A clean world-map file, and the same with one record replaced.
const std::string GRID = "    2    2\n      60.0     -30.0\n       0.0     -90.0\n";
// First hour, last hour and step in fields of five columns: 0, 6, 12 and 18 are the four pages the
// clean case expects. GRID is three records long, so this is record 4.
const std::string HOURS = "    0   18    6\n";
const std::string MONTH = "    1 1994     100.0       0.0\n";
// Characteristic 1 with continuation 0, which ends the run after this request. Both programs take
// this record, so the rows of both use it.
const std::string REQUEST = "    1    0\n";

// Lays the three texts out in fields of 20, 10 and 10 columns, 41 characters with the newline. The
// widths are minimums: a longer name is not cut but pushes latitude and longitude out of their
// columns.
std::string place_record(const char* name, const char* latitude, const char* longitude) {
    char text[64];
    std::snprintf(text, sizeof text, "%-20s%10s%10s\n", name, latitude, longitude);
    return text;
}
// Record 1 of the peldor inputs; a row that needs a faulty one writes its own record instead.
const std::string PLACE = place_record("HELSINKI", "60.2", "24.9");
// Hour count in three columns, then one record of twelve hours. The row with an hour count of 24
// takes substr(4) to drop the count record " 12" and its newline, so the length of that record
// must stay four characters.
const std::string HOUR_GROUP = " 12\n     0.0   2.0   4.0   6.0   8.0  10.0  12.0  14.0  16.0  18.0  20.0  22.0\n";
// Year and index code, then the twelve monthly values. The row with index code 5 takes substr(11)
// to drop the first record, which is ten characters and a newline; a change to that record needs a
// change to the offset.
const std::string INDEX_GROUP =
    " 2024    0\n   120.0 121.0 122.0 123.0 124.0 125.0 126.0 127.0 128.0 129.0 130.0 131.0\n";

// Builds the rows anew at each call. The parameterised test and the agreement test both call it,
// so a row added here must hold in two ways: the check says the wanted texts, and the program's
// reader ends in the way the check foretells.
std::vector<CheckCase> cases() {
    // These two pick the check in the second column of the rows and with it the record layout the
    // input follows.
    const InputCheckFunction K = check_world_input_text;
    const InputCheckFunction P = check_table_input_text;
    // The faults work by column. In "       0   18    6" the 0 stands in column 8, the 18 in 12-13
    // and the 6 in 18, so the first hour is blank, the last hour is 0, the step is 18 and the 6
    // lies past the last field. In "      100.0" after the year, the number fills columns 16-20
    // and its last 0 falls into column 21, the FLUX field. The rows with 40 latitudes and 30 hours
    // stop after the count and are still warnings: the check must end there and not ask for the
    // records that would follow.
    return {
        {"korva_clean", K, GRID + HOURS + MONTH + REQUEST, CHECK_CLEAN,
         {"latitudes: 60.0, -30.0 (degrees)", "longitudes: 0.0, -90.0", "4 pages per characteristic",
          "R12 100.0 given", "characteristic 1 (columns 1-5): median foF2, MHz", "0 warnings"}},
        {"latitude_without_point", K, "    1    1\n        60\n       0.0\n" + HOURS + MONTH + REQUEST,
         CHECK_WARNINGS,
         {"record 2, columns 1-10: latitude 1 '60' has no decimal point, so the implied decimal reads it as 6.0 "
          "degrees; write 60.0 if 60 is meant"}},
        {"hour_record_shifted_three_columns", K, GRID + "       0   18    6\n" + MONTH + REQUEST, CHECK_WARNINGS,
         {"record 4, columns 6-10: last hour '0' does not end at column 10",
          "record 4, columns 11-15: hour step '18' does not end at column 15", "'6' is not read"}},
        {"latitude_95", K, "    1    1\n      95.0\n     400.0\n" + HOURS + MONTH + REQUEST, CHECK_WARNINGS,
         {"latitude 1 95.0 is beyond 90 degrees", "longitude 1 400.0 is beyond 360 degrees"}},
        {"hour_loop_of_700000_hours", K, GRID + "    0 9999    1\n" + MONTH + REQUEST, CHECK_WARNINGS,
         {"10000 pages", "more than a day of 24", "outside 0-24"}},
        {"empty_hour_loop", K, GRID + "   18    0    6\n" + MONTH + REQUEST, CHECK_WARNINGS,
         {"is empty: no page is printed; for a falling loop give a negative step"}},
        {"month_record_shifted_right", K, GRID + HOURS + "       1 1994     100.0       0.0\n" + REQUEST,
         CHECK_WARNINGS, {"record 5, columns 1-5: the month field is blank", "return code 66 (month 0)"}},
        {"characteristic_record_shifted_right", K, GRID + HOURS + MONTH + "       1    0\n", CHECK_WARNINGS,
         {"record 6, columns 1-5: the characteristic field is blank", "the run ends here"}},
        {"characteristic_8", K, GRID + HOURS + MONTH + "    8    0\n", CHECK_WARNINGS,
         {"characteristic 8 is not in the table"}},
        {"continuation_blank_and_records_after_the_end", K, GRID + HOURS + MONTH + "    1\n    3    0\n",
         CHECK_WARNINGS,
         {"the continuation field is blank and reads as 0", "records 7-7 are never read"}},
        {"both_indices_given", K, GRID + HOURS + "    1 1994     100.0     150.0\n" + REQUEST, CHECK_WARNINGS,
         {"both R12 and FLUX are given; R12 is used"}},
        {"number_across_a_field_boundary", K, GRID + HOURS + "    1 1994      100.0       0.0\n" + REQUEST,
         CHECK_WARNINGS, {"columns 20-21: characters stand on both sides of the boundary"}},
        {"tab_and_non_ascii", K, GRID + HOURS + "    1\t19\xC3\xA9     100.0       0.0\n" + REQUEST,
         CHECK_WARNINGS, {"record 5, column 6: a tab counts as one column",
                          "record 5, column 9: a non-ASCII byte (\\xc3)"}},
        // The mark shifts the first field, which then is no number.
        {"byte_order_mark", K, "\xEF\xBB\xBF" + GRID + HOURS + MONTH + REQUEST, CHECK_UNREADABLE,
         {"record 1, columns 1-3: a byte-order mark (EF BB BF)"}},
        {"field_that_is_no_number", K, GRID + HOURS + "    1 1994     1OO.0       0.0\n" + REQUEST,
         CHECK_UNREADABLE, {"columns 11-20 (R12): '1OO.0' is not a number", "a record cannot be read"}},
        {"record_missing", K, GRID + HOURS + MONTH + "    1    3\n", CHECK_UNREADABLE,
         {"end of file where record 7 (characteristic record) is needed"}},
        // A record that cannot be read does not end the check: every record
        // after it is still looked at and counted in the summary.
        {"tab_in_record_1_then_every_record", K,
         "   2\t   2\n      60.0     -30.0\n       0.0     -90.0\n" + HOURS + "    1 1994     1OO.0       0.0\n"
             "    1    0\n",
         CHECK_UNREADABLE,
         {"record 1, column 5: a tab counts as one column",
          "record 1, columns 1-5 (latitude count): '2\\x09' is not a whole number: the program would stop here with "
          "status 255; the check goes on reading it as 2",
          "latitudes: 60.0, -30.0 (degrees)", "'1OO.0' is not a number", "record 6 (characteristic record):",
          "characteristic 1 (columns 1-5): median foF2, MHz", "IN.DAT: 2 records cannot be read; "}},
        {"latitude_95_without_point", K, "    1    1\n        95\n       0.0\n" + HOURS + MONTH + REQUEST,
         CHECK_WARNINGS,
         {"latitude 1 '95' has no decimal point, so the implied decimal reads it as 9.5 degrees; 95 itself would be "
          "out of range, beyond 90 degrees"}},
        // The lowest FLUX with an R12 is -95524/1123 (about -85.0614): one
        // just above it is read, as the reader reads it, not refused.
        {"flux_just_above_the_lowest", K, GRID + HOURS + "    1 1994       0.0   -85.061\n" + REQUEST, CHECK_CLEAN,
         {"solar index: FLUX -85.1 given, R12 derived from it", "IN.DAT: 0 warnings"}},
        {"counts_above_the_map", K, "   40    2\n", CHECK_WARNINGS, {"40 latitudes: a map holds at most 37"}},

        {"peldor_clean", P, PLACE + HOUR_GROUP + INDEX_GROUP + REQUEST, CHECK_CLEAN,
         {"station name 'HELSINKI            ' (columns 1-20), latitude 60.2 degrees (columns 21-30), longitude "
          "24.9 degrees (columns 31-40)",
          "R12 January to December: 120.0", "0 warnings"}},
        {"station_written_as_free_text", P, "HELSINKI 60.2 24.9\n" + HOUR_GROUP + INDEX_GROUP + REQUEST,
         CHECK_WARNINGS,
         {"record 1, columns 1-20: the station name holds the numbers '60.2 24.9'",
          "the latitude (columns 21-30) and longitude (columns 31-40) fields are blank and read as 0 degrees"}},
        {"hours_without_point_and_beyond_24", P,
         PLACE + "  2\n       12  25.0\n" + INDEX_GROUP + REQUEST, CHECK_WARNINGS,
         {"hour 1 '12' has no decimal point, so the implied decimal reads it as 1.2 UT; write 12.0",
          "record 3, columns 10-15: hour 25.0 is outside 0-24 UT"}},
        {"hour_count_above_24", P, PLACE + " 30\n", CHECK_WARNINGS, {"30 hours: a table holds at most 24 rows"}},
        {"hour_count_24_with_one_hour_record", P, PLACE + " 24\n" + HOUR_GROUP.substr(4) + INDEX_GROUP + REQUEST,
         CHECK_UNREADABLE,
         {"record 4, columns 1-10: this looks like the solar index record (year '2024', index code 0), but the hour "
          "count 24 asks for 2 hour records of 12 hours, so it is read as hours 13-24"}},
        {"hour_count_not_right_justified", P, PLACE + "3\n     0.0   2.0   4.0\n" + INDEX_GROUP + REQUEST,
         CHECK_WARNINGS, {"hour count '3' does not end at column 3"}},
        {"index_code_5", P, PLACE + HOUR_GROUP + " 2024    5\n" + INDEX_GROUP.substr(11) + REQUEST,
         CHECK_WARNINGS, {"index code 5 is neither 0 (R12) nor 1 (flux)"}},
        {"peldor_hour_not_a_number", P, PLACE + "  1\n     O.0\n" + INDEX_GROUP + REQUEST, CHECK_UNREADABLE,
         {"'O.0' is not a number"}},
    };
}

// Holds no state of its own; it only ties the rows to the test below.
class InputCheck : public ::testing::TestWithParam<CheckCase> {};

// Runs one row through its check without touching the disk. The name IN.DAT is only a label for
// the listing, but some wanted texts begin with it, so it cannot be changed here alone.
TEST_P(InputCheck, WarnsWhereTheReadingIsLikelyNotMeant) {
    const CheckCase& c = GetParam();
    std::string listing;
    // A wrong status does not stop the test, so the missing texts are reported along with it, each
    // with the whole listing.
    EXPECT_EQ(c.kind("IN.DAT", c.input, listing), c.want_status) << listing;
    for (const std::string& text : c.want) EXPECT_NE(listing.find(text), std::string::npos) << text << "\n" << listing;
}

// The row's name becomes the last part of the test name. GoogleTest takes only letters, digits and
// underscores there, and no name twice, which is why the rows are named like identifiers.
INSTANTIATE_TEST_SUITE_P(Files, InputCheck, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every example file of the repository checks clean.
TEST(InputCheckExamples, ExamplesAreClean) {
    // The walk goes through all folders below examples, so an example added later is checked
    // without a change here.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(PROJECT_SOURCE_DIR) / "examples")) {
        const std::string name = entry.path().filename().string();
        // The file name is the only sign of which program an input belongs to, so files under
        // other names are passed over.
        if (name != "KORVA.DAT" && name != "PELDOR.DAT") continue;
        std::string listing;
        const InputCheckFunction check = name == "KORVA.DAT" ? check_world_input_text : check_table_input_text;
        // Clean means not even a warning: an example with a number lacking its decimal point would
        // fail here although the program could read it.
        EXPECT_EQ(check(name, read_file(entry.path()), listing), CHECK_CLEAN)
            << entry.path() << "\n" << listing;
    }
}

// The program: --check computes nothing, writes no report, and its status
// tells clean, warnings and unreadable apart; the default file is checked
// when -i is not given.
TEST(InputCheckProgram, StatusAndDefaultFile) {
    // The runs below share this directory as their current one, so the names given to -i are
    // relative to it.
    const fs::path dir = fresh_dir("check_program");
    // Carries the default name, as the first run gives no -i and must find it by itself.
    write_file(dir / "KORVA.DAT", GRID + HOURS + MONTH + REQUEST);
    // The latitude 60 has no decimal point and reads as 6.0, which earns a warning but leaves the
    // file readable.
    write_file(dir / "WARN.DAT", "    1    1\n        60\n       0.0\n" + HOURS + MONTH + REQUEST);
    // After the three grid records comes an hour record whose first field is x, which is no
    // number.
    write_file(dir / "BAD.DAT", GRID + "    x\n");
    const ProgramRun clean = run_program(KORVA, {"--check"}, dir);
    // Exit statuses are written as plain numbers here, since scripts see these and not the names
    // of the constants: 0 clean, 1 warnings, 3 unreadable, and 255 when the input file is not
    // there.
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("KORVA.DAT: 0 warnings"), std::string::npos);
    const ProgramRun warned = run_program(KORVA, {"--check", "-i", "WARN.DAT"}, dir);
    EXPECT_EQ(warned.status, 1);
    const ProgramRun bad = run_program(KORVA, {"--check", "-i", "BAD.DAT"}, dir);
    EXPECT_EQ(bad.status, 3);
    // No PELDOR.DAT was written to this directory, so peldor's default file is missing; the
    // message must name it, as the user never typed it.
    const ProgramRun missing = run_program(PELDOR, {"--check"}, dir);
    EXPECT_EQ(missing.status, 255);
    EXPECT_NE(missing.err.find("PELDOR.DAT"), std::string::npos) << missing.err;
    // Holds for all four endings, the failed opening included.
    for (const ProgramRun* run : {&clean, &warned, &bad, &missing}) EXPECT_FALSE(run->printer_opened);
}

// The checker and the reader of each program held to each other: over the
// table of mistaken files above, the program cases and the fuzz corpora,
// an input the check says the run reads to its end is read to its end by
// the program's reader, one the check says the run rejects is rejected, and
// one with a record the check cannot read ends the reader on the failure
// path; and the reverse.
enum class Reading { ToTheEnd, Rejected, Unreadable };

// Gives the readings as words for the failure message. The return after the switch is reached only
// by a value outside the three enumerators.
const char* reading_name(Reading reading) {
    switch (reading) {
        case Reading::ToTheEnd: return "read to the end";
        case Reading::Rejected: return "a request rejected";
        case Reading::Unreadable: return "a record that cannot be read";
    }
    return "";
}

// Turns the check's result into one of the three readings. The status is looked at first because
// the check goes on after a record it cannot read: its listing may then also tell of a rejected
// request further on, while the reader has already ended at the earlier record.
Reading checked_reading(InputCheckFunction check, const std::string& bytes, std::string& listing) {
    const int status = check("IN.DAT", bytes, listing);
    if (status == CHECK_UNREADABLE) return Reading::Unreadable;
    // CHECK_WARNINGS does not tell a rejected request from a mere warning, so the listing must.
    // The phrase is matched with its two leading spaces and its colon; if the check words it
    // otherwise, rejected inputs are taken as read to the end and the agreement test fails on
    // them.
    return listing.find("  the run ends here: ") != std::string::npos ? Reading::Rejected : Reading::ToTheEnd;
}

// The request blocks as the program reads them, without computing.
template <typename Next, typename ReadBlock>
Reading reader_reading(const char* program, const fs::path& path, ReadBlock read_block) {
    // While this stands, the reader's failure path comes back as a RunEnded exception instead of
    // ending the test process, so it has to be set up before the first read.
    test_support::FailureCapture capture(program);
    InputDataFile input;
    std::string error;
    if (!input.open(path.string(), error)) ADD_FAILURE() << path << ": " << error;
    // One request serves all passes: read_block fills it, and the loop then takes the next step
    // from its continuation field.
    MapRequest request{};
    try {
        // 1 starts with a whole new block and 4 is the end of the run. A request with continuation
        // 0 leaves after one pass; one with continuation 3 makes another pass that reads a
        // characteristic record only. The casts rely on both continuation enums using the same
        // numbers.
        for (Next next = static_cast<Next>(1); next != static_cast<Next>(4);
             next = continuation_of<Next>(request.continuation)) {
            // A rejected request ends the run, so records after it are not read, whatever they
            // hold.
            if (!read_block(input, next, request).accepted) return Reading::Rejected;
        }
    } catch (const test_support::RunEnded&) {
        // Thrown from inside read_block, for instance for a field that is no number or for a
        // record past the end of the file.
        return Reading::Unreadable;
    }
    return Reading::ToTheEnd;
}

// korva's request block as read_request_block reads it, without the map
// of the request, which the check does not look at: a coefficient file
// without the map's record ends the run, but not for its input.
Reading korva_reading(const fs::path& path) {
    // Grid and month outlive a single block, since a later block may replace only the month or
    // neither. Nothing carries over from one input to the next, as the first block reads both
    // again.
    static WorldGrid grid;
    static MonthSpec spec;
    return reader_reading<WorldContinuation>("korva", path, [&](InputDataFile& input, WorldContinuation next,
                                                                 MapRequest& request) {
        // The order follows the file: grid and hours, then month, then request. A new grid is
        // always followed by a new month, so that continuation passes through both branches.
        if (next == WorldContinuation::NewGrid) {
            const ReadOutcome outcome = read_world_grid(input, grid);
            if (!outcome.accepted) return outcome;
        }
        if (next == WorldContinuation::NewGrid || next == WorldContinuation::NewMonth) {
            const ReadOutcome outcome = read_month_spec(input, spec);
            if (!outcome.accepted) return outcome;
        }
        read_map_request(input, request);
        // Its result is not looked at here; it can change the reading only by ending the run,
        // which then counts as unreadable.
        settle_solar_index(spec);
        // An unknown characteristic, such as 8 or a blank field read as 0, is a rejection and not
        // a failure. reader_reading looks at the accepted flag alone, so no message is needed.
        return find_characteristic(request.characteristic) != nullptr ? ReadOutcome{} : rejected_request({}, "");
    });
}

// Here the program's own read_request_block does the whole block, so no step has to be repeated as
// for korva. The objects are static for the same reason: a later block may keep the place or the
// index of an earlier one.
Reading peldor_reading(const fs::path& path) {
    static TablePlace place;
    static MonthlyIndex index;
    static HourMonthTables tables;
    return reader_reading<TableContinuation>("peldor", path, [&](InputDataFile& input, TableContinuation next,
                                                                  MapRequest& request) {
        return read_request_block(input, next, place, index, request, tables);
    });
}

// Gathers the inputs first, then gives each to the check as bytes and to the reader as a file, and
// compares the two readings.
TEST(InputCheckAgreesWithReader, OverMistakenFilesProgramCasesAndFuzzCorpora) {
    const fs::path dir = fresh_dir("check_agrees");
    struct Input {
        std::string name;
        bool korva;
        std::string bytes;
    };
    std::vector<Input> inputs;
    // A row whose check is not the world one is taken as peldor's.
    for (const CheckCase& c : cases()) inputs.push_back({c.name, c.kind == check_world_input_text, c.input});
    const fs::path tests = fs::path(PROJECT_SOURCE_DIR) / "tests";
    // Only the first entry spells out std::pair; the braced ones after it take their type from it.
    for (const auto& [folder, korva] : {std::pair{tests / "korva" / "cases", true}, {tests / "peldor" / "cases", false},
                                        {tests / "fuzz" / "corpus" / "korva_input", true},
                                        {tests / "fuzz" / "corpus" / "peldor_input", false}}) {
        // Stops the test when a folder has been moved, as it would otherwise go on with fewer
        // inputs.
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            const bool case_input = name == (korva ? "KORVA.DAT" : "PELDOR.DAT");
            // Corpus files have no fixed names, so they are known by their folder: korva_input or
            // peldor_input directly above them.
            const bool corpus_input = entry.path().parent_path().filename().string().ends_with("_input");
            if (!entry.is_regular_file() || !(case_input || corpus_input)) continue;
            inputs.push_back({entry.path().lexically_relative(tests).string(), korva, read_file(entry.path())});
        }
    }
    int read_through = 0;
    int rejected = 0;
    int unreadable = 0;
    for (const Input& in : inputs) {
        const fs::path path = dir / "IN.DAT";
        // The reader works from a path only. Each input overwrites the same file, which leaves the
        // bytes of the current one there when its reading is taken.
        write_file(path, in.bytes);
        std::string listing;
        const Reading checked =
            checked_reading(in.korva ? check_world_input_text : check_table_input_text, in.bytes, listing);
        const Reading read = in.korva ? korva_reading(path) : peldor_reading(path);
        // One side is made a std::string so that the words are compared; two char pointers would
        // be compared by address.
        EXPECT_EQ(reading_name(checked), std::string(reading_name(read)))
            << in.name << ": the check and the reader differ\n" << listing;
        // Counted from the reader's side, so the totals below do not depend on what the check
        // claims.
        read_through += read == Reading::ToTheEnd;
        rejected += read == Reading::Rejected;
        unreadable += read == Reading::Unreadable;
    }
    // Every kind of ending is among the inputs, so that none of the three is
    // held to the others by default.
    EXPECT_GT(read_through, 0);
    EXPECT_GT(rejected, 0);
    EXPECT_GT(unreadable, 0);
}

}  // namespace
