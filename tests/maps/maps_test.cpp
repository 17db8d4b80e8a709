// Numerical-map evaluation: interpolation in sunspot number, order limits,
// geographic functions, harmonic sums, the UT series, the M(3000)F2 rounding,
// the order-5 pair of the foEs-median maps and corrupt headers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "model/coefficient_file.h"
#include "model/geomagnetic.h"
#include "model/maps.h"
#include "model/records.h"
#include "model/characteristic_table.h"
#include "platform/run_failure.h"
#include "tests/maps/kvd_fixture.h"

using namespace ionoplan;

namespace {

using namespace kvd_test;

constexpr float NOT_COMPUTED = std::numeric_limits<float>::quiet_NaN();
constexpr float DEG = 0.017453292f;  // the model's DEG_TO_RAD

// Fails with want, got and their difference when |got - want| > tolerance.
void expect_near_value(const char* what, double want, double got, double tolerance) {
    const double difference = got - want;
    if (!(std::fabs(difference) <= tolerance)) {
        ADD_FAILURE() << what << ": want " << want << ", got " << got << ", difference " << difference
                      << " (tolerance " << tolerance << ")";
    }
}

void poison_geographic_functions() {
    for (float& g : month_coefficients.geo_function) g = NOT_COMPUTED;
}

// The modified dip the place steps use: the field model at 300 km, called
// with degrees formed exactly as the place steps form them.
float modip_at(float lat_rad, float long_rad) {
    const float lat_deg = lat_rad * model_constants.RAD_TO_DEG;
    const float long_deg = long_rad * model_constants.RAD_TO_DEG;
    float modip_rad = 0.0f;
    compute_geomagnetic_field(FIELD_HEIGHT_KM, lat_deg, long_deg, modip_rad);
    return modip_rad;
}

// Order limits B(1..10) straight from a header (entries 1..9 plus one).
void set_order_limits(const int32_t (&header)[10]) {
    for (int i = 0; i < 9; ++i) month_coefficients.order_limit[i] = header[i] + 1;
    month_coefficients.order_limit[9] = header[9];
}

// Header of the real foF2 maps (order 8, six harmonics) and of the real
// foEs-median maps of February-December (a pair of order 5 in a
// characteristic of order 4).
constexpr int32_t FOF2_HEADER[10] = {11, 35, 53, 63, 67, 69, 71, 73, 75, 6};
constexpr int32_t FOES_MEDIAN_HEADER[10] = {10, 36, 50, 56, 58, 60, 60, 60, 60, 3};
constexpr int32_t FOES_MEDIAN_JANUARY_HEADER[10] = {10, 36, 50, 56, 60, 60, 60, 60, 60, 3};

MapData map_with_header(int record, const int32_t (&header)[10]) {
    MapData map = pattern_map(record);
    for (int i = 0; i < 10; ++i) map.header[i] = header[i];
    // Keep the values of a smooth, real-looking map: small coefficients.
    for (float& value : map.values) value *= 0.001f;
    return map;
}

class MapFiles : public CoefficientDirectory {
protected:
    // A file for `month` holding the given records; the others are 4-byte
    // fillers (enough to be passed over).
    void write_maps(int month, const std::map<int, MapData>& maps) {
        FileBuilder file;
        int last = maps.empty() ? 0 : maps.rbegin()->first;
        for (int record = 1; record <= last; ++record) {
            auto found = maps.find(record);
            if (found == maps.end()) {
                file.filler(4);
            } else {
                file.record(found->second.bytes());
            }
        }
        file.end_mark();
        write(month, file.bytes());
    }
};

// ---------------------------------------------------------------------------
// Interpolation into level 2 and the order limits.

struct InterpolationCase {
    const char* name;
    int characteristic;
    float sunspot_number;
    double weight_low;  // level 2 becomes weight_low*c1 + weight_high*c2
    double weight_high;
};
void PrintTo(const InterpolationCase& c, std::ostream* out) { *out << c.name; }

class Interpolation : public MapFiles, public ::testing::WithParamInterface<InterpolationCase> {};

TEST_P(Interpolation, LevelTwoLiesOnTheLineThroughBothLevels) {
    const InterpolationCase& c = GetParam();
    const CharacteristicEntry& entry = *find_characteristic(c.characteristic);
    const MapData source = pattern_map(entry.record);
    write_maps(4, {{entry.record, source}});
    prepare_month_map(c.characteristic, 4, c.sunspot_number);

    const MonthCoefficients& map = month_coefficients;
    int failures = 0;
    for (int j = 1; j <= source.n2 && failures < 5; ++j) {
        for (int i = 1; i <= source.n1 && failures < 5; ++i) {
            const double want = c.weight_low * source.at(i, j, 1) + c.weight_high * source.at(i, j, 2);
            const double got = map.coefficients[1][j - 1][i - 1];
            // A few roundings of float products and one division.
            const double tolerance = 4e-7 * (std::fabs(c.weight_low * source.at(i, j, 1)) +
                                             std::fabs(c.weight_high * source.at(i, j, 2)));
            if (!(std::fabs(got - want) <= tolerance)) {
                ++failures;
                ADD_FAILURE() << "element (" << i << "," << j << ",2): want " << want << ", got " << got
                              << ", difference " << got - want;
            }
            EXPECT_EQ(float_bits(map.coefficients[0][j - 1][i - 1]), float_bits(source.at(i, j, 1)))
                << "level 1 must stay as read, element (" << i << "," << j << ")";
        }
    }
    for (int i = 0; i < 9; ++i) EXPECT_EQ(map.order_limit[i], source.header[i] + 1) << "B(" << i + 1 << ")";
    EXPECT_EQ(map.order_limit[9], source.header[9]) << "B(10) is the harmonic count, not incremented";
}

INSTANTIATE_TEST_SUITE_P(
    Maps, Interpolation,
    ::testing::Values(InterpolationCase{"fof2_at_low_level", 1, 0.0f, 1.0, 0.0},
                      InterpolationCase{"fof2_at_high_level", 1, 100.0f, 0.0, 1.0},
                      InterpolationCase{"fof2_between", 1, 37.5f, 0.625, 0.375},
                      InterpolationCase{"fof2_at_limit_150", 2, 150.0f, -0.5, 1.5},
                      InterpolationCase{"m3000_extrapolated_to_200", 3, 200.0f, -1.0, 2.0},
                      InterpolationCase{"hf2_at_low_level_10", 5, 10.0f, 1.0, 0.0},
                      InterpolationCase{"hf2_at_high_level_150", 5, 150.0f, 0.0, 1.0},
                      InterpolationCase{"hf2_below_low_level", 5, 0.0f, 150.0 / 140.0, -10.0 / 140.0},
                      InterpolationCase{"foes_upper_between", 11, 45.0f, 0.75, 0.25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapFiles, InterpolationStaysInsideTheLoadedShape) {
    // foF2 (13 x 76) prepared first, then M(3000)F2 (9 x 49): terms 10..13
    // and functions 50..76 of level 2 keep the foF2 values.
    write_maps(4, {{4, pattern_map(4)}, {5, pattern_map(5)}});
    prepare_month_map(1, 4, 60.0f);
    float before[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS];
    std::memcpy(before, month_coefficients.coefficients, sizeof before);
    prepare_month_map(3, 4, 60.0f);
    for (int j = 1; j <= 76; ++j)
        for (int i = 1; i <= 13; ++i) {
            if (i <= 9 && j <= 49) continue;
            EXPECT_EQ(float_bits(month_coefficients.coefficients[1][j - 1][i - 1]), float_bits(before[1][j - 1][i - 1]))
                << "element (" << i << "," << j << ",2) outside the 9 x 49 map was changed";
        }
}

// ---------------------------------------------------------------------------
// Geographic functions, against the closed form S^p cos^m(phi) cos/sin(m lambda).

struct PlaceCase {
    const char* name;
    float lat_deg;
    float long_deg;
};
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class GeographicFunctions : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(GeographicFunctions, MatchTheClosedForm) {
    const PlaceCase& c = GetParam();
    const float lat_rad = c.lat_deg * DEG;
    const float long_rad = c.long_deg * DEG;
    set_order_limits(FOF2_HEADER);
    poison_geographic_functions();
    compute_geographic_functions(lat_rad, long_rad, 8);

    const double s = std::sin(static_cast<double>(modip_at(lat_rad, long_rad)));
    const double cos_lat = std::cos(static_cast<double>(lat_rad));
    const int32_t* b = month_coefficients.order_limit;
    const float* g = month_coefficients.geo_function;
    char what[64];
    for (int k = 1; k <= b[0]; ++k) {
        std::snprintf(what, sizeof what, "G(%d), order 0", k);
        expect_near_value(what, std::pow(s, k - 1), g[k - 1], 2e-6);
    }
    for (int m = 1; m <= 8; ++m) {
        const double cl = std::pow(cos_lat, m);
        for (int k = b[m - 1] + 1, p = 0; k <= b[m]; k += 2, ++p) {
            const double ps = std::pow(s, p) * cl;
            std::snprintf(what, sizeof what, "G(%d), order %d cosine, power %d", k, m, p);
            expect_near_value(what, ps * std::cos(m * static_cast<double>(long_rad)), g[k - 1], 2e-6);
            std::snprintf(what, sizeof what, "G(%d), order %d sine, power %d", k + 1, m, p);
            expect_near_value(what, ps * std::sin(m * static_cast<double>(long_rad)), g[k], 2e-6);
        }
    }
    for (int k = b[8] + 1; k <= GEO_FUNCTION_CAPACITY; ++k) {
        EXPECT_TRUE(std::isnan(g[k - 1])) << "G(" << k << ") beyond B(9) must not be written";
    }
    // On the equator cos^m(phi) is exactly 1; at the poles every function of
    // order 1 and above vanishes and only the powers of S remain.
    if (c.lat_deg == 0.0f) {
        for (int m = 1; m <= 8; ++m) {
            std::snprintf(what, sizeof what, "equator, order %d cosine, power 0", m);
            expect_near_value(what, std::cos(m * static_cast<double>(long_rad)), g[b[m - 1]], 1e-6);
        }
    }
    if (std::fabs(c.lat_deg) == 90.0f) {
        for (int k = b[0] + 1; k <= b[8]; ++k) {
            std::snprintf(what, sizeof what, "pole, G(%d)", k);
            expect_near_value(what, 0.0, g[k - 1], 1e-6);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, GeographicFunctions,
                         ::testing::Values(PlaceCase{"mid_latitude_west", 40.0f, -75.0f},
                                           PlaceCase{"southern_east", -33.9f, 151.2f},
                                           PlaceCase{"equator", 0.0f, 30.0f},
                                           PlaceCase{"equator_date_line", 0.0f, 180.0f},
                                           PlaceCase{"north_pole", 90.0f, 10.0f},
                                           PlaceCase{"south_pole", -90.0f, -100.0f},
                                           PlaceCase{"near_magnetic_equator", 8.0f, -60.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GeographicFunctionsOrder, FunctionsAboveTheCharacteristicsOrderAreLeftAloneInAValidMap) {
    // January's foEs-median header: order 4 ends at B(5) = B(9) = 61.
    set_order_limits(FOES_MEDIAN_JANUARY_HEADER);
    poison_geographic_functions();
    compute_geographic_functions(0.5f, 1.0f, 4);
    for (int k = 1; k <= 61; ++k) EXPECT_FALSE(std::isnan(month_coefficients.geo_function[k - 1])) << "G(" << k << ")";
    for (int k = 62; k <= GEO_FUNCTION_CAPACITY; ++k) {
        EXPECT_TRUE(std::isnan(month_coefficients.geo_function[k - 1])) << "G(" << k << ")";
    }
}

TEST(GeographicFunctionsOrder, DeclaredPairsAboveTheCharacteristicsOrderAreComputed) {
    // February's foEs-median header: functions 60, 61 are the order-5 pair.
    const float lat_rad = 0.6f;
    const float long_rad = -1.2f;
    set_order_limits(FOES_MEDIAN_HEADER);
    poison_geographic_functions();
    compute_geographic_functions(lat_rad, long_rad, 4);
    const double cl5 = std::pow(std::cos(static_cast<double>(lat_rad)), 5);
    expect_near_value("G(60)", cl5 * std::cos(5.0 * long_rad), month_coefficients.geo_function[59], 2e-6);
    expect_near_value("G(61)", cl5 * std::sin(5.0 * long_rad), month_coefficients.geo_function[60], 2e-6);
}

// ---------------------------------------------------------------------------
// Harmonic sums.

TEST(HarmonicSums, SumOnlyTheDeclaredFunctionsAndTermsInIncreasingOrder) {
    MonthCoefficients& map = month_coefficients;
    const int32_t header[10] = {4, 6, 6, 6, 6, 6, 6, 6, 6, 2};  // NG = 7 functions, NH = 2
    set_order_limits(header);
    // Everything outside the 5 terms x 7 functions is a trap.
    for (auto& function : map.coefficients[1])
        for (float& term : function) term = 1e30f;
    for (float& g : map.geo_function) g = 1e30f;
    const float g_values[7] = {1.0f, 0.5f, -0.25f, 2.0f, 1.0f, 1.0f, -1.0f};
    for (int j = 0; j < 7; ++j) map.geo_function[j] = g_values[j];
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 5; ++i) map.coefficients[1][j][i] = static_cast<float>((i + 1) * 10 + j);
    // Term 1 (the mean): 0 for functions 1..4, then 1, 1e8, 1e8 with
    // G = 1, 1, -1. In increasing j with a float store after each addition the
    // 1 is lost against 1e8; summed wider or in another order it survives.
    for (int j = 0; j < 4; ++j) map.coefficients[1][j][0] = 0.0f;
    map.coefficients[1][4][0] = 1.0f;
    map.coefficients[1][5][0] = 1e8f;
    map.coefficients[1][6][0] = 1e8f;
    map.cos_sum[2] = map.sin_sum[2] = 12345.0f;  // harmonic 3 is not the map's

    compute_harmonic_sums();

    EXPECT_EQ(map.harmonic_count, 2);
    EXPECT_EQ(map.mean_sum, 0.0f) << "the 1 added before 1e8 is lost when each sum is stored as float";
    for (int h = 1; h <= 2; ++h) {
        double want_sin = 0.0;
        double want_cos = 0.0;
        for (int j = 0; j < 7; ++j) {
            want_sin += ((2 * h) * 10 + j) * static_cast<double>(g_values[j]);
            want_cos += ((2 * h + 1) * 10 + j) * static_cast<double>(g_values[j]);
        }
        expect_near_value("sin sum", want_sin, map.sin_sum[h - 1], 1e-4);
        expect_near_value("cos sum", want_cos, map.cos_sum[h - 1], 1e-4);
    }
    EXPECT_EQ(map.cos_sum[2], 12345.0f) << "sums above NH must not be written";
}

// ---------------------------------------------------------------------------
// UT series.

class TimeSeries : public ::testing::Test {
protected:
    void SetUp() override {
        MonthCoefficients& map = month_coefficients;
        map.harmonic_count = 4;
        map.mean_sum = 7.25f;
        const float cos_sums[4] = {1.5f, -0.75f, 0.3f, 0.05f};
        const float sin_sums[4] = {-2.0f, 0.4f, 0.125f, -0.02f};
        for (int i = 0; i < 4; ++i) {
            map.cos_sum[i] = cos_sums[i];
            map.sin_sum[i] = sin_sums[i];
        }
        for (int i = 4; i < MAX_HARMONICS; ++i) map.cos_sum[i] = map.sin_sum[i] = 1e30f;  // beyond NH
    }
    static double series(double ut) {
        const MonthCoefficients& map = month_coefficients;
        const double t = (15.0 * ut - 180.0) * 0.017453292519943295;
        double value = map.mean_sum;
        for (int i = 1; i <= map.harmonic_count; ++i) {
            value += map.cos_sum[i - 1] * std::cos(i * t) + map.sin_sum[i - 1] * std::sin(i * t);
        }
        return value;
    }
};

TEST_F(TimeSeries, NoonIsTheMeanPlusTheCosineSums) {
    expect_near_value("UT 12", 7.25 + 1.5 - 0.75 + 0.3 + 0.05, evaluate_time_series(12.0f), 1e-6);
}

TEST_F(TimeSeries, MidnightAtBothEndsOfTheDayAgrees) {
    expect_near_value("UT 0 against UT 24", evaluate_time_series(0.0f), evaluate_time_series(24.0f), 4e-6);
    expect_near_value("UT 0", 7.25 - 1.5 - 0.75 - 0.3 + 0.05, evaluate_time_series(0.0f), 4e-6);
}

TEST_F(TimeSeries, FollowsTheFourierSeriesThroughTheDay) {
    for (float ut : {0.5f, 3.0f, 6.0f, 9.25f, 13.0f, 17.5f, 21.0f, 23.75f}) {
        char what[32];
        std::snprintf(what, sizeof what, "UT %.2f", static_cast<double>(ut));
        expect_near_value(what, series(ut), evaluate_time_series(ut), 1e-5);
    }
}

TEST_F(TimeSeries, NoHarmonicsLeavesTheMean) {
    month_coefficients.harmonic_count = 0;
    EXPECT_EQ(evaluate_time_series(5.0f), 7.25f);
}

// ---------------------------------------------------------------------------
// M(3000)F2 rounding to 0.05.

struct RoundingCase {
    const char* name;
    float raw;
    int32_t twentieths;  // the result is twentieths * 0.05f, computed as float
};
void PrintTo(const RoundingCase& c, std::ostream* out) { *out << c.name; }

class Rounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(Rounding, NearestMultipleOfOneTwentieth) {
    const RoundingCase& c = GetParam();
    const float want = static_cast<float>(c.twentieths) * 0.05f;
    const float got = round_to_twentieth(c.raw);
    EXPECT_EQ(float_bits(got), float_bits(want))
        << "raw " << c.raw << ": want " << want << ", got " << got << ", difference " << got - want;
}

INSTANTIATE_TEST_SUITE_P(
    Maps, Rounding,
    ::testing::Values(RoundingCase{"down_3_12", 3.12f, 62}, RoundingCase{"up_3_13", 3.13f, 63},
                      RoundingCase{"exact_multiple_3_15", 3.15f, 63},
                      // x.125 is exact in binary: a true half, away from zero.
                      RoundingCase{"half_3_125_up", 3.125f, 63}, RoundingCase{"half_minus_3_125", -3.125f, -63},
                      RoundingCase{"half_0_625", 0.625f, 13},
                      // The float nearest 3.175 is 3.17499995: below the half.
                      // Rounded to float first, value*20 would be 63.5 and give 3.2.
                      RoundingCase{"float_of_3_175_below_half", 3.175f, 63},
                      RoundingCase{"float_of_2_225_below_half", 2.225f, 44},
                      RoundingCase{"zero", 0.0f, 0}, RoundingCase{"small_negative", -0.02f, 0},
                      RoundingCase{"large", 4.499f, 90}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoundingRepresentation, SixtyThreeTwentiethsCarryTheErrorOfTheFloatConstant) {
    // 63 * 0.05f lies a hair above 3.15, as a report would print it.
    EXPECT_GT(static_cast<double>(round_to_twentieth(3.14f)), 3.15);
}

// ---------------------------------------------------------------------------
// The composed evaluation and its reuse of the prepared map and place.

float composed(int characteristic, int month, float sunspot, float lat, float lon, float ut) {
    const CharacteristicEntry& entry = *find_characteristic(characteristic);
    prepare_month_map(characteristic, month, sunspot);
    compute_geographic_functions(lat, lon, entry.max_order);
    compute_harmonic_sums();
    return evaluate_time_series(ut);
}

TEST_F(MapFiles, EvaluateMapCharacteristicIsTheComposedStepsForTheMonthInRunState) {
    MapData fof2 = map_with_header(4, FOF2_HEADER);
    MapData m3000 = pattern_map(5);
    for (float& value : m3000.values) value *= 0.0001f;
    m3000.at(1, 1, 1) = 3.0f;
    m3000.at(1, 1, 2) = 3.1f;
    write_maps(2, {{4, fof2}, {5, m3000}});
    for (float& value : fof2.values) value = -value;
    write_maps(9, {{4, fof2}});

    struct Point {
        int characteristic;
        int month;
        float sunspot;
        float lat;
        float lon;
        float ut;
    };
    const Point points[] = {
        {1, 2, 80.0f, 0.7f, -1.3f, 14.0f}, {2, 2, 80.0f, 0.7f, -1.3f, 14.0f}, {1, 9, 80.0f, 0.7f, -1.3f, 14.0f},
        {3, 2, 120.0f, -0.2f, 2.0f, 3.0f}, {1, 2, 0.0f, -1.1f, 0.4f, 22.0f},
    };
    for (const Point& p : points) {
        float want = composed(p.characteristic == 2 ? 1 : p.characteristic, p.month, p.sunspot, p.lat, p.lon, p.ut);
        if (p.characteristic == 3) want = round_to_twentieth(want);
        run_state.month = p.month;
        // Something else in month_coefficients first, so that nothing is
        // taken from the composed run above.
        prepare_month_map(3, 2, 10.0f);
        const float got = evaluate_map_characteristic(p.characteristic, p.lat, p.lon, p.ut, p.sunspot);
        EXPECT_EQ(float_bits(got), float_bits(want)) << "characteristic " << p.characteristic << ", month " << p.month
                                                     << ": want " << want << ", got " << got;
    }
    // Months 2 and 9 hold opposite maps: the month really comes from RunState.
    run_state.month = 2;
    const float february = evaluate_map_characteristic(1, 0.7f, -1.3f, 14.0f, 80.0f);
    run_state.month = 9;
    const float september = evaluate_map_characteristic(1, 0.7f, -1.3f, 14.0f, 80.0f);
    EXPECT_NE(february, september);
}

TEST_F(MapFiles, ReusedMapAndPlaceAreRedoneAfterOtherStepsChangedThem) {
    write_maps(5, {{4, map_with_header(4, FOF2_HEADER)}, {5, pattern_map(5)}});
    run_state.month = 5;
    const float first = evaluate_map_characteristic(1, 0.3f, 0.9f, 6.0f, 55.0f);
    // Another place and another map prepared behind its back.
    prepare_month_map(1, 5, 55.0f);
    compute_geographic_functions(-0.8f, 2.5f, 8);
    compute_harmonic_sums();
    EXPECT_EQ(float_bits(evaluate_map_characteristic(1, 0.3f, 0.9f, 6.0f, 55.0f)), float_bits(first))
        << "after another place";
    // Sums of another place, then the functions of the first place alone.
    compute_geographic_functions(-0.8f, 2.5f, 8);
    compute_harmonic_sums();
    compute_geographic_functions(0.3f, 0.9f, 8);
    EXPECT_EQ(float_bits(evaluate_map_characteristic(1, 0.3f, 0.9f, 6.0f, 55.0f)), float_bits(first))
        << "after sums of another place";
    prepare_month_map(3, 5, 55.0f);
    EXPECT_EQ(float_bits(evaluate_map_characteristic(1, 0.3f, 0.9f, 6.0f, 55.0f)), float_bits(first))
        << "after another map";
    load_month_coefficients(5, 5);
    EXPECT_EQ(float_bits(evaluate_map_characteristic(1, 0.3f, 0.9f, 6.0f, 55.0f)), float_bits(first))
        << "after a bare load";
    EXPECT_NE(evaluate_map_characteristic(1, 0.3f, 0.9f, 6.0f, 100.0f), first) << "another sunspot number";
}

// ---------------------------------------------------------------------------
// The order-5 pair of the foEs-median maps: the value at a place must not
// depend on what was computed before it.

TEST_F(MapFiles, FoesMedianWithOrderFivePairDoesNotDependOnEarlierPlaces) {
    MapData foes = map_with_header(2, FOES_MEDIAN_HEADER);
    // Give the order-5 pair a weight that cannot go unnoticed.
    for (int i = 1; i <= 7; ++i) {
        foes.at(i, 60, 1) = foes.at(i, 60, 2) = 0.8f;
        foes.at(i, 61, 1) = foes.at(i, 61, 2) = -0.6f;
    }
    write_maps(2, {{2, foes}, {4, map_with_header(4, FOF2_HEADER)}});
    const float lat = 0.45f;
    const float lon = 0.1f;
    poison_geographic_functions();
    const float first = composed(7, 2, 60.0f, lat, lon, 10.0f);
    EXPECT_TRUE(std::isfinite(first)) << "G(60), G(61) were used without being computed";

    // A foF2 map at another place writes G(60), G(61) with its own functions.
    composed(1, 2, 60.0f, -0.9f, 2.2f, 10.0f);
    const float again = composed(7, 2, 60.0f, lat, lon, 10.0f);
    EXPECT_EQ(float_bits(again), float_bits(first)) << "want " << first << ", got " << again;

    // The same through evaluate_map_characteristic.
    run_state.month = 2;
    evaluate_map_characteristic(1, -0.9f, 2.2f, 10.0f, 60.0f);
    EXPECT_EQ(float_bits(evaluate_map_characteristic(7, lat, lon, 10.0f, 60.0f)), float_bits(first));
}

// ---------------------------------------------------------------------------
// Corrupt headers end the run at preparation, naming file and record, before
// any step could index outside geo_function or coefficients.

struct HeaderCase {
    const char* name;
    int entry;  // 1..10
    int32_t value;
    const char* condition;
};
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class CorruptHeader : public MapFiles, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(CorruptHeader, IsRejectedWhenTheMapIsPrepared) {
    const HeaderCase& c = GetParam();
    MapData fof2 = map_with_header(4, FOF2_HEADER);
    fof2.header[c.entry - 1] = c.value;
    write_maps(11, {{4, fof2}});
    const std::string got = failure_of([] { prepare_month_map(1, 11, 100.0f); });
    EXPECT_EQ(got, program_name() + ": reading coefficient file " + path(11) + ": record 4: " + c.condition);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, CorruptHeader,
    ::testing::Values(
        HeaderCase{"last_function_far_beyond", 9, 90, "header entry 9 is 90, above the 76 functions of the record (at most 75)"},
        HeaderCase{"last_function_one_beyond", 9, 76, "header entry 9 is 76, above the 76 functions of the record (at most 75)"},
        HeaderCase{"last_function_huge", 9, INT32_MAX,
                   "header entry 9 is 2147483647, above the 76 functions of the record (at most 75)"},
        HeaderCase{"order_zero_negative", 1, -1, "header entry 1 is -1, below 0"},
        HeaderCase{"order_zero_most_negative", 1, INT32_MIN, "header entry 1 is -2147483648, below 0"},
        HeaderCase{"decreasing", 5, 61, "header entry 5 is 61, below entry 4 (63)"},
        HeaderCase{"odd_count_of_functions", 2, 36,
                   "header entry 2 is 36: longitude order 1 would have 25 functions, not cosine/sine pairs"},
        HeaderCase{"too_many_harmonics", 10, 7,
                   "header entry 10 is 7 harmonics, outside 0..6 for the 13 Fourier terms of the record"},
        HeaderCase{"negative_harmonics", 10, -1,
                   "header entry 10 is -1 harmonics, outside 0..6 for the 13 Fourier terms of the record"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapFiles, RealHeadersAndFewerFunctionsThanTheRecordAreAccepted) {
    // The real foEs-median header of February-December and a foF2 header that
    // sums fewer functions than the record holds (all of them loaded).
    const int32_t fewer[10] = {11, 35, 53, 63, 67, 69, 71, 71, 71, 6};
    write_maps(12, {{2, map_with_header(2, FOES_MEDIAN_HEADER)}, {4, map_with_header(4, fewer)}});
    EXPECT_EQ(failure_of([] { prepare_month_map(7, 12, 50.0f); }), "");
    EXPECT_EQ(failure_of([] { prepare_month_map(1, 12, 50.0f); }), "");
    EXPECT_EQ(month_coefficients.order_limit[8], 72);
}

TEST_F(MapFiles, CharacteristicWithoutAMapIsRejected) {
    for (int characteristic : {15, 17, 8, 0}) {
        EXPECT_EQ(failure_of([&] { prepare_month_map(characteristic, 1, 50.0f); }),
                  program_name() + ": preparing a numerical map: characteristic " + std::to_string(characteristic) +
                      " is not a numerical map");
    }
}

}  // namespace
