// The real coefficient sets through kvdtool's files and the model: values
// that nothing here computed, checked against each other and against the
// physical ranges of the characteristics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kvdlib/build.h"
#include "kvdlib/public_sets.h"
#include "model/coefficient_file.h"
#include "model/maps.h"
#include "model/records.h"
#include "model/characteristic_table.h"
#include "tests/support/failure_capture.h"
#include "tests/tools/test_support.h"

using namespace ionoplan;

namespace {

namespace fs = std::filesystem;
using tools_test::contains;

// A world grid, degrees.
struct Place {
    float lat_deg, lon_deg;
};
// Both poles are included, but longitude stops short of 180, which is the same meridian as -180. A
// step of 5 gives 37 x 72 = 2664 places, each pole counted 72 times. The step must be above 0 or
// the loops never end; the whole-degree steps used here add up without rounding.
std::vector<Place> world_grid(float step_deg) {
    std::vector<Place> places;
    for (float lat = -90.0f; lat <= 90.0f; lat += step_deg) {
        for (float lon = -180.0f; lon < 180.0f; lon += step_deg) places.push_back({lat, lon});
    }
    return places;
}

// Raw map values (the series, before any rounding) of characteristic c for
// every place and hour: values[place * hours.size() + hour].
std::vector<float> map_values(const fs::path& dir, int32_t c, int32_t month, float sunspot_number,
                              const std::vector<Place>& places, const std::vector<float>& hours) {
    // The model keeps its directory, month and prepared map in shared state, so each call sets all
    // of it again and leaves it set. Two sets can be compared only by finishing one call before
    // starting the next.
    set_coefficient_directory(dir.string());
    // The result is dereferenced unchecked: c must be a characteristic the table holds.
    const CharacteristicEntry& entry = *find_characteristic(c);
    run_state.month = month;
    run_state.sunspot_number = sunspot_number;
    // Done once, since the month and sunspot number hold for the whole grid.
    prepare_month_map(c, month, sunspot_number);
    std::vector<float> values;
    values.reserve(places.size() * hours.size());
    for (const Place& place : places) {
        const float lat_rad = place.lat_deg * model_constants.DEG_TO_RAD;
        const float lon_rad = place.lon_deg * model_constants.DEG_TO_RAD;
        // The order of these calls matters: the sums are built from this place's functions, and
        // evaluate_time_series, given only a time, works on the sums last computed. Moving the
        // hour loop outside would repeat the costly part for every hour.
        compute_geographic_functions(lat_rad, lon_rad, entry.max_order);
        compute_harmonic_sums();
        for (float ut : hours) values.push_back(evaluate_time_series(ut));
    }
    return values;
}

// Undoes the index of map_values for failure messages. With SIX_HOURS, k = 13 is place 13 / 6 = 2
// and hour 13 % 6 = 1, which is UT 4.
std::string where(const std::vector<Place>& places, const std::vector<float>& hours, std::size_t k) {
    const Place& p = places[k / hours.size()];
    char text[96];
    std::snprintf(text, sizeof text, "lat %g lon %g UT %g", static_cast<double>(p.lat_deg),
                  static_cast<double>(p.lon_deg), static_cast<double>(hours[k % hours.size()]));
    return text;
}

class RealData : public ::testing::Test {
protected:
    // Runs once for the suite, so the two extra sets are built a single time and shared. If the
    // December file is absent, temp_ stays null and SetUp skips each test.
    static void SetUpTestSuite() {
        if (!fs::exists(its_dir() / "DISKBDEC.KVD")) return;
        temp_ = new tools_test::TempDir;
        // ITS data with foF2 taken from the ITU-R set.
        kvd::BuildRequest itu_foF2;
        itu_foF2.its_dir = tools_test::public_data_dir() / "its-monthly";
        itu_foF2.itu_dir = tools_test::public_data_dir() / "itu-p1239";
        itu_foF2.fof2 = kvd::Fof2Source::Itu;
        itu_foF2.out_dir = temp_->path() / "its-itu";
        kvd::build_coefficient_files(itu_foF2);
        // ITU-R data alone, which leaves the foEs and later records unserved.
        kvd::BuildRequest itu_only;
        itu_only.itu_only = true;
        itu_only.itu_dir = itu_foF2.itu_dir;
        itu_only.out_dir = temp_->path() / "itu";
        kvd::build_coefficient_files(itu_only);
    }
    static void TearDownTestSuite() {
        delete temp_;
        temp_ = nullptr;
    }
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the bodies may use the folders
        // below without testing temp_.
        if (temp_ == nullptr) GTEST_SKIP() << "no public data sets or no built coefficient files in " << its_dir();
    }

