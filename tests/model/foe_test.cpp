// foE by the Muggleton method, through the solar geometry as the report
// programs call it, and directly on chosen angles for the branch rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "model/foe.h"
#include "model/solar.h"
#include "tests/model/model_test_support.h"

namespace {

// As the report programs do: solar geometry first (declination into the
// shared record), then foE on the same place.
float foe_at(float lat_deg, float long_deg, int32_t month, float ut, float r12) {
    run_state.month = month;
    run_state.ut = ut;
    solar_state.flux = flux_from_r12(r12);
    float lat = lat_deg * DEG;
    const float lon = long_deg * DEG;
    float zenith = 0.0f, noon_zenith = 0.0f, eot = 0.0f;
    compute_solar_geometry(lat, lon, run_state.ut, zenith, noon_zenith, solar_state.declination, eot);
    float foe = -1.0f;
    compute_foe(lat, lon, zenith, noon_zenith, foe, eot);
    return foe;
}

TEST(Foe, KnownPlacesAndTimes) {
    const FrequencyCase cases[] = {
        {"equator, March noon, day", 0.0f, 0.0f, 3, 12.0f, 0.0f, 3.41f, 0.005f},
        {"equator, March 18 UT, corrected day angle", 0.0f, 0.0f, 3, 18.0f, 0.0f, 1.52f, 0.005f},
        // D0 = 0.072^1.31 = 0.03185 kept unrounded gives 0.6235; rounding D0
        // to 0.0319 first would give 0.624.
        {"equator, March midnight, night", 0.0f, 0.0f, 3, 0.0f, 0.0f, 0.6235f, 0.00005f},
        {"50N, June noon, R12 100", 50.0f, 0.0f, 6, 12.0f, 100.0f, 3.66f, 0.005f},
        {"50N, June midnight, R12 100", 50.0f, 0.0f, 6, 0.0f, 100.0f, 0.742f, 0.0005f},
        {"80N, December noon: polar night", 80.0f, 0.0f, 12, 12.0f, 100.0f, 0.702f, 0.0005f},
        {"north pole, June noon: latitude limited", 90.0f, 0.0f, 6, 12.0f, 100.0f, 2.63f, 0.005f},
    };
    for (const FrequencyCase& c : cases) {
        const float got = foe_at(c.lat_deg, c.long_deg, c.month, c.ut, c.r12);
        EXPECT_NEAR(got, c.want_mhz, c.tol_mhz) << c.what;
    }
}

TEST(Foe, PolarNightValueDoesNotDependOnLocalTime) {
    const float at_noon = foe_at(80.0f, 0.0f, 12, 12.0f, 100.0f);
    for (float ut : {0.0f, 6.0f, 18.0f, 23.0f}) {
        EXPECT_NEAR(foe_at(80.0f, 0.0f, 12, ut, 100.0f), at_noon, 1e-5f) << "UT " << ut;
    }
}

struct LatitudeLimitCase {
    float lat_in;
    float want_lat_out;
};

TEST(Foe, LatitudeIsLimitedInTheCallersVariable) {
    const float pi_half = model_constants.HALF_PI;
    const LatitudeLimitCase cases[] = {
        {pi_half, 1.57f},
        {-pi_half, -1.57f},
        {2.0f, 1.57f},
        {-3.0f, -1.57f},
        {std::nextafter(1.57f, 2.0f), 1.57f},
        {1.57f, 1.57f},
        {-1.57f, -1.57f},
        {1.5f, 1.5f},
        {-0.3f, -0.3f},
    };
    run_state.ut = 12.0f;
    solar_state.flux = 145.0f;
    solar_state.declination = 23.3f * DEG;
    for (const LatitudeLimitCase& c : cases) {
        float lat = c.lat_in;
        const float lon = 0.0f, zenith = 1.1f, noon_zenith = 1.1f, eot = 0.0f;
        float foe = -1.0f;
        compute_foe(lat, lon, zenith, noon_zenith, foe, eot);
        EXPECT_EQ(lat, c.want_lat_out) << "latitude in " << c.lat_in;
        EXPECT_TRUE(std::isfinite(foe)) << "latitude in " << c.lat_in;

        // The value is that of the limited latitude.
        float limited = c.want_lat_out;
        float foe_limited = -1.0f;
        compute_foe(limited, lon, zenith, noon_zenith, foe_limited, eot);
        EXPECT_EQ(foe, foe_limited) << "latitude in " << c.lat_in;
    }
}

// Branch rules stated on exact degree values: each boundary value must give
// (nearly) the same foE as its neighbour on the side it belongs to, and a
// clearly different one from its neighbour on the other side.
enum class Varied { ZenithAngle, NoonZenithAngle, Latitude };

struct BoundaryCase {
    const char* rule;
    Varied varied;
    float boundary_deg;
    bool belongs_outward;  // with the larger magnitude
    float min_jump;        // relative foE difference across the boundary
};

// A place at 20 N on an equinox day (sunset at 18 h local time), one hour
// after sunset; by default the sun is 30 deg from the zenith.
float foe_with(Varied varied, float value_rad) {
    run_state.ut = 19.0f;
    solar_state.flux = 63.75f;
    solar_state.declination = 0.0f;
    float lat = 20.0f * DEG;
    float zenith = 30.0f * DEG;
    float noon_zenith = 30.0f * DEG;
    if (varied == Varied::ZenithAngle) zenith = value_rad;
    if (varied == Varied::Latitude) lat = value_rad;
    if (varied == Varied::NoonZenithAngle) {
        // Deep night, where the decay since sunset is the larger night term.
        zenith = ZENITH_ANGLE_LIMIT;
        noon_zenith = value_rad;
    }
    const float lon = 0.0f, eot = 0.0f;
    float foe = -1.0f;
    compute_foe(lat, lon, zenith, noon_zenith, foe, eot);
    return foe;
}

TEST(Foe, BoundaryValuesTakeTheirStatedBranch) {
    const BoundaryCase cases[] = {
        {"zenith angle exactly 90 is night", Varied::ZenithAngle, 90.0f, true, 1e-3f},
        {"zenith angle exactly 73 takes no correction", Varied::ZenithAngle, 73.0f, false, 5e-4f},
        {"noon zenith angle exactly 90 is not polar night", Varied::NoonZenithAngle, 90.0f, false, 0.1f},
        {"latitude exactly 32 takes the second set", Varied::Latitude, 32.0f, true, 3e-4f},
        {"latitude exactly -32 takes the second set", Varied::Latitude, -32.0f, true, 3e-4f},
        {"latitude exactly 12 takes P = 1.31", Varied::Latitude, 12.0f, false, 2e-3f},
        {"latitude exactly -12 takes P = 1.31", Varied::Latitude, -12.0f, false, 2e-3f},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.rule);
        const float at = radians_with_exact_degrees(c.boundary_deg);
        const float same_side = c.belongs_outward ? next_outward(at) : next_inward(at);
        const float other_side = c.belongs_outward ? next_inward(at) : next_outward(at);
        const float foe_at_boundary = foe_with(c.varied, at);
        const float foe_same = foe_with(c.varied, same_side);
        const float foe_other = foe_with(c.varied, other_side);
        EXPECT_LT(relative_difference(foe_at_boundary, foe_same), 1e-5f)
            << "boundary " << foe_at_boundary << ", same side " << foe_same;
        EXPECT_GT(relative_difference(foe_at_boundary, foe_other), c.min_jump)
            << "boundary " << foe_at_boundary << ", other side " << foe_other;
    }
}

