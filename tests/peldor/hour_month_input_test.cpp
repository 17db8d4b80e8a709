// The readers of the place and solar-index groups and the characteristic
// check, on small input files written by each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/records.h"
#include "peldor/table_driver.h"
#include "peldor/table_input.h"
#include "reportkit/dialogue.h"
#include "reportkit/rejection.h"
#include "tests/support/files.h"

using namespace ionoplan;

namespace {

class InputGroups : public ::testing::Test {
protected:
    // Writes the lines to a fresh file and opens it as the input data file.
    void open_input(const std::vector<std::string>& lines) {
        std::ofstream out(path_, std::ios::binary);
        for (const std::string& line : lines) out << line << "\r\n";
        out.close();
        std::string error;
        ASSERT_TRUE(files_.input.open(path_.string(), error)) << error;
        files_.report = &console_device();
    }
    // The record that follows what the reader consumed.
    std::string next_record() {
        files_.input.next_record("record after the group");
        return std::string(files_.input.record());
    }

    const test_support::TempDir scratch_;
    const std::filesystem::path path_ = scratch_ / "PELDOR.DAT";
    RunFiles files_;
};

std::string hour_record(const std::vector<const char*>& fields, const char* skipped = "   ") {
    std::string record = skipped;
    for (const char* field : fields) record += field;
    return record;
}

struct PlaceCase {
    const char* name;
    std::vector<std::string> lines;  // the group followed by the record "NEXT"
    int32_t hour_count;
    std::vector<float> hours;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class ReadTablePlace : public InputGroups, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ReadTablePlace, ReadsHoursAndStopsAtTheGroupEnd) {
    const PlaceCase& c = GetParam();
    open_input(c.lines);
    TablePlace place{};
    ASSERT_TRUE(read_table_place(files_.input, place).accepted);
    EXPECT_EQ(place.hour_count, c.hour_count);
    for (size_t h = 0; h < c.hours.size(); ++h) {
        EXPECT_EQ(place.hours[h], c.hours[h]) << "hour " << h + 1 << ": want " << c.hours[h] << ", got "
                                              << place.hours[h];
    }
    EXPECT_EQ(next_record(), "NEXT") << "the reader took a wrong number of hour records";
}

const std::string PLACE = "TITLE OF THE PLACE        51.5      -0.1";
const std::vector<const char*> TWELVE = {"   0.0", "   2.0", "   4.0", "   6.0", "   8.0", "  10.0",
                                         "  12.0", "  14.0", "  16.0", "  18.0", "  20.0", "  22.5"};

INSTANTIATE_TEST_SUITE_P(
    HourLists, ReadTablePlace,
    ::testing::Values(
        // A count of zero or less still consumes its one hour record, whatever it holds.
        PlaceCase{"zero", {PLACE, "  0", "   junk that is never read", "NEXT"}, 0, {}},
        PlaceCase{"negative", {PLACE, " -3", hour_record({"   1.0"}), "NEXT"}, -3, {}},
        PlaceCase{"one", {PLACE, "  1", hour_record({"   0.5"}), "NEXT"}, 1, {0.5f}},
        // Columns 1-3 of an hour record are skipped; the twelfth field ends in column 75.
        PlaceCase{"twelve",
                  {PLACE, " 12", hour_record(TWELVE, "999"), "NEXT"},
                  12,
                  {0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 22.5f}},
        // Thirteen hours take a second record; implied decimal without a point.
        PlaceCase{"thirteen",
                  {PLACE, " 13", hour_record(TWELVE), hour_record({"   235"}), "NEXT"},
                  13,
                  {0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 22.5f, 23.5f}},
        PlaceCase{"twenty-four",
                  {PLACE, " 24", hour_record(TWELVE), hour_record(TWELVE), "NEXT"},
                  24,
                  {0.0f, 2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 22.5f, 0.0f, 2.0f, 4.0f,
                   6.0f, 8.0f, 10.0f, 12.0f, 14.0f, 16.0f, 18.0f, 20.0f, 22.5f}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) if (ch == '-') ch = '_';
        return name;
    });

TEST_F(InputGroups, PlaceRecordFieldsAndRadians) {
    // Implied decimal in the 10-column fields; a west longitude stays negative.
    open_input({"ABCDEFGHIJKLMNOPQRST       515      -750", "  0", "", "NEXT"});
    TablePlace place{};
    ASSERT_TRUE(read_table_place(files_.input, place).accepted);
    EXPECT_EQ(std::string(place.title_text, 20), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(place.latitude, 51.5f);
    EXPECT_EQ(place.longitude, -75.0f);
    EXPECT_EQ(place.lat_rad, 51.5f * model_constants.DEG_TO_RAD);
    EXPECT_EQ(place.long_rad, -75.0f * model_constants.DEG_TO_RAD);
}

TEST_F(InputGroups, ShortTitleIsPaddedWithBlanks) {
    open_input({"SHORT", "  0", "", "NEXT"});
    TablePlace place{};
    ASSERT_TRUE(read_table_place(files_.input, place).accepted);
    EXPECT_EQ(std::string(place.title_text, 20), "SHORT               ");
    EXPECT_EQ(place.latitude, 0.0f);
}

TEST_F(InputGroups, HourCountAboveTwentyFourIsRejected) {
    open_input({PLACE, " 25", hour_record(TWELVE), hour_record(TWELVE), hour_record({"   1.0"}), "NEXT"});
    TablePlace place{};
    const ReadOutcome outcome = read_table_place(files_.input, place);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_NE(outcome.message.find("record 2, columns 1-3: hour count 25 is above the 24 rows"), std::string::npos)
        << outcome.message;
    EXPECT_EXIT(end_with_rejection(files_, outcome), ::testing::ExitedWithCode(REQUEST_REJECTED_CODE), "");
}

TEST_F(InputGroups, MonthlyIndexFields) {
    open_input({"X1995    1", hour_record({"  70.0", " 100.0", "  1500", " 200.0", "   0.0", "  -5.0", "   1.5",
                                          "   2.5", "   3.5", "   4.5", "   5.5", " 999.9"}),
                "NEXT"});
    MonthlyIndex index{};
    ASSERT_TRUE(read_monthly_index(files_.input, index).accepted);
    EXPECT_EQ(std::string(index.year_text, 4), "1995");
    EXPECT_EQ(index.index_code, 1);
    const float want[12] = {70.0f, 100.0f, 150.0f, 200.0f, 0.0f, -5.0f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 999.9f};
    for (int m = 0; m < 12; ++m) EXPECT_EQ(index.index_values[m], want[m]) << "month " << m + 1;
    EXPECT_EQ(next_record(), "NEXT");
}

struct RejectedIndex {
    const char* name;
    int32_t index_code;
    const char* value;  // the March field, 6 columns
};
class RejectedMonthlyIndex : public InputGroups, public ::testing::WithParamInterface<RejectedIndex> {};
void PrintTo(const RejectedIndex& c, std::ostream* os) { *os << c.name; }

// A flux that gives no R12 ends the run with 66, whatever code reads the values as fluxes.
TEST_P(RejectedMonthlyIndex, EndsTheRunWith66) {
    const RejectedIndex& c = GetParam();
    char index_record[16];
    std::snprintf(index_record, sizeof index_record, " 1995%5d", static_cast<int>(c.index_code));
    open_input({index_record, hour_record({"  70.0", " 100.0", c.value, " 200.0", "   0.0", "   1.0", "   1.5",
                                           "   2.5", "   3.5", "   4.5", "   5.5", "   1.0"})});
    MonthlyIndex index{};
    const ReadOutcome outcome = read_monthly_index(files_.input, index);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_NE(outcome.message.find("columns 16-21: the flux"), std::string::npos) << outcome.message;
    EXPECT_EXIT(end_with_rejection(files_, outcome), ::testing::ExitedWithCode(REQUEST_REJECTED_CODE), "");
}
INSTANTIATE_TEST_SUITE_P(Values, RejectedMonthlyIndex,
                         ::testing::Values(RejectedIndex{"flux_below_minus_85", 1, " -86.0"},
                                           RejectedIndex{"other_code_flux", 7, "-100.0"}),
                         [](const ::testing::TestParamInfo<RejectedIndex>& info) { return info.param.name; });

TEST_F(InputGroups, NegativeValuesThatStillHaveAnR12AreKept) {
    // -85 is just above the limit of the flux; an R12 of -5 is read as it stands.
    open_input({" 1995    1", hour_record({" -85.0"}), " 1995    0", hour_record({"  -5.0"})});
    MonthlyIndex index{};
    ASSERT_TRUE(read_monthly_index(files_.input, index).accepted);
    EXPECT_EQ(index.index_values[0], -85.0f);
    ASSERT_TRUE(read_monthly_index(files_.input, index).accepted);
    EXPECT_EQ(index.index_values[0], -5.0f);
}

// Every number from -2 to 25: the ten accepted ones come back unchanged (2
// as 1 with the decile tables); every other one ends the run with 66.
TEST_F(InputGroups, CharacteristicCheck) {
    open_input({"unused"});
    const int accepted[] = {1, 3, 4, 5, 6, 7, 9, 11, 15, 17};
    for (int number = -2; number <= 25; ++number) {
        MapRequest request{number, 0};
        HourMonthTables tables{};
        if (number == 2) {
            ASSERT_TRUE(check_characteristic(files_.input, request, tables).accepted);
            EXPECT_EQ(request.characteristic, 2);  // kept as read; computed as 1
            EXPECT_TRUE(tables.with_deciles);
        } else if (std::find(std::begin(accepted), std::end(accepted), number) != std::end(accepted)) {
            tables.with_deciles = true;  // left over from an earlier request
            ASSERT_TRUE(check_characteristic(files_.input, request, tables).accepted);
            EXPECT_EQ(request.characteristic, number);
            EXPECT_FALSE(tables.with_deciles) << "characteristic " << number;
        } else {
            const ReadOutcome outcome = check_characteristic(files_.input, request, tables);
            EXPECT_FALSE(outcome.accepted) << "characteristic " << number;
            EXPECT_TRUE(outcome.message.empty()) << "characteristic " << number;
            EXPECT_EXIT(end_with_rejection(files_, outcome), ::testing::ExitedWithCode(REQUEST_REJECTED_CODE),
                        "is not an available characteristic")
                << "characteristic " << number;
        }
    }
}

}  // namespace