    static fs::path its_dir() { return IONO_COEFF_DIR; }
    // Needs temp_ to be set, as does the next one.
    static fs::path its_with_itu_fof2_dir() { return temp_->path() / "its-itu"; }
    static fs::path itu_only_dir() { return temp_->path() / "itu"; }

    test_support::FailureCapture capture_{"tools-real-data"};
    // Static because the suite's set-up has no fixture object, and each test gets an object of its
    // own.
    static tools_test::TempDir* temp_;
};
tools_test::TempDir* RealData::temp_ = nullptr;

const std::vector<float> SIX_HOURS = {0.0f, 4.0f, 8.0f, 12.0f, 16.0f, 20.0f};

TEST_F(RealData, ItsHeadersOfFoF2AndM3000AreTheFixedOnesOfTheItuMaps) {
    for (int month = 1; month <= 12; ++month) {
        const kvd::ItsMonth its = kvd::read_its_month(
            tools_test::public_data_dir() / "its-monthly" / kvd::its_month_file_name(month), month);
        // The coefficients of the two sets are compared by position below, which has a meaning
        // only if both list their functions in the same order.
        EXPECT_EQ(its.ikim[kvd::IKIM_FOF2], kvd::FOF2_ORDER_HEADER) << "month " << month;
        EXPECT_EQ(its.ikim[kvd::IKIM_M3000], kvd::M3000_ORDER_HEADER) << "month " << month;
    }
}

TEST_F(RealData, FoF2CoefficientsOfItsAndItuAreTheSameSaveTheLast) {
    // ITS keeps the foF2 of all twelve months in one file, while ITU-R has a file for each month.
    const auto its = kvd::read_its_fof2(tools_test::public_data_dir() / "its-monthly" / kvd::ITS_FOF2_FILE_NAME);
    for (int month = 1; month <= 12; ++month) {
        const kvd::ItuMonth itu =
            kvd::read_itu_month(tools_test::public_data_dir() / "itu-p1239" / kvd::itu_month_file_name(month));
        const std::vector<float>& a = its[static_cast<std::size_t>(month - 1)];
        // Stops before the loop indexes both arrays with one counter.
        ASSERT_EQ(a.size(), itu.fof2.size());
        std::size_t worst = 0;
        // k + 1 leaves out the last coefficient, which has its own, wider limit below.
        for (std::size_t k = 0; k + 1 < a.size(); ++k) {
            // With a floor of 1, small coefficients are judged by absolute difference and large
            // ones by relative: 0.3 may be off by 0.0002, 5 by 0.001.
            const float scale = std::fmax(1.0f, std::fabs(a[k]));
            if (std::fabs(a[k] - itu.fof2[k]) / scale > std::fabs(a[worst] - itu.fof2[worst]) / std::fmax(1.0f, std::fabs(a[worst]))) worst = k;
        }
        EXPECT_LE(std::fabs(a[worst] - itu.fof2[worst]), 2e-4f * std::fmax(1.0f, std::fabs(a[worst])))
            << "month " << month << " coefficient " << worst + 1 << ": ITS " << a[worst] << ", ITU-R " << itu.fof2[worst];
        EXPECT_LE(std::fabs(a.back() - itu.fof2.back()), 0.07f) << "month " << month << ": the last coefficient";
    }
}

