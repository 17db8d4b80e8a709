// foF1 = fs (cos chi)^n, with its zenith-angle limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "model/fof1.h"
#include "model/geomagnetic.h"
#include "model/solar.h"
#include "tests/model/model_test_support.h"

namespace {

// The tests reach compute_fof1 in two ways: this helper derives the zenith angle from a date and
// time through compute_solar_geometry, while fof1_on sets it directly so that limits can be hit
// exactly. Both pass the sunspot number through the shared run_state, which must be written before
// the call and keeps its value afterwards. A result of 0 means no layer.
float fof1_at(float lat_deg, float long_deg, int32_t month, float ut, float r12) {
    run_state.month = month;
    run_state.ut = ut;
    run_state.sunspot_number = r12;
    const float lat = lat_deg * DEG;
    const float lon = long_deg * DEG;
    float zenith = 0.0f, noon_zenith = 0.0f, declination = 0.0f, eot = 0.0f;
    compute_solar_geometry(lat, lon, run_state.ut, zenith, noon_zenith, declination, eot);
    float fof1 = -1.0f;
    compute_fof1(lat, lon, zenith, fof1);
    return fof1;
}

// foF1 on a given zenith angle (radians) at a place given in radians.
float fof1_on(float lat_rad, float long_rad, float zenith_rad, float r12) {
    run_state.sunspot_number = r12;
    // Starting from -1 keeps an output that was not written from passing as 0, the value for no
    // layer. Month and time in run_state stay as an earlier test left them.
    float fof1 = -1.0f;
    compute_fof1(lat_rad, long_rad, zenith_rad, fof1);
    return fof1;
}

TEST(Fof1, KnownPlacesAndTimes) {
    // The last two numbers are the expected frequency and its tolerance. A tolerance of 0 demands
    // exactly 0 where there is no layer.
    const FrequencyCase cases[] = {
        {"equator, March noon, R12 0", 0.0f, 0.0f, 3, 12.0f, 0.0f, 4.37f, 0.005f},
        {"equator, March noon, R12 100", 0.0f, 0.0f, 3, 12.0f, 100.0f, 5.39f, 0.005f},
        {"50N, June noon, R12 100", 50.0f, 0.0f, 6, 12.0f, 100.0f, 5.16f, 0.005f},
        {"50N, December noon: beyond the limit", 50.0f, 0.0f, 12, 12.0f, 100.0f, 0.0f, 0.0f},
        {"equator, March midnight", 0.0f, 0.0f, 3, 0.0f, 100.0f, 0.0f, 0.0f},
    };
    for (const FrequencyCase& c : cases) {
        const float got = fof1_at(c.lat_deg, c.long_deg, c.month, c.ut, c.r12);
        EXPECT_NEAR(got, c.want_mhz, c.tol_mhz) << c.what;
    }
}

TEST(Fof1, DeepNightGivesNothingBelowTheLimitingSunspotNumber) {
    const float pole_lat = DIPOLE_POLE_LAT_DEG * DEG;
    const float pole_long = DIPOLE_POLE_LONG_DEG * DEG;
    const struct {
        float lat_rad, long_rad;
    } places[] = {{0.0f, 0.0f}, {50.0f * DEG, 0.0f}, {pole_lat, pole_long}, {-70.0f * DEG, 120.0f * DEG}};
    for (const auto& p : places) {
        // The last two values exceed 272, above which the limit at the dipole pole passes 90
        // degrees, so there the zero cannot be put down to a limit above the horizon.
        for (float r12 : {0.0f, 100.0f, 272.0f, 500.0f, 639.0f}) {
            EXPECT_EQ(fof1_on(p.lat_rad, p.long_rad, ZENITH_ANGLE_LIMIT, r12), 0.0f)
                << "at " << p.lat_rad << ", " << p.long_rad << " R12 " << r12;
        }
    }
}

TEST(Fof1, AtTheGeomagneticPoleWithHighActivity) {
    // g = 90, R12 = 150: chi_m about 86.1 deg, fs about 4.77, n = 0.117.
    const float lat = DIPOLE_POLE_LAT_DEG * DEG;
    const float lon = DIPOLE_POLE_LONG_DEG * DEG;
    const float r12 = 150.0f;
    // The cosine of 0 is 1, and 1 to any power is 1, so the exponent drops out and fs is seen
    // alone.
    EXPECT_NEAR(fof1_on(lat, lon, 0.0f, r12), 4.77f, 0.005f) << "overhead sun gives fs";
    const float at_60 = fof1_on(lat, lon, 60.0f * DEG, r12);
    // 0.5 to the power 0.117 is about 0.922, which gives about 4.40 MHz.
    EXPECT_NEAR(at_60, 4.77f * std::pow(0.5f, 0.117f), 0.005f) << "fs (cos 60)^n";
    // The two angles bracket the limit of about 86.1. The layer ends in a step: at 86 degrees the
    // formula still gives about 3.5 MHz.
    EXPECT_GT(fof1_on(lat, lon, 86.0f * DEG, r12), 0.0f) << "just inside the limit";
    EXPECT_EQ(fof1_on(lat, lon, 86.2f * DEG, r12), 0.0f) << "just beyond the limit";
}

TEST(Fof1, ZenithAngleEqualToTheLimitStillHasALayer) {
    // At the dipole pole g comes out as exactly 90; with R12 = 0 the limit
    // is 0.348 * 90 + 50 degrees, converted as the routine converts it.
    const float lat = DIPOLE_POLE_LAT_DEG * DEG;
    const float lon = DIPOLE_POLE_LONG_DEG * DEG;
    float g = 0.0f;
    compute_geomagnetic_latitude(lat, lon, g);
    // Another g would move the limit and make both checks below meaningless, so the test stops
    // here.
    ASSERT_EQ(g, 90.0f) << "fixture needs g exactly 90";
    // The limit is 81.32 degrees, about 1.419 rad. It has to be the same float as the routine's
    // own, because the second check lies just one float above it.
    const float limit_rad = (0.348f * 90.0f + 50.0f) * DEG;
    EXPECT_GT(fof1_on(lat, lon, limit_rad, 0.0f), 0.0f) << "at the limit";
    EXPECT_EQ(fof1_on(lat, lon, std::nextafter(limit_rad, 2.0f), 0.0f), 0.0f) << "just beyond";
}

TEST(Fof1, NoLayerBelowTheHorizonWhereTheLimitPassesNinetyDegrees) {
    // Near the geomagnetic pole with R12 above 272 the limit exceeds 90 deg;
    // a zenith angle between 90 deg and the limit has a negative cosine.
    const float lat = DIPOLE_POLE_LAT_DEG * DEG;
    const float lon = DIPOLE_POLE_LONG_DEG * DEG;
    // A straight line through the limits quoted in these tests, 81.32 at R12 = 0 and 90 at 272,
    // puts the limit near 100.5 for 600. All four angles therefore lie within it, and the zero
    // must come from the horizon; a negative cosine to a fractional power would give NaN.
    for (float zenith_deg : {90.0f, 91.0f, 95.0f, 99.0f}) {
        const float got = fof1_on(lat, lon, zenith_deg * DEG, 600.0f);
        EXPECT_EQ(got, 0.0f) << "zenith " << zenith_deg;
    }
    EXPECT_GT(fof1_on(lat, lon, 89.0f * DEG, 600.0f), 0.0f) << "still above the horizon";
}

TEST(Fof1, ScaleIsLinearInSunspotNumberBeyondOneHundred) {
    // With the sun overhead foF1 is fs itself.
    for (float lat_deg : {0.0f, 30.0f, -45.0f, 60.0f}) {
        const float lat = lat_deg * DEG;
        const float lon = 20.0f * DEG;
        const float fs0 = fof1_on(lat, lon, 0.0f, 0.0f);
        const float fs100 = fof1_on(lat, lon, 0.0f, 100.0f);
        const float fs200 = fof1_on(lat, lon, 0.0f, 200.0f);
        const float fs50 = fof1_on(lat, lon, 0.0f, 50.0f);
        // A straight line through R12 0 and 100 is extended to 200. With 4.37 and 5.39 MHz it
        // gives 6.41, whereas a scale held constant above 100 would stay at 5.39 and fail.
        EXPECT_NEAR(fs200, 2.0f * fs100 - fs0, 4e-6f) << "latitude " << lat_deg;
        EXPECT_NEAR(fs50, 0.5f * (fs0 + fs100), 4e-6f) << "latitude " << lat_deg;
    }
}

}  // namespace