struct SunsetCase {
    float equation_of_time_deg;
    float want_mhz;
};

TEST(Foe, DecaySinceSunsetCountsFromTheApparentSunset) {
    // Equator, declination 0: the sunset hour angle is 90 deg and sunset is
    // at 12 + (90 - E)/15 h local mean time. At 19 h, FLUX 66 (A = 1), sun
    // overhead at noon (B = 1), C = 139, deep night: the decay since sunset
    // exp(-1.4 H) 0.072^1.31 is the larger night term. Worked by hand in
    // double precision.
    const SunsetCase cases[] = {
        {-3.5f, 1.10916f},  // sunset 18.2333 h, H = 0.7667 h
        {3.5f, 0.94202f},   // sunset 17.7667 h, H = 1.2333 h
    };
    run_state.ut = 19.0f;
    solar_state.flux = 66.0f;
    solar_state.declination = 0.0f;
    for (const SunsetCase& c : cases) {
        float lat = 0.0f;
        const float lon = 0.0f, zenith = ZENITH_ANGLE_LIMIT, noon_zenith = 0.0f;
        float foe = -1.0f;
        compute_foe(lat, lon, zenith, noon_zenith, foe, c.equation_of_time_deg);
        EXPECT_NEAR(foe, c.want_mhz, 1e-4f) << "equation of time " << c.equation_of_time_deg;
    }
}

// Night floor 0.004 (1 + 0.021 FLUX)^2 of foE^4.
float night_floor_foe(float flux) {
    const float root = 1.0f + 0.021f * flux;
    return std::sqrt(std::sqrt(0.004f * root * root));
}

struct FloorCase {
    const char* what;
    float flux;
    float zenith_deg;
    float noon_zenith_deg;
    float want_mhz;  // negative: not the floor, only finite and positive
};