// The foF2 maps of the two sets differ in the last coefficient (function 76
// at level 2) by up to 0.06 and elsewhere by about 1e-4, so between the two
// levels (R12 0..100) their values agree within 0.07 MHz. At R12 150 that
// coefficient weighs 1.5 times (half a level interval beyond level 2), and
// the maps agree within 1.5 x 0.06 plus the small differences: 0.1 MHz.
TEST_F(RealData, FoF2OfItsAndItuAgreeWithin70kHz) {
    const std::vector<Place> grid = world_grid(5.0f);
    struct Level {
        float r12, tolerance_mhz;
    };
    for (int32_t month = 1; month <= 12; ++month) {
        for (const Level level : {Level{0.0f, 0.07f}, Level{50.0f, 0.07f}, Level{100.0f, 0.07f}, Level{150.0f, 0.1f}}) {
            const float r = level.r12;
            const std::vector<float> its = map_values(its_dir(), 1, month, r, grid, SIX_HOURS);
            const std::vector<float> itu = map_values(its_with_itu_fof2_dir(), 1, month, r, grid, SIX_HOURS);
            std::size_t worst = 0;
            for (std::size_t k = 0; k < its.size(); ++k) {
                if (std::fabs(its[k] - itu[k]) > std::fabs(its[worst] - itu[worst])) worst = k;
            }
            // Only the worst node is asserted, so a disagreement gives one message for a month and
            // level, not thousands.
            EXPECT_LE(std::fabs(its[worst] - itu[worst]), level.tolerance_mhz)
                << "month " << month << " R12 " << r << " at " << where(grid, SIX_HOURS, worst) << ": want "
                << its[worst] << " (ITS), got " << itu[worst] << " (ITU-R), difference " << its[worst] - itu[worst];
        }
    }
}

TEST_F(RealData, M3000OfItsAndItuAgreeWithinOneHundredth) {
    const std::vector<Place> grid = world_grid(5.0f);
    for (int32_t month = 1; month <= 12; ++month) {
        // These are the two levels of the maps. Values between them are a mix of both, so the sets
        // cannot differ by more there than at the worse end.
        for (float r : {0.0f, 100.0f}) {
            const std::vector<float> its = map_values(its_dir(), 3, month, r, grid, SIX_HOURS);
            // The ITU-only files are needed here: the other built set replaces foF2 alone and
            // would compare ITS M(3000)F2 with itself.
            const std::vector<float> itu = map_values(itu_only_dir(), 3, month, r, grid, SIX_HOURS);
            std::size_t worst = 0;
            for (std::size_t k = 0; k < its.size(); ++k) {
                if (std::fabs(its[k] - itu[k]) > std::fabs(its[worst] - itu[worst])) worst = k;
            }
            EXPECT_LE(std::fabs(its[worst] - itu[worst]), 0.01f)
                << "month " << month << " R12 " << r << " at " << where(grid, SIX_HOURS, worst) << ": want "
                << its[worst] << " (ITS), got " << itu[worst] << " (ITU-R), difference " << its[worst] - itu[worst];
        }
    }
}

TEST_F(RealData, EveryMonthStaysInThePhysicalRange) {
    const std::vector<Place> grid = world_grid(5.0f);
    std::vector<float> hours;
    for (int h = 0; h < 24; ++h) hours.push_back(static_cast<float>(h));
    struct Range {
        int32_t characteristic;
        float low, high;
    };
    // foF2 in MHz, then M(3000)F2, which is a plain factor.
    for (const Range range : {Range{1, 0.5f, 20.0f}, Range{3, 1.5f, 4.5f}}) {
        for (int32_t month = 1; month <= 12; ++month) {
            for (float r : {0.0f, 100.0f}) {
                const std::vector<float> values = map_values(its_dir(), range.characteristic, month, r, grid, hours);
                // Positions are kept instead of values so that the message can say where and when
                // the extreme occurs.
                std::size_t low = 0, high = 0;
                for (std::size_t k = 0; k < values.size(); ++k) {
                    if (values[k] < values[low]) low = k;
                    if (values[k] > values[high]) high = k;
                }
                EXPECT_GE(values[low], range.low) << "characteristic " << range.characteristic << " month " << month
                                                  << " R12 " << r << " at " << where(grid, hours, low);
                EXPECT_LE(values[high], range.high) << "characteristic " << range.characteristic << " month " << month
                                                    << " R12 " << r << " at " << where(grid, hours, high);
            }
        }
    }
}

