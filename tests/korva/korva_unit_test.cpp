// Unit tests of the korva pieces whose rules are easy to get subtly wrong:
// the local mean time, the hour loop's trip count, the east longitude, the
// print form of one map value, the readers' record consumption and
// rejections, and the settling of the solar index across requests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "korva/month_spec.h"
#include "korva/world_driver.h"
#include "korva/world_input.h"
#include "korva/world_report.h"
#include "model/records.h"
#include "model/solar.h"
#include "recordio/fields.h"
#include "recordio/input_file.h"
#include "reportkit/map_request.h"
#include "tests/support/failure_capture.h"
#include "tests/support/files.h"

using namespace ionoplan;

namespace {

using test_support::failure_of;

TEST(KorvaLocalTime, TruncatesSubtractsOnceNeverCorrectsBelowZero) {
    struct Case {
        float east_deg;
        int32_t hour;
        int32_t want;
    };
    const Case cases[] = {
        {350.0f, 23, 22},   // 23.33 + 23 = 46.3 -> 46 -> 22
        {345.0f, 30, 29},   // 23 + 30 = 53 -> 29: only one 24 is taken off
        {0.0f, -1, -1},     // negative hour: no correction below 0
        {-1.0f, 0, 0},      // -0.07 truncates toward zero to 0
        {-15.0f, 0, -1},
        {0.0f, 0, 0},
        {359.9f, 0, 23},    // 23.99 truncated, not rounded
        {90.0f, 18, 0},     // exactly 24 -> 0
        {0.0f, 48, 24},     // 48 - 24 once
        {0.0f, 100, 76},
        {-1.0f, 12, 11},    // east longitude of -361 keeps its sign
    };
    for (const Case& c : cases) {
        EXPECT_EQ(local_mean_time(c.east_deg, c.hour), c.want)
            << "east " << c.east_deg << " deg at " << c.hour << " UT";
    }
    // The extreme hours a 32-bit field can hold stay defined.
    EXPECT_EQ(local_mean_time(0.0f, std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
    EXPECT_GT(local_mean_time(345.0f, std::numeric_limits<int32_t>::max()), 2147483000);
}

TEST(KorvaHourLoop, TripCountTruncatesTowardZero) {
    struct Case {
        int32_t first, last, step;
        int64_t want;
    };
    const Case cases[] = {
        {0, 23, 1, 24},
        {23, 0, 1, 0},
        {18, 0, -6, 4},  // 18, 12, 6, 0
        {18, 0, 6, 0},
        {0, 18, 6, 4},
        {0, 17, 6, 3},   // 0, 6, 12
        {5, 5, -1, 1},
        {0, 0, 1, 1},
        {0, -5, 6, 0},   // (-5 + 6) / 6 = 0
        {0, -7, -6, 2},  // 0, -6
        {0, 12, 0, 0},   // never reached: the reader rejects a zero step
        // The difference of two 32-bit hours needs 33 bits.
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1, int64_t{1} << 32},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), -1, int64_t{1} << 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hour_trip_count(c.first, c.last, c.step), c.want)
            << c.first << ".." << c.last << " step " << c.step;
    }
}

