// The HF-circuit layer: its geometry against the great circle computed in
// double, its equations against the published check values of ITU-R P.533's
// method (Kranji - Beijing, Sydney - Birmingham), its rules (seasons, day and
// night, long and short path), invariants over a seeded sweep on the real
// coefficient files, and its errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "ionoplan/ionoplan.h"
#include "tests/support/files.h"

using namespace ionoplan;

namespace {

namespace fs = std::filesystem;

// Used where two routes to a result must agree exactly, such as a path and its reverse; a
// tolerance there would hide rounding that depends on the order of the ends.
uint32_t bits(float value) {
    uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// Great-circle distance on R0 in double (haversine).
double haversine_km(double lat1, double lon1, double lat2, double lon2) {
    // The haversine form keeps its digits for close points, such as Paris - Versailles at about 18
    // km, where an arc cosine of a value near 1 would lose them.
    const double rad = 3.14159265358979323846 / 180.0;
    const double s1 = std::sin((lat2 - lat1) * rad / 2);
    const double s2 = std::sin((lon2 - lon1) * rad / 2);
    const double h = s1 * s1 + std::cos(lat1 * rad) * std::cos(lat2 * rad) * s2 * s2;
    // h runs from 0 for equal points to 1 for antipodes. For the pole to equator pair h is 0.5,
    // the arc sine is pi/4, and the distance is about 10007.6 km, a quarter of the circumference.
    return 2.0 * 6371.009 * std::asin(std::sqrt(h));
}

// Built once, on first use, and shared by the tests below that need real maps.
const CoefficientSet& its_set() {
    static const CoefficientSet set(IONO_COEFF_DIR, 1);
    return set;
}

// ---------------------------------------------------------------- geometry

TEST(CircuitGeometry, DistancesOfCityPairsMatchTheGreatCircleInDouble) {
    struct Pair {
        const char* name;
        GeoPoint a, b;
    };
    // The date-line pair has a raw longitude difference of -349.75 degrees. The reference needs no
    // wrapping for it, because the squared sine of half that angle equals the one for 10.25
    // degrees.
    const Pair pairs[] = {
        {"London - New York", {51.5074f, -0.1278f}, {40.7128f, -74.0060f}},
        {"Tokyo - Sydney", {35.6762f, 139.6503f}, {-33.8688f, 151.2093f}},
        {"Kranji - Beijing", {1.42f, 103.73f}, {40.0f, 116.4f}},
        {"Sydney - Birmingham", {-33.87f, 151.21f}, {52.48f, -1.90f}},
        {"Quito - Singapore (near antipodal)", {-0.18f, -78.47f}, {1.35f, 103.82f}},
        {"Paris - Versailles (short)", {48.8566f, 2.3522f}, {48.8049f, 2.1204f}},
        {"across the date line", {10.0f, 179.5f}, {-12.0f, -170.25f}},
        {"pole to equator", {90.0f, 0.0f}, {0.0f, 45.0f}},
    };
    for (const Pair& p : pairs) {
        const Path path(p.a, p.b);
        const double want = haversine_km(p.a.lat_deg, p.a.lon_deg, p.b.lat_deg, p.b.lon_deg);
        EXPECT_NEAR(path.distance_km(), want, 0.05) << p.name;
        const Path reversed(p.b, p.a);
        // Exact equality requires the distance to be computed so that swapping the ends changes no
        // rounding.
        EXPECT_EQ(bits(path.distance_km()), bits(reversed.distance_km())) << p.name;
        const Path long_way(p.a, p.b, true);
        // The two arcs together make the full circle of about 40030 km, so the long way is that
        // less the short distance.
        EXPECT_NEAR(long_way.distance_km(), 2.0 * 3.14159265358979323846 * 6371.009 - want, 0.05) << p.name;
        // Leaving the other way round turns the bearing by half a circle. Adding 360 before fmod
        // makes both signs come out alike: -180 + 360 = 180, and 180 + 360 = 540, which fmod also
        // brings to 180.
        EXPECT_NEAR(std::fmod(long_way.bearing_tx_deg() - path.bearing_tx_deg() + 360.0f, 360.0f), 180.0f, 1e-3f)
            << p.name;
    }
    // Bearings of a known pair: London to New York leaves to the west-north-west.
    const Path london_new_york({51.5074f, -0.1278f}, {40.7128f, -74.0060f});
    EXPECT_NEAR(london_new_york.bearing_tx_deg(), 288.3f, 0.1f);
    // The receiver's bearing looks back along the path, from New York towards London. The onward
    // direction of travel would be about 231 degrees instead.
    EXPECT_NEAR(london_new_york.bearing_rx_deg(), 51.2f, 0.1f);
}

TEST(CircuitGeometry, PointsAlongThePathAndReversal) {
    const Path path({1.42f, 103.73f}, {40.0f, 116.4f});
    EXPECT_NEAR(path.distance_km(), 4477.0f, 0.5f);
    // The published control points: T+d0/2, M, R-d0/2 of the 2F2 mode.
    const GeoPoint t = path.point_at(0.25f);
    const GeoPoint m = path.point_at(0.5f);
    // The fraction counts from the receiver here, so 0.25 is three quarters of the way from
    // Kranji, which is why the expected latitude lies nearer to Beijing's 40 degrees.
    const GeoPoint r = path.point_at_from_receiver(0.25f);
    EXPECT_NEAR(t.lat_deg, 11.135f, 0.01f);
    EXPECT_NEAR(t.lon_deg, 106.384f, 0.01f);
    EXPECT_NEAR(m.lat_deg, 20.824f, 0.01f);
    EXPECT_NEAR(m.lon_deg, 109.223f, 0.01f);
    EXPECT_NEAR(r.lat_deg, 30.461f, 0.01f);
    EXPECT_NEAR(r.lon_deg, 112.455f, 0.01f);
    // The ends, and the same points of the reversed path, bit for bit.
    const GeoPoint start = path.point_at(0.0f);
    EXPECT_NEAR(start.lat_deg, 1.42f, 1e-4f);
    EXPECT_NEAR(start.lon_deg, 103.73f, 1e-4f);
    const Path reversed({40.0f, 116.4f}, {1.42f, 103.73f});
    // These are kilometres, not fractions. A distance from the transmitter of one path is the same
    // distance from the receiver of its reverse, and both calls must give the same bits. The last
    // value is about half of the 4477 km.
    for (float x : {250.0f, 1000.0f, 2238.5f}) {
        const GeoPoint a = path.point_from_transmitter(x);
        const GeoPoint b = reversed.point_from_receiver(x);
        EXPECT_EQ(bits(a.lat_deg), bits(b.lat_deg)) << x;
        EXPECT_EQ(bits(a.lon_deg), bits(b.lon_deg)) << x;
    }
    const GeoPoint mid_reversed = reversed.point_at(0.5f);
    // The mid-point has no nearer end to count from, so this holds only if its computation does
    // not depend on the direction of the path.
    EXPECT_EQ(bits(m.lat_deg), bits(mid_reversed.lat_deg));
    EXPECT_EQ(bits(m.lon_deg), bits(mid_reversed.lon_deg));
    // The long path walks the other arc: its mid-point is the short one's antipode.
    const GeoPoint long_mid = Path({1.42f, 103.73f}, {40.0f, 116.4f}, true).point_at(0.5f);
    // An antipode changes the sign of the latitude and turns the longitude by 180 degrees: 20.824,
    // 109.223 becomes about -20.824, -70.777.
    EXPECT_NEAR(long_mid.lat_deg, -m.lat_deg, 1e-3f);
    EXPECT_NEAR(long_mid.lon_deg, m.lon_deg - 180.0f, 1e-3f);
}

TEST(CircuitGeometry, MeridianAngleAtMidPathAndTheGyrofrequency) {
    // The angle is taken between the path and the meridian at mid-path: 0 along a meridian, 90
    // along the equator.
    EXPECT_NEAR(Path({10.0f, 20.0f}, {40.0f, 20.0f}).mid_path_meridian_angle_deg(), 0.0f, 1e-3f);
    EXPECT_NEAR(Path({0.0f, 20.0f}, {0.0f, 60.0f}).mid_path_meridian_angle_deg(), 90.0f, 1e-3f);
    // The wide tolerance is needed because the mid-point lies near 5 degrees north, where a degree
    // of longitude is slightly shorter than one of latitude, so the angle falls just under 45.
    EXPECT_NEAR(Path({0.0f, 0.0f}, {10.0f, 10.0f}).mid_path_meridian_angle_deg(), 45.0f, 0.5f);
    // The model's own field at 300 km: the published case's fH at its control points.
    EXPECT_NEAR(gyrofrequency_mhz(11.135f, 106.384f), 0.982f, 0.03f);
    EXPECT_NEAR(gyrofrequency_mhz(20.824f, 109.223f), 1.053f, 0.03f);
    EXPECT_NEAR(gyrofrequency_mhz(30.461f, 112.455f), 1.176f, 0.03f);
    // The field grows from the equator towards the pole and weakens with height, the third
    // argument of field_intensity_gauss.
    EXPECT_GT(field_intensity_gauss(80.0f, 0.0f), field_intensity_gauss(0.0f, 0.0f));
    EXPECT_LT(field_intensity_gauss(0.0f, 0.0f, 1000.0f), field_intensity_gauss(0.0f, 0.0f, 0.0f));
}

TEST(CircuitGeometry, LongestHopAndHopElevation) {
    EXPECT_NEAR(max_hop_km(110.0f), 1775.6f, 0.1f);
    EXPECT_NEAR(max_hop_km(300.0f), 3224.5f, 0.1f);
    EXPECT_NEAR(max_hop_km(350.0f), 3514.7f, 0.1f);
    // Compared exactly because this is the cap and not a computed length: the geometry that gives
    // the values above would give about 4267 km for 500 km at 3 degrees.
    EXPECT_EQ(max_hop_km(500.0f), 4000.0f);
    // The longest hop leaves at the lowest elevation.
    EXPECT_NEAR(hop_elevation_deg(max_hop_km(300.0f), 300.0f), 3.0f, 1e-3f);
    // The second argument of max_hop_km is the lowest elevation allowed. Feeding the hop back into
    // hop_elevation_deg has to return that angle, so the two functions check each other.
    EXPECT_NEAR(hop_elevation_deg(max_hop_km(110.0f, 5.0f), 110.0f), 5.0f, 1e-3f);
    EXPECT_NEAR(f2_reflection_height_km(2.828f), 350.9f, 0.05f);
    // The height rises as M(3000) falls, and at 2.0 it has reached its upper limit of 500 km,
    // hence the exact comparison.
    EXPECT_EQ(f2_reflection_height_km(2.0f), 500.0f);
}

// ---------------------------------------------------------------- equations

TEST(CircuitEquations, DistanceFactorAtItsEnds) {
    // The factor runs from 0 for no distance to 1 at dmax whatever dmax is, including 5491.98,
    // which is more than the 4000 km that limited shapes use.
    for (float dmax : {2500.0f, 4000.0f, 5491.98f}) {
        EXPECT_NEAR(distance_factor(0.0f, dmax), 0.0f, 1e-6f) << dmax;
        EXPECT_NEAR(distance_factor(dmax, dmax), 1.0f, 1e-6f) << dmax;
    }
}

// Kranji - Beijing, January, R12 140, 02 UT: the published control-point values.
TEST(CircuitEquations, KranjiBeijingPublishedCase) {
    // The members are given by position: foF2, M(3000)F2, foE and fH. Two swapped values would
    // still compile.
    const ControlValues tx{12.461f, 2.495f, 2.986f, 0.982f};   // T+d0/2
    const ControlValues mid{13.994f, 2.828f, 2.953f, 1.053f};  // M
    const ControlValues rx{11.763f, 3.075f, 2.824f, 1.176f};   // R-d0/2
    const float distance = 4477.0f;
    // hr 350.9 km: the lowest-order mode is 2F2; D exceeds the mid-path dmax (limited to 4000).
    EXPECT_LT(distance / 1.0f, 5000.0f);
    // One hop of 4477 km is longer than the longest hop at mid-path, while half of it, 2238.5 km,
    // fits. That makes two hops the lowest order.
    EXPECT_GT(distance, max_hop_km(f2_reflection_height_km(mid.m3000)));
    EXPECT_LE(distance / 2.0f, max_hop_km(f2_reflection_height_km(mid.m3000)));
    // f2_shape limits dmax to 4000 km unless its second argument is false. Without the limit this
    // point's dmax is more than the path's 4477 km.
    EXPECT_EQ(f2_shape(mid).dmax_km, 4000.0f);
    EXPECT_GT(f2_shape(mid, false).dmax_km, distance);  // not beyond the unlimited dmax
    // Each end is evaluated for the hop of the lowest-order mode. The transmitter's 27.77 MHz is
    // the lower of the two, so it is the value that the higher orders are scaled from.
    const float at_tx = f2_hop_muf(distance / 2.0f, tx);
    const float at_rx = f2_hop_muf(distance / 2.0f, rx);
    EXPECT_NEAR(at_tx, 27.77f, 0.005f);
    EXPECT_NEAR(at_rx, 32.78f, 0.005f);
    const float want[] = {21.65f, 18.07f, 15.92f, 14.57f};  // 3F2 .. 6F2
    for (int n = 3; n <= 6; ++n) {
        const float d = distance / static_cast<float>(n);
        // A higher order takes the ratio of its own hop to the two-hop one at each end and keeps
        // the smaller. For 3F2 the hop is 4477 / 3 = 1492.3 km, and 21.65 MHz corresponds to a
        // ratio of about 0.78 on 27.77. The false argument leaves dmax unlimited in all four
        // calls, so numerator and denominator rest on the same shape.
        const float ratio = std::fmin(f2_hop_muf(d, tx, false) / f2_hop_muf(distance / 2.0f, tx, false),
                                      f2_hop_muf(d, rx, false) / f2_hop_muf(distance / 2.0f, rx, false));
        EXPECT_NEAR(at_tx * ratio, want[n - 3], 0.005f) << n << "F2";
    }
    // Winter (January, northern mid-path), day, EIRP up to 30 dBW.
    EXPECT_NEAR(at_tx * operational_ratio(1, 20.824f, true), 33.32f, 0.005f);
}

TEST(CircuitEquations, LongPathSydneyBirmingham) {
    EXPECT_NEAR(long_path_distance_factor(2839.7f), 0.8493f, 5e-5f);
    EXPECT_NEAR(long_path_distance_factor(4000.0f), 0.966f, 5e-4f);
    // 2840.2 km is the path's 17041.5 km divided into the 6 equal hops that the circuit below
    // reports.
    const float tx = long_path_basic_muf({3.590f, 3.185f, 0.0f, 1.284f}, 2840.2f);
    const float rx = long_path_basic_muf({4.793f, 3.074f, 0.0f, 1.226f}, 2840.2f);
    EXPECT_NEAR(tx, 11.32f, 0.005f);
    EXPECT_NEAR(rx, 14.58f, 0.005f);

    const Path path({-33.87f, 151.21f}, {52.48f, -1.90f});
    EXPECT_NEAR(path.distance_km(), 17041.5f, 0.5f);
    const Circuit circuit(its_set(), path, 5, index_from_r12(10.0f));
    EXPECT_EQ(circuit.long_path_hops(), 6);
    const CircuitHour hour = circuit.evaluate(12.0f);
    // The long-path method yields one mode here, so basic() can only be that one. ASSERT stops the
    // test before its details are read if the list is different.
    ASSERT_EQ(hour.mode_count, 1);
    EXPECT_TRUE(hour.basic().long_path_method);
    EXPECT_EQ(hour.basic().hops, 6);
    EXPECT_NEAR(hour.basic().hop_km, 2840.2f, 0.1f);
    // The caller supplies the buffer. "6F2 (long)" takes 11 of the 16 bytes with its terminator.
    char name[16];
    EXPECT_STREQ(mode_name(hour.basic(), name), "6F2 (long)");
    // K at noon of the controlling point with the day's lowest equal to noon: 1.2 + W.
    EXPECT_NEAR(long_path_operational_factor(10.0f, 10.0f, 10.0f, 90.0f), 1.2f + 0.1f + 0.6f, 1e-6f);
    // With the three MUFs equal, the ratio terms are 1 and the cube-root term vanishes. What
    // remains depends on the angle: 1.2 + 0.2 + 0.4 = 1.8 at 0 degrees against 1.9 at 90.
    EXPECT_NEAR(long_path_operational_factor(10.0f, 10.0f, 10.0f, 0.0f), 1.2f + 0.2f + 0.4f, 1e-6f);
    // 8 and 27 are chosen so that the cube root of 27 / 8 is exactly 1.5, the 1.5 in the expected
    // sum. The terms are 1.2 + 0.030 + 0.6 + 0.053, about 1.882, which reaches the parts that
    // equal MUFs leave at zero.
    EXPECT_NEAR(long_path_operational_factor(8.0f, 27.0f, 8.0f, 90.0f),
                1.2f + 0.1f * 8.0f / 27.0f + 1.2f * (1.5f - 1.0f) + 0.6f * (8.0f / 27.0f) * (8.0f / 27.0f), 1e-5f);
}

TEST(CircuitEquations, ProbabilityAtTheDecilesAndBeyond) {
    const float bmuf = 20.0f, muf90 = 17.0f, muf10 = 24.0f;
    // The probability is the share of days that support the frequency: 0.9 at the lower decile,
    // 0.5 at the basic MUF and 0.1 at the upper decile.
    EXPECT_NEAR(frequency_probability(muf90, bmuf, muf90, muf10), 0.9f, 1e-6f);
    EXPECT_EQ(frequency_probability(bmuf, bmuf, muf90, muf10), 0.5f);
    EXPECT_NEAR(frequency_probability(muf10, bmuf, muf90, muf10), 0.1f, 1e-6f);
    // Far beyond the deciles the result is clamped, so 1 and 0 are compared exactly.
    EXPECT_EQ(frequency_probability(1.0f, bmuf, muf90, muf10), 1.0f);
    EXPECT_EQ(frequency_probability(60.0f, bmuf, muf90, muf10), 0.0f);
    EXPECT_GT(frequency_probability(18.0f, bmuf, muf90, muf10), frequency_probability(19.0f, bmuf, muf90, muf10));
    // MUFs of zero give no distribution to place a frequency in, and the answer is NaN rather than
    // 0 or 1.
    EXPECT_TRUE(std::isnan(frequency_probability(10.0f, 0.0f, 0.0f, 0.0f)));
    // The deciles must enclose the median. Here muf90 is 21 against a basic MUF of 20, so the
    // order is broken and the result is again NaN.
    EXPECT_TRUE(std::isnan(frequency_probability(10.0f, 20.0f, 21.0f, 24.0f)));
}

TEST(CircuitEquations, OperationalRatioBySeasonHemisphereAndPower) {
    struct Case {
        int month;
        float lat;
        bool day;
        PowerClass power;
        float want;
    };
    // The expected values follow a pattern: 1.20 in winter, 1.15 at the equinoxes and 1.10 in
    // summer, with 0.10 more at night and 0.05 more above 30 dBW. February at night with the
    // higher power is 1.20 + 0.10 + 0.05 = 1.35. That row lies at latitude 0, so the equator
    // itself counts as northern.
    const Case cases[] = {
        {1, 45.0f, true, PowerClass::UpTo30dBW, 1.20f},    {12, 45.0f, false, PowerClass::UpTo30dBW, 1.30f},
        {11, 10.0f, true, PowerClass::Above30dBW, 1.25f},  {2, 0.0f, false, PowerClass::Above30dBW, 1.35f},
        {3, 45.0f, true, PowerClass::UpTo30dBW, 1.15f},    {10, 45.0f, false, PowerClass::UpTo30dBW, 1.25f},
        {4, 45.0f, true, PowerClass::Above30dBW, 1.20f},   {9, 45.0f, false, PowerClass::Above30dBW, 1.30f},
        {6, 45.0f, true, PowerClass::UpTo30dBW, 1.10f},    {8, 45.0f, false, PowerClass::UpTo30dBW, 1.20f},
        {5, 45.0f, true, PowerClass::Above30dBW, 1.15f},   {7, 45.0f, false, PowerClass::Above30dBW, 1.25f},
        // South of the equator the seasons are swapped: January is summer, July winter.
        {1, -30.0f, true, PowerClass::UpTo30dBW, 1.10f},   {7, -30.0f, true, PowerClass::UpTo30dBW, 1.20f},
        {3, -0.5f, false, PowerClass::UpTo30dBW, 1.25f},   {11, -60.0f, false, PowerClass::Above30dBW, 1.25f},
    };
    for (const Case& c : cases) {
        // Exact comparison: the function has to return the same float as the literal, and a ratio
        // summed from rounded parts might miss it by a bit.
        EXPECT_EQ(operational_ratio(c.month, c.lat, c.day, c.power), c.want)
            << "month " << c.month << " lat " << c.lat << (c.day ? " day" : " night");
    }
}

// ---------------------------------------------------------------- circuits on the real maps

TEST(Circuit, DayAndNightByTheSunAtMidPathAcrossMidnightUt) {
    // A north-south path on the 180th meridian: local noon there is 0 UT.
    const Path path({30.0f, 180.0f}, {10.0f, 180.0f});
    const Circuit circuit(its_set(), path, 3, index_from_r12(50.0f));
    // Local time at mid-path is UT + 12, so 23, 0 and 1 UT are 11, 12 and 13 h. The daylight span
    // straddles 0 UT, which catches a sunrise and sunset comparison that does not wrap.
    EXPECT_TRUE(circuit.evaluate(0.0f).day);
    EXPECT_TRUE(circuit.evaluate(23.0f).day);
    EXPECT_TRUE(circuit.evaluate(1.0f).day);
    EXPECT_FALSE(circuit.evaluate(12.0f).day);
    // The decile ratios follow the mid-path local time (noon here), not UT.
    const CircuitHour noon = circuit.evaluate(0.0f);
    // points[0] is the mid-path point, halfway between 30 and 10 degrees north.
    EXPECT_NEAR(noon.points[0].local_time_h, 12.0f, 1e-4f);
    EXPECT_NEAR(noon.points[0].where.lat_deg, 20.0f, 1e-3f);
    // Rop: March (equinox), day and night, for an F2 basic mode.
    if (noon.basic().layer == Layer::F2) {
        // The ratio is checked only when F2 is the basic mode. The default power class by day
        // gives the equinox value of 1.15; the night hour below adds 0.10.
        EXPECT_EQ(noon.rop, 1.15f);
    }
    const CircuitHour night = circuit.evaluate(12.0f);
    if (night.basic().layer == Layer::F2) {
        EXPECT_EQ(night.rop, 1.25f);
    }
}

TEST(Circuit, ModesAndControlPointsByDistance) {
    struct Case {
        const char* name;
        GeoPoint a, b;
        bool e_modes;
        bool long_method;
    };
    // The last two rows join the same ends. Taking the long arc alone moves the path from about
    // 5600 km to more than 34000 km, and so to the long-path method.
    const Case cases[] = {
        {"1500 km", {50.0f, 0.0f}, {50.0f, 21.0f}, true, false},
        {"3000 km (E at T+1000, R-1000)", {40.0f, 0.0f}, {40.0f, 35.0f}, true, false},
        {"6000 km", {51.5f, -0.1f}, {40.7f, -74.0f}, false, false},
        {"long path beyond 9000 km", {51.5f, -0.1f}, {40.7f, -74.0f}, false, true},
    };
    for (const Case& c : cases) {
        // long_method does double duty: it picks the long arc here and is the expected method flag
        // further down.
        const Path path(c.a, c.b, c.long_method);
        const Circuit circuit(its_set(), path, 6, index_from_r12(80.0f));
        const CircuitHour hour = circuit.evaluate(15.0f);
        bool has_e = false;
        for (int i = 0; i < hour.mode_count; ++i) has_e = has_e || hour.modes[i].layer == Layer::E;
        EXPECT_EQ(has_e, c.e_modes) << c.name;
        EXPECT_EQ(hour.basic().long_path_method, c.long_method) << c.name;
        // Between 2000 and 4000 km the E modes have control points of their own, listed after the
        // mid-path one. For the second row, about 2960 km, the first of them lies at a fraction of
        // about 0.338.
        if (path.distance_km() > 2000.0f && path.distance_km() <= 4000.0f) {
            EXPECT_EQ(hour.points[1].role, ControlRole::TxPlus1000) << c.name;
            EXPECT_NEAR(hour.points[1].fraction, 1000.0f / path.distance_km(), 1e-6f) << c.name;
        }
        if (!c.long_method) {
            // F2 modes n0 .. 6, the lowest with its hop within the longest hop at hr.
            int f2 = 0;
            while (hour.modes[f2].layer == Layer::E) ++f2;
            // The loop above relies on E modes being listed before the F2 ones, so f2 is now the
            // index of the lowest-order F2 mode. The last mode in the list must have six hops.
            EXPECT_EQ(hour.modes[hour.mode_count - 1].hops, 6) << c.name;
            // The factor leaves room for float rounding when the hop lies right at the limit.
            EXPECT_LE(hour.modes[f2].hop_km, max_hop_km(hour.reflection_height_km) * 1.000001f) << c.name;
            // More hops over the same distance are shorter and steeper, so the MUF must fall
            // strictly from one order to the next.
            for (int i = f2 + 1; i < hour.mode_count; ++i) EXPECT_LT(hour.modes[i].muf, hour.modes[i - 1].muf) << c.name;
        }
    }
}

// Every control point's foF2, M(3000)F2, foE and fH are the month's maps' own
// at its place and hour, bit for bit (the circuit shares the sun and the
// place steps between them), over the pole (foE's latitude limit at
// mid-path) and on a seeded sweep.
TEST(Circuit, ControlPointValuesAreTheMapsOwn) {
    // The fixed seed repeats the same engine sequence in each run. Every draw moves the engine on,
    // so adding or reordering one changes all the cases after it.
    std::mt19937 rng(20261226);
    std::uniform_real_distribution<float> lat(-85.0f, 85.0f);
    std::uniform_real_distribution<float> lon(-180.0f, 180.0f);
    for (int n = 0; n < 40; ++n) {
        // The first round uses fixed ends that meet over the pole and draws no coordinates; the
        // later rounds are random.
        const bool over_pole = n == 0;
        // The braces matter: they evaluate lat(rng) before lon(rng), an order that ordinary
        // function arguments would not guarantee.
        const GeoPoint a = over_pole ? GeoPoint{80.0f, 0.0f} : GeoPoint{lat(rng), lon(rng)};
        const GeoPoint b = over_pole ? GeoPoint{80.0f, 180.0f} : GeoPoint{lat(rng), lon(rng)};
        const int month = static_cast<int>(rng() % 12) + 1;
        // The flux covers 70 to 219 in whole steps.
        const CircuitMonth maps(its_set(), month, index_from_flux(70.0f + static_cast<float>(rng() % 150)));
        const Circuit circuit(maps, Path(a, b, (rng() % 4) == 0));
        for (const float ut : {0.0f, 5.5f, 11.0f, 17.25f, 23.0f}) {
            const CircuitHour hour = circuit.evaluate(ut);
            for (int i = 0; i < hour.point_count; ++i) {
                const ControlPoint& p = hour.points[i];
                const float plat = p.where.lat_deg;
                const float plon = p.where.lon_deg;
                const std::string at = "path " + std::to_string(n) + " point " + std::to_string(i) + " UT " +
                                       std::to_string(ut);
                // The maps are called one at a time at the place the circuit reported, which gives
                // a reference that shares no steps between them.
                EXPECT_EQ(bits(p.values.fof2), bits(maps.fof2.evaluate(ut, plat, plon).median)) << at;
                EXPECT_EQ(bits(p.values.m3000), bits(maps.m3000.evaluate(ut, plat, plon).median)) << at;
                EXPECT_EQ(bits(p.values.foe), bits(maps.foe.evaluate(ut, plat, plon).median)) << at;
                // The height is passed explicitly because the circuit's fH must match the field at
                // the maps' own height, not at the default of the function.
                EXPECT_EQ(bits(p.values.fh), bits(gyrofrequency_mhz(plat, plon, MAP_FIELD_HEIGHT_KM))) << at;
            }
            if (over_pole) {
                // fabs allows for either pole: if the draw takes the long arc, the mid-point lies
                // at the south pole.
                EXPECT_GT(std::fabs(hour.points[0].where.lat_deg), 89.95f);
            }
        }
    }
}

// Invariants over a seeded sweep of paths, months, indices and hours.
TEST(Circuit, InvariantsOverASeededSweep) {
    std::mt19937 rng(20261225);
    std::uniform_real_distribution<float> lat(-80.0f, 80.0f);
    std::uniform_real_distribution<float> lon(-180.0f, 180.0f);
    std::uniform_real_distribution<float> r12(0.0f, 200.0f);
    int checked = 0;
    while (checked < 150) {
        const GeoPoint a{lat(rng), lon(rng)};
        const GeoPoint b{lat(rng), lon(rng)};
        const bool long_path = (rng() % 5) == 0;
        const int month = static_cast<int>(rng() % 12) + 1;
        // Half the circuits on average take their index from R12, 0 to 200, and the others from a
        // flux of 70 to 270, so both conversions are exercised.
        const SolarIndex index = (rng() & 1) ? index_from_r12(r12(rng)) : index_from_flux(70.0f + r12(rng));
        const Path path(a, b, long_path);
        const Circuit circuit(its_set(), path, month, index);
        // The ends are swapped but the long_path flag is kept, so the reverse runs along the same
        // arc.
        const Circuit reversed(its_set(), Path(b, a, long_path), month, index);
        CircuitHour day[24];
        circuit.evaluate_day(day);
        const std::string where = "path " + std::to_string(a.lat_deg) + "," + std::to_string(a.lon_deg) + " - " +
                                  std::to_string(b.lat_deg) + "," + std::to_string(b.lon_deg) +
                                  (long_path ? " long" : "") + " month " + std::to_string(month);
        for (int h = 0; h < 24; ++h) {
            const CircuitHour& hour = day[h];
            const std::string at = where + " UT " + std::to_string(h);
            // A NaN in any of these fields fails as well, since a comparison with NaN is false.
            EXPECT_LE(hour.muf90, hour.bmuf) << at;
            EXPECT_LE(hour.bmuf, hour.muf10) << at;
            EXPECT_LE(hour.fot, hour.opmuf) << at;
            EXPECT_LE(hour.opmuf, hour.hpf) << at;
            // Not below foF2 at the F2 control points (the lower of two where there are two).
            float fof2 = hour.points[0].values.fof2;
            // When the last point is the receiver's half-hop one, it and the one before it form
            // the pair that decides the F2 MUF, and the lower foF2 is the floor. Otherwise the
            // floor comes from the mid-path point.
            if (hour.point_count >= 3 && hour.points[hour.point_count - 1].role == ControlRole::RxMinusHalfHop) {
                fof2 = std::fmin(hour.points[hour.point_count - 2].values.fof2,
                                 hour.points[hour.point_count - 1].values.fof2);
            }
            EXPECT_GE(hour.bmuf, fof2) << at;
            // A whole day equals 24 separate evaluations, bit for bit.
            const CircuitHour single = circuit.evaluate(static_cast<float>(h));
            // evaluate_day may share work between the hours, but the result must not depend on
            // that; a last-bit difference counts as a failure.
            EXPECT_EQ(bits(single.bmuf), bits(hour.bmuf)) << at;
            EXPECT_EQ(bits(single.opmuf), bits(hour.opmuf)) << at;
            EXPECT_EQ(bits(single.hpf), bits(hour.hpf)) << at;
            // The reverse is compared at 0, 6, 12 and 18 UT. Equal bits require that no step
            // prefers one end over the other.
            if (h % 6 == 0) {
                const CircuitHour back = reversed.evaluate(static_cast<float>(h));
                EXPECT_EQ(bits(back.bmuf), bits(hour.bmuf)) << at << " reversed";
                EXPECT_EQ(bits(back.opmuf), bits(hour.opmuf)) << at << " reversed";
            }
        }
        ++checked;
    }
}

// ---------------------------------------------------------------- errors

TEST(CircuitErrors, BadPathsAndAMissingMonthFile) {
    struct Case {
        GeoPoint a, b;
        const char* condition;
    };
    // The fourth row's ends are only about 7 m apart, below the 1 km minimum. The last row is an
    // exact antipode, 40, 10 against -40, -170, where infinitely many great circles would do.
    const Case cases[] = {
        {{91.0f, 0.0f}, {10.0f, 10.0f}, "the transmitter's latitude 91 is outside -90..90 degrees"},
        {{10.0f, 0.0f}, {-90.5f, 10.0f}, "the receiver's latitude -90.5 is outside -90..90 degrees"},
        {{10.0f, NAN}, {10.0f, 10.0f}, "the transmitter's longitude nan is not a finite number"},
        {{51.5f, -0.1f}, {51.5f, -0.1001f}, "closer than 1 km: a path has no bearing"},
        {{40.0f, 10.0f}, {-40.0f, -170.0f}, "within 1 km of antipodal: no single great circle joins them"},
    };
    for (const Case& c : cases) {
        try {
            Path path(c.a, c.b);
            ADD_FAILURE() << "no error for " << c.condition;
        } catch (const Error& error) {
            // The parts of the error are checked one by one. Kind and operation must match
            // exactly, while the condition need only contain the expected text.
            EXPECT_EQ(error.kind(), ErrorKind::Argument);
            EXPECT_EQ(error.operation(), "making a path");
            EXPECT_NE(error.condition().find(c.condition), std::string::npos) << error.condition();
        }
    }
    const test_support::TempDir empty;
    // Stands outside the try block: a set on an empty directory must construct without error, and
    // the missing file is reported only when the circuit asks for its month.
    const CoefficientSet set(empty.path(), 1);
    try {
        Circuit circuit(set, Path({51.5f, -0.1f}, {40.7f, -74.0f}), 3, index_from_r12(100.0f));
        ADD_FAILURE() << "no error for a missing month file";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::FileMissing);
        // Month 3 has to lead to the March file, and the error has to name it, so the user can see
        // which file is absent.
        EXPECT_NE(error.file().find("DISKBMAR.KVD"), std::string::npos) << error.what();
    }
}

}  // namespace