TEST_F(RealData, FoEsDecilesLieEitherSideOfTheMedianOnAverage) {
    const std::vector<Place> grid = world_grid(10.0f);
    // Summed in double, so that adding thousands of floats does not lose digits.
    auto mean = [](const std::vector<float>& values) {
        double sum = 0;
        for (float v : values) sum += v;
        return sum / static_cast<double>(values.size());
    };
    for (int32_t month = 1; month <= 12; ++month) {
        for (float r : {10.0f, 80.0f, 150.0f}) {
            // Characteristic 9 is the lower decile, 7 the median and 11 the upper. Only the means
            // are compared; single nodes may be out of order.
            const double lower = mean(map_values(its_dir(), 9, month, r, grid, SIX_HOURS));
            const double median = mean(map_values(its_dir(), 7, month, r, grid, SIX_HOURS));
            const double upper = mean(map_values(its_dir(), 11, month, r, grid, SIX_HOURS));
            EXPECT_LT(lower, median) << "month " << month << " R12 " << r;
            EXPECT_LT(median, upper) << "month " << month << " R12 " << r;
            EXPECT_GT(lower, 0.5) << "month " << month << " R12 " << r << ": mean lower decile";
            EXPECT_LT(upper, 15.0) << "month " << month << " R12 " << r << ": mean upper decile";
        }
    }
}

TEST_F(RealData, ItuOnlyFilesServeFoF2AndM3000AndFailClearlyForTheRest) {
    set_coefficient_directory(itu_only_dir().string());
    struct Case {
        int32_t characteristic;
        const char* condition;
    };
    // Record numbers do not follow the characteristics: 7, 9 and 11 are in records 2, 3 and 1.
    // Those exist as 4-byte placeholders and are too short, whereas records 7 to 9 lie past the
    // end of a five-record file, so two different messages are wanted.
    const Case cases[] = {
        {7, "record 2: record 2 too short: it holds 4 bytes, 3496 needed"},
        {9, "record 3: record 3 too short: it holds 4 bytes, 2280 needed"},
        {11, "record 1: record 1 too short: it holds 4 bytes, 2280 needed"},
        {4, "record 7: end of file before record 7: the file holds 5 records"},
        {5, "record 8: end of file before record 8: the file holds 5 records"},
        {6, "record 9: end of file before record 9: the file holds 5 records"},
    };
    for (const Case& c : cases) {
        // The failure is expected when the map is prepared, before any value could be computed
        // from a placeholder.
        const std::string message = test_support::failure_of([&] { prepare_month_map(c.characteristic, 8, 50.0f); });
        EXPECT_TRUE(contains(message, "DISKBAUG.KVD")) << message;
        EXPECT_TRUE(contains(message, c.condition)) << "characteristic " << c.characteristic << ": want '"
                                                     << c.condition << "' in '" << message << "'";
    }
    // Records 4 and 5 read the same values as those of the ITS-built files
    // with the ITU-R foF2.
    const std::vector<Place> grid = world_grid(30.0f);
    // Exact equality, with no tolerance: both files take foF2 from the same ITU-R numbers and pass
    // through the same code. R12 75 draws on both levels, so a difference in either would show.
    EXPECT_EQ(map_values(itu_only_dir(), 1, 8, 75.0f, grid, SIX_HOURS),
              map_values(its_with_itu_fof2_dir(), 1, 8, 75.0f, grid, SIX_HOURS));
}

}  // namespace