TEST(Foe, NightFloorOnlyAtNight) {
    const FloorCase cases[] = {
        // A negative activity factor: nothing by day, the floor at night.
        {"negative flux by day", -100.0f, 40.0f, 40.0f, 0.0f},
        {"negative flux at night", -100.0f, 100.0f, 40.0f, night_floor_foe(-100.0f)},
        {"negative flux in polar night", -100.0f, 101.0f, 95.0f, night_floor_foe(-100.0f)},
        // A very high flux: the floor (quadratic in FLUX) beats the polar
        // night value (linear in FLUX).
        {"very high flux in polar night", 1000.0f, 101.0f, 101.0f, night_floor_foe(1000.0f)},
        {"very high flux by day", 1000.0f, 80.0f, 80.0f, -1.0f},
    };
    run_state.ut = 0.0f;
    solar_state.declination = -23.3f * DEG;
    for (const FloorCase& c : cases) {
        solar_state.flux = c.flux;
        float lat = 80.0f * DEG;
        const float lon = 0.0f, zenith = c.zenith_deg * DEG, noon_zenith = c.noon_zenith_deg * DEG, eot = 0.0f;
        float foe = -1.0f;
        compute_foe(lat, lon, zenith, noon_zenith, foe, eot);
        if (c.want_mhz >= 0.0f) {
            EXPECT_NEAR(foe, c.want_mhz, 1e-5f) << c.what;
        } else {
            EXPECT_TRUE(std::isfinite(foe)) << c.what;
            EXPECT_GT(foe, night_floor_foe(c.flux) * 1.5f) << c.what << ": a day value well above the night floor";
        }
    }
}

TEST(Foe, HoursSinceSunsetStayWithinTheDayForFarWesternLongitudes) {
    // -300 degrees is 60 degrees east: at UT 1 the local time reads -19 h,
    // so the hours since sunset come out negative unless brought into the
    // day; the value must be that of 60 E (about 5 h local, before sunrise).
    for (int32_t month : {3, 6, 12}) {
        for (float ut : {0.5f, 1.0f, 2.0f}) {
            const float west = foe_at(0.0f, -300.0f, month, ut, 50.0f);
            const float east = foe_at(0.0f, 60.0f, month, ut, 50.0f);
            EXPECT_LT(relative_difference(west, east), 1e-4f)
                << "month " << month << " UT " << ut << ": want " << east << ", got " << west;
        }
    }
    // Western longitudes in the usual range, given negative, agree with their
    // eastern equivalents; -170 at 0 UT reads a local time of -11.3 h, which
    // leaves the plain remainder of the hours since sunset negative.
    struct Case {
        float lat_deg, west_deg, ut;
    };
    for (const Case& c : {Case{10.0f, -90.0f, 2.0f}, Case{0.0f, -170.0f, 0.0f}, Case{20.0f, -150.0f, 1.0f},
                          Case{-30.0f, -120.0f, 4.0f}}) {
        const float west = foe_at(c.lat_deg, c.west_deg, 3, c.ut, 80.0f);
        const float east = foe_at(c.lat_deg, c.west_deg + 360.0f, 3, c.ut, 80.0f);
        EXPECT_LT(relative_difference(west, east), 1e-4f)
            << c.west_deg << " at UT " << c.ut << ": want " << east << ", got " << west;
    }
}

TEST(Foe, SunsetStaysDefinedWhereTheSunNeverSets) {
    // 80 N in June: -tan(phi) tan(delta) is far below -1 and is limited; a
    // night-time zenith angle there (not met by the real geometry, but a
    // valid input) must still give a number.
    run_state.ut = 0.0f;
    solar_state.flux = 145.0f;
    solar_state.declination = 23.3f * DEG;
    float lat = 80.0f * DEG;
    const float lon = 0.0f, zenith = ZENITH_ANGLE_LIMIT, noon_zenith = 56.7f * DEG, eot = -0.05f;
    float foe = -1.0f;
    compute_foe(lat, lon, zenith, noon_zenith, foe, eot);
    EXPECT_TRUE(std::isfinite(foe));
    EXPECT_GE(foe, night_floor_foe(solar_state.flux) - 1e-6f);
}

TEST(Foe, FiniteAndPositiveOverTheGlobe) {
    for (int32_t month = 1; month <= 12; month += 1) {
        for (float ut = 0.0f; ut < 24.0f; ut += 4.0f) {
            for (float lat_deg = -90.0f; lat_deg <= 90.0f; lat_deg += 10.0f) {
                for (float long_deg = -180.0f; long_deg <= 180.0f; long_deg += 60.0f) {
                    const float foe = foe_at(lat_deg, long_deg, month, ut, 120.0f);
                    ASSERT_TRUE(std::isfinite(foe)) << month << " " << ut << " " << lat_deg << " " << long_deg;
                    ASSERT_GT(foe, 0.0f);
                    ASSERT_LT(foe, 5.0f);
                }
            }
        }
    }
}

}  // namespace
