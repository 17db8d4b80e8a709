// One table row as write_hour_month_tables prints it, for the edge values of
// the six-column fields: the nearest integer of characteristics 4-6, F6.1 and
// F6.2, and values too wide for their field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include <unistd.h>

#include "peldor/table_driver.h"
#include "peldor/table_input.h"
#include "peldor/table_report.h"
#include "platform/channels.h"
#include "recordio/devices.h"
#include "tests/support/files.h"

using namespace ionoplan;

namespace {

struct FieldCase {
    int32_t characteristic;
    float value;
    const char* printed;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << "characteristic " << c.characteristic << ", value " << c.value;
}

// The last row of the page written for one value in every month.
std::string printed_row(const FieldCase& c) {
    const test_support::TempDir scratch;
    const std::filesystem::path path = scratch / "PAGE.TXT";
    {
        std::string error;
        auto channel = open_file_channel(path.string(), false, error);
        EXPECT_TRUE(channel) << error;
        RecordDevice report(DeviceKind::DiskFile, std::move(channel), path.string());
        static TablePlace place;
        static MonthlyIndex index;
        static HourMonthTables tables;
        std::memset(place.title_text, ' ', sizeof place.title_text);
        std::memset(index.year_text, ' ', sizeof index.year_text);
        place.hour_count = 1;
        place.hours[0] = 12.0f;
        tables.with_deciles = false;
        for (auto& month : tables.median) month[0] = c.value;
        MapRequest request{c.characteristic, 0};
        write_hour_month_tables(report, place, index, request, tables);
        report.finish();
    }
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::string last;
    while (std::getline(in, line)) last = line;
    return last;
}

class PrintedField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(PrintedField, FillsEachMonthColumn) {
    const FieldCase& c = GetParam();
    std::string want = "  12.0";
    for (int m = 0; m < 12; ++m) want += c.printed;
    want += "\r";
    EXPECT_EQ(printed_row(c), want);
}

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, PrintedField,
    ::testing::Values(
        // Nearest integer, halves away from zero, in six columns.
        FieldCase{4, 31.5f, "    32"}, FieldCase{5, -0.5f, "    -1"}, FieldCase{6, -0.4f, "     0"},
        FieldCase{5, 999999.4f, "999999"}, FieldCase{5, 999999.5f, "******"},
        FieldCase{6, -99999.4f, "-99999"}, FieldCase{6, -99999.5f, "******"},
        // Far beyond any integer, infinite or not a number: asterisks, never a
        // conversion of such a value to an integer.
        FieldCase{4, 1.0e10f, "******"}, FieldCase{4, -3.0e38f, "******"}, FieldCase{4, INFINITE, "******"},
        FieldCase{4, NOT_A_NUMBER, "******"},
        // M(3000)F2 and the frequencies.
        FieldCase{3, 63 * 0.05f, "  3.15"}, FieldCase{3, 1000.0f, "******"}, FieldCase{1, 9999.94f, "9999.9"},
        FieldCase{7, 99999.96f, "******"}, FieldCase{15, NOT_A_NUMBER, "******"}));

}  // namespace