TEST(KorvaGrid, EastLongitudeKeepsTheSignOfTheSum) {
    struct Case {
        float longitude, want;
    };
    const Case cases[] = {{-90.0f, 270.0f}, {0.0f, 0.0f},     {360.0f, 0.0f},   {-180.0f, 180.0f},
                          {180.0f, 180.0f}, {-10.0f, 350.0f}, {350.0f, 350.0f}, {-361.0f, -1.0f},
                          {725.0f, 5.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(east_longitude_of(c.longitude), c.want) << "longitude " << c.longitude;
    }
}

TEST(KorvaReport, MapValuePrintForms) {
    struct Case {
        float value;
        int32_t characteristic;
        bool decile_page;
        const char* want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {24.5f, 4, false, "    25"},    // halves away from zero
        {-0.5f, 5, false, "    -1"},
        {340.4f, 6, false, "   340"},
        {999999.4f, 4, false, "999999"},
        {-99999.6f, 5, false, "******"},  // -100000 needs seven positions
        {1.0e7f, 6, false, "******"},
        {3.0e9f, 4, false, "******"},    // beyond 32 bits: not converted at all
        {nan, 4, false, "******"},
        {63 * 0.05f, 3, false, "  3.15"},
        {3.3000002f, 3, false, "  3.30"},
        {1234.5f, 1, false, "1234.5"},
        {12345.6f, 7, false, "******"},
        {8.04f, 1, true, "   8.0"},      // decile pages are F6.1
        {340.4f, 5, true, " 340.4"},
        {3.8f, 15, false, "   3.8"},
        {-0.04f, 17, false, "  -0.0"},
    };
    for (const Case& c : cases) {
        RecordText record;
        append_map_value(record, c.value, c.characteristic, c.decile_page);
        EXPECT_EQ(record.view(), c.want) << "value " << c.value << " characteristic " << c.characteristic;
    }
}

// Input files written into a fresh directory; a run-ending failure throws.
class KorvaReaders : public ::testing::Test {
protected:
    void open(const std::string& text) {
        const std::string path = (dir_ / "KORVA.DAT").string();
        std::ofstream(path, std::ios::binary) << text;
        std::string error;
        ASSERT_TRUE(input_.open(path, error)) << error;
    }
    test_support::FailureCapture capture_{"korva"};
    const test_support::TempDir dir_;
    InputDataFile input_;
};

TEST_F(KorvaReaders, ListsTakeEightValuesPerRecordAndAtLeastOneRecord) {
    struct Case {
        const char* text;
        int latitudes, longitudes;
        long hour_record;  // record number of the hour record
    };
    const Case cases[] = {
        // 9 latitudes: two records (8 + 1); 8 longitudes: one record.
        {"    9    8   77\n"
         "       1.0       2.0       3.0       4.0       5.0       6.0       7.0       8.0\n"
         "       9.0\n"
         "        10        20        30        40        50        60        70        80\n"
         "    0   12    6\n",
         9, 8, 5},
        // A count of zero or less consumes one record and reads nothing from it.
        {"    0   -2\n"
         "this record holds no latitude\n"
         "nor this one a longitude\n"
         "    0   12    6\n",
         0, -2, 4},
    };
    for (const Case& c : cases) {
        open(c.text);
        WorldGrid grid{};
        const ReadOutcome outcome = read_world_grid(input_, grid);
        ASSERT_TRUE(outcome.accepted) << outcome.message;
        EXPECT_EQ(grid.latitude_count, c.latitudes);
        EXPECT_EQ(grid.longitude_count, c.longitudes);
        EXPECT_EQ(input_.record_number(), c.hour_record);
        EXPECT_EQ(grid.first_hour, 0);
        EXPECT_EQ(grid.last_hour, 12);
        EXPECT_EQ(grid.hour_step, 6);
    }
    // The values of the first case, with the implied decimal of F10.1.
    open("    9    1\n"
         "       1.0       2.0       3.0       4.0       5.0       6.0       7.0       8.0\n"
         "     -45.5\n"
         "      -900\n"
         "   23    0    1\n");
    WorldGrid grid{};
    ASSERT_TRUE(read_world_grid(input_, grid).accepted);
    EXPECT_EQ(grid.latitudes[7], 8.0f);
    EXPECT_EQ(grid.latitudes[8], -45.5f);
    EXPECT_EQ(grid.longitudes[0], -90.0f);
    EXPECT_EQ(grid.east_longitudes[0], 270.0f);
}

TEST_F(KorvaReaders, RejectionsNameTheRecordAndTheValue) {
    struct Case {
        const char* text;
        const char* want_in_message;
        long rejected_at_record;
    };
    const Case cases[] = {
        {"   38    1\n", "grid counts record (record 1 of input data file ", 1},
        {"   38    1\n", "38 latitudes, at most 37", 1},
        {"    1   14\n", "14 longitudes, at most 13", 1},
        {"    1    1\n      10.0\n       0.0\n    0   12    0\n", "hour record (record 4", 4},
        {"    1    1\n      10.0\n       0.0\n    0   12    0\n", "hour step 0", 4},
    };
    for (const Case& c : cases) {
        open(c.text);
        WorldGrid grid{};
        const ReadOutcome outcome = read_world_grid(input_, grid);
        EXPECT_FALSE(outcome.accepted);
        EXPECT_NE(outcome.message.find(c.want_in_message), std::string::npos) << outcome.message;
        EXPECT_EQ(input_.record_number(), c.rejected_at_record) << "nothing after the rejected record is read";
    }
}

TEST_F(KorvaReaders, MonthRecord) {
    struct Case {
        const char* text;
        bool accepted;
        const char* want_in_message;  // "" : no message at all
    };
    const Case cases[] = {
        {"    0 1994     100.0\n", false, ""},
        {"   13 1994     100.0\n", false, "month 13 (columns 1-5) is not 1 to 12"},
        {"   -1 1994     100.0\n", false, "month -1"},
        {"    1 1994       0.0    -100.0\n", false, "FLUX -100.00 (columns 21-30) gives no R12"},
        {"    1 1994       0.0     -85.0\n", true, ""},  // 1123 * -85 + 95524 is still positive
        {"    1 1994     -50.0    -100.0\n", true, ""},  // R12 given: the flux is derived, not used
        {"   12 \xc3\x84" "94      72.5      80.0\n", true, ""},
    };
    for (const Case& c : cases) {
        open(c.text);
        MonthSpec spec{};
        const ReadOutcome outcome = read_month_spec(input_, spec);
        EXPECT_EQ(outcome.accepted, c.accepted) << c.text;
        if (*c.want_in_message == '\0') {
            EXPECT_TRUE(outcome.message.empty()) << outcome.message;
        } else {
            EXPECT_NE(outcome.message.find(c.want_in_message), std::string::npos) << outcome.message;
        }
    }
    open("   12 \xc3\x84" "94      72.5      80.0\n");
    MonthSpec spec{};
    ASSERT_TRUE(read_month_spec(input_, spec).accepted);
    EXPECT_EQ(spec.month, 12);
    EXPECT_EQ(std::string(spec.year_text, 4), "\xc3\x84" "94");
    EXPECT_EQ(spec.r12, 72.5f);
    EXPECT_EQ(spec.flux, 80.0f);
}

TEST_F(KorvaReaders, FailuresNameRecordAndColumns) {
    struct Case {
        const char* text;
        const char* want_in_message;
    };
    const Case cases[] = {
        {"    2    1\n      45.0      4x.0\n", "record 2, columns 11-20: '4x.0' is not a number"},
        {"    1    1\n      45.0\n", "end of file where record 3 (longitude record) was needed"},
        {"   1x    1\n", "record 1, columns 1-5"},
    };
    for (const Case& c : cases) {
        open(c.text);
        WorldGrid grid{};
        const std::string message = failure_of([&] { (void)read_world_grid(input_, grid); });
        EXPECT_NE(message.find(c.want_in_message), std::string::npos) << "input " << c.text << ": " << message;
        EXPECT_NE(message.find("KORVA.DAT"), std::string::npos) << message;
    }
}

// The month record is read whole before its month is tested: a field that is
// not a number fails as input even where month 0 or 13 would end the run.
TEST_F(KorvaReaders, MonthRecordIsReadWholeBeforeItsMonthIsTested) {
    for (const char* text : {"    0 1994      x0.0\n", "   13 1994       0.0      7y.5\n"}) {
        open(text);
        MonthSpec spec{};
        const std::string message = failure_of([&] { (void)read_month_spec(input_, spec); });
        EXPECT_NE(message.find("is not a number"), std::string::npos) << "input " << text << ": " << message;
    }
}

TEST(KorvaSolarIndex, GivenIndexAndItsRepetitionUnderContinuationThree) {
    // FLUX given: the first request shows FLUX, and R12 is replaced by the R12
    // derived from it, so the next request of the same month shows that R12.
    MonthSpec spec{1, {'1', '9', '9', '4'}, 0.0f, 72.5f, 0, 0.0f};
    settle_solar_index(spec);
    EXPECT_EQ(given_index(spec), SolarIndexKind::Flux);
    EXPECT_EQ(spec.index_value, 72.5f);
    const float derived = r12_from_flux(72.5f);
    EXPECT_EQ(spec.r12, derived);
    EXPECT_EQ(spec.flux, 72.5f);
    EXPECT_EQ(solar_state.flux, 72.5f);
    settle_solar_index(spec);
    EXPECT_EQ(given_index(spec), SolarIndexKind::R12);
    EXPECT_EQ(spec.index_value, derived);
    EXPECT_EQ(spec.flux, flux_from_r12(derived));
    EXPECT_EQ(solar_state.flux, spec.flux);

    // Both zero: R12 0 is shown and the flux of R12 0 is in effect.
    MonthSpec quiet{3, {' ', ' ', ' ', ' '}, 0.0f, 0.0f, 0, 0.0f};
    settle_solar_index(quiet);
    EXPECT_EQ(given_index(quiet), SolarIndexKind::R12);
    EXPECT_EQ(quiet.index_value, 0.0f);
    EXPECT_EQ(quiet.r12, 0.0f);
    EXPECT_EQ(quiet.flux, 63.75f);
    EXPECT_EQ(solar_state.flux, 63.75f);
}

TEST(KorvaPrepare, UnavailableNumbersAndTheSunspotLimit) {
    const MonthSpec spec{1, {'1', '9', '9', '4'}, 180.0f, 0.0f, 1, 180.0f};
    for (int32_t n : {0, -1, -2, 8, 10, 12, 13, 14, 16, 18, 99}) {
        RequestFlags flags;
        EXPECT_FALSE(prepare_characteristic(MapRequest{n, 0}, spec, flags)) << "characteristic " << n;
        EXPECT_FALSE(flags.with_deciles);
    }
    // The computed characteristics use R12 unchanged (no map is loaded).
    for (int32_t n : {15, 17}) {
        RequestFlags flags;
        ASSERT_TRUE(prepare_characteristic(MapRequest{n, 0}, spec, flags));
        EXPECT_EQ(flags.characteristic, n);
        EXPECT_EQ(flags.requested, n);
        EXPECT_EQ(flags.sunspot_number, 180.0f);
        EXPECT_EQ(run_state.sunspot_number, 180.0f);
        EXPECT_EQ(run_state.month, 1);
    }
}

}  // namespace
