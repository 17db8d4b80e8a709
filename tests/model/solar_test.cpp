// Solar geometry from the monthly table, and the R12 / FLUX conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "model/solar.h"
#include "tests/model/model_test_support.h"

namespace {

// Checks compute_solar_geometry, the table behind it and the two conversions between R12 and flux
// against hand-worked values. The geometry tests go through one helper, which puts the month into
// the shared run_state, calls the function and gathers its four output arguments into this struct.
// Angles travel in radians except the equation of time, which stays in degrees as the table holds
// it. Expected values come from the table columns, from spherical geometry worked by hand, or from
// comparing two calls that must agree.
struct Geometry {
    float zenith_rad;
    float noon_zenith_rad;
    float declination_rad;
    float equation_of_time_deg;
};

// The month reaches compute_solar_geometry through the global run_state, not as an argument, so it
// must be set before the call. It is not restored afterwards; each test therefore has to set its
// own month, which going through this helper guarantees.
Geometry geometry_at(int32_t month, float ut, float lat_rad, float long_rad) {
    run_state.month = month;
    Geometry out{};
    compute_solar_geometry(lat_rad, long_rad, ut, out.zenith_rad, out.noon_zenith_rad, out.declination_rad,
                           out.equation_of_time_deg);
    return out;
}

// Column checks of the monthly table in units of 0.0001 degree, summed by
// hand from the published table: plain sum and sum weighted by month.
TEST(SolarTable, ColumnsMatchTheirHandSums) {
    const int64_t want_sum[SOLAR_TABLE_COLUMNS] = {-1024, -1001, 42020, 42510};
    // The plain sum cannot notice two months' rows being exchanged; the weighted sum can, because
    // each value is multiplied by its month number before adding.
    const int64_t want_weighted[SOLAR_TABLE_COLUMNS] = {720966, 717031, -513530, -604430};
    for (int32_t column = 0; column < SOLAR_TABLE_COLUMNS; ++column) {
        int64_t sum = 0;
        int64_t weighted = 0;
        for (int32_t month = 1; month <= 12; ++month) {
            // A float such as 21.283 is not exact in binary. Scaling in double and rounding to the
            // nearest whole unit removes that error, so the sums can be compared as integers with
            // no tolerance.
            const int64_t v = std::llround(static_cast<double>(SOLAR_MONTH_TABLE[month - 1][column]) * 1e4);
            sum += v;
            weighted += month * v;
        }
        EXPECT_EQ(sum, want_sum[column]) << "column " << column + 1;
        EXPECT_EQ(weighted, want_weighted[column]) << "column " << column + 1;
    }
}

// Each expected angle carries its own tolerance: tight where the time is 0 or 24 UT and a table
// column applies directly, wider at 12 UT, where the expected values are rounded decimals.
struct GeometryCase {
    const char* what;
    int32_t month;
    float ut;
    float lat_deg;
    float long_deg;
    float zenith_deg, zenith_tol_deg;
    float noon_deg, noon_tol_deg;
    float declination_deg, declination_tol_deg;
    float eot_deg, eot_tol_deg;
};

TEST(SolarGeometry, KnownPlacesAndTimes) {
    // RAD turns radians into degrees and DEG turns degrees into radians, both by multiplication.
    const float limit_deg = ZENITH_ANGLE_LIMIT * RAD;
    // The noon angle is the distance between latitude and declination: 50 - 23.3 = 26.7 in June,
    // 70 + 23.25 = 93.25 in December, where the sun stays below the horizon even at noon. At the
    // nadir point, longitude 2.234 cancels the equation of time -2.234, and latitude 2 is opposite
    // declination -2, so the true angle is 180 degrees and the limit replaces it.
    const GeometryCase cases[] = {
        {"January midnight at 0,0: night, limited", 1, 0.0f, 0.0f, 0.0f, limit_deg, 1e-4f, 21.283f, 1e-4f, -21.283f,
         1e-4f, -2.317f, 1e-6f},
        {"June noon at 50N", 6, 12.0f, 50.0f, 0.0f, 26.7f, 0.05f, 26.7f, 0.05f, 23.3f, 0.05f, -0.058f, 0.0005f},
        {"January noon at 51.5N 0.1W", 1, 12.0f, 51.5f, -0.1f, 72.7f, 0.05f, 72.7f, 0.05f, -21.2f, 0.05f, -2.36f,
         0.005f},
        {"December midnight at 70N: polar night", 12, 0.0f, 70.0f, 0.0f, limit_deg, 1e-4f, 93.25f, 1e-4f, -23.25f,
         1e-4f, 1.3f, 1e-6f},
        {"nadir point, March 24 UT", 3, 24.0f, 2.0f, 2.234f, limit_deg, 1e-4f, 4.0f, 1e-4f, -2.0f, 1e-5f, -2.234f,
         1e-6f},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Geometry g = geometry_at(c.month, c.ut, c.lat_deg * DEG, c.long_deg * DEG);
        EXPECT_NEAR(g.zenith_rad * RAD, c.zenith_deg, c.zenith_tol_deg) << "zenith angle, degrees";
        EXPECT_NEAR(g.noon_zenith_rad * RAD, c.noon_deg, c.noon_tol_deg) << "noon zenith angle, degrees";
        EXPECT_NEAR(g.declination_rad * RAD, c.declination_deg, c.declination_tol_deg) << "declination, degrees";
        EXPECT_NEAR(g.equation_of_time_deg, c.eot_deg, c.eot_tol_deg) << "equation of time, degrees";
    }
}

// At 12 UT the hour angle is the longitude plus the equation of time, -0.1 - 2.36 = -2.46 degrees,
// not zero. That lifts the zenith angle about 0.03 degrees above the noon value. The lower bound
// fails if the hour angle is ignored.
TEST(SolarGeometry, ZenithSlightlyAboveNoonValueAtLondonInJanuary) {
    const Geometry g = geometry_at(1, 12.0f, 51.5f * DEG, -0.1f * DEG);
    const float excess_deg = (g.zenith_rad - g.noon_zenith_rad) * RAD;
    EXPECT_GT(excess_deg, 0.01f);
    EXPECT_LT(excess_deg, 0.09f);
}

TEST(SolarGeometry, LimitsAreTheTableColumnsAtTheEndsOfTheDay) {
    for (int32_t month = 1; month <= 12; ++month) {
        const float* row = SOLAR_MONTH_TABLE[month - 1];
        const Geometry start = geometry_at(month, 0.0f, 0.3f, 0.2f);
        // At 0 UT the interpolated change is zero, so exact equality with the first column is
        // required. Place must not matter here: both quantities depend on month and time alone.
        EXPECT_EQ(start.equation_of_time_deg, row[0]) << "month " << month;
        EXPECT_EQ(start.declination_rad, row[2] * DEG) << "month " << month;
        // At 24 UT the interpolation (E24 - E0) * 24 / 24 is evaluated in
        // single precision: exact for most months, within an ulp for all.
        const Geometry end = geometry_at(month, 24.0f, 0.3f, 0.2f);
        // Neighbouring floats of magnitude 1 or more lie over 1.1e-7 apart, so for such values
        // this tolerance accepts only an exact match.
        EXPECT_NEAR(end.equation_of_time_deg, row[1], 1e-7f) << "month " << month;
        EXPECT_NEAR(end.declination_rad, row[3] * DEG, 1e-7f) << "month " << month;
    }
    // March, as published: exactly the 24 UT column.
    const Geometry march = geometry_at(3, 24.0f, 0.0f, 0.0f);
    EXPECT_EQ(march.equation_of_time_deg, -2.234f);
    EXPECT_EQ(march.declination_rad, -2.0f * DEG);
}

TEST(SolarGeometry, MonthOutsideTheYearIsTakenCyclically) {
    // Not passed by the report programs; must not read outside the table.
    const struct {
        int32_t month;
        int32_t same_as;
    } cases[] = {{13, 1}, {0, 12}, {-11, 1}, {24, 12}};
    for (const auto& c : cases) {
        const Geometry got = geometry_at(c.month, 7.0f, 0.5f, 1.0f);
        const Geometry want = geometry_at(c.same_as, 7.0f, 0.5f, 1.0f);
        EXPECT_EQ(got.declination_rad, want.declination_rad) << "month " << c.month;
        EXPECT_EQ(got.equation_of_time_deg, want.equation_of_time_deg) << "month " << c.month;
    }
}

TEST(SolarGeometry, CosineRoundedPastOneGivesZenithOrLimit) {
    // Places where, with this library's sin and cos, the cosine of the zenith
    // angle rounds to just above 1 (sun overhead) or just below -1 (sun at
    // the nadir). An unguarded arc cosine would give NaN there.
    struct Point {
        int32_t month;
        float ut;
        float lat_rad;
        float long_rad;
        bool overhead;
    };
    // Hexadecimal literals fix the exact bits, since a neighbouring float could round differently
    // and miss the case. The last three points are the antipodes of the first three: latitude
    // negated, longitude moved by pi.
    const Point points[] = {
        {1, 19.0f, -0x1.79c8c2p-2f, -0x1.ca7f9cp+0f, true}, {3, 6.0f, -0x1.470666p-5f, 0x1.9c539ep+0f, true},
        {3, 16.0f, -0x1.30354cp-5f, -0x1.0200aep+0f, true}, {1, 19.0f, 0x1.79c8c2p-2f, 0x1.59bfcep+0f, false},
        {3, 6.0f, 0x1.470666p-5f, 0x1.3024c2p+2f, false},   {3, 16.0f, 0x1.30354cp-5f, 0x1.111f5ep+1f, false},
    };
    for (const Point& p : points) {
        const Geometry g = geometry_at(p.month, p.ut, p.lat_rad, p.long_rad);
        ASSERT_TRUE(std::isfinite(g.zenith_rad)) << "month " << p.month << " ut " << p.ut;
        if (p.overhead) {
            // Just below 1 a float cosine moves in steps of about 6e-8, and three steps already
            // give an angle of about 5.98e-4, so the bound allows a few roundings but no real
            // offset.
            EXPECT_LT(g.zenith_rad, 6e-4f) << "month " << p.month << " ut " << p.ut;
        } else {
            EXPECT_EQ(g.zenith_rad, ZENITH_ANGLE_LIMIT) << "month " << p.month << " ut " << p.ut;
        }
    }
}

TEST(SolarGeometry, AnglesStayWithinTheLimitEverywhere) {
    for (int32_t month = 1; month <= 12; month += 1) {
        for (float ut = 0.0f; ut <= 24.0f; ut += 3.0f) {
            for (float lat_deg = -90.0f; lat_deg <= 90.0f; lat_deg += 15.0f) {
                // The range covers both longitude conventions, -180 to 180 and 0 to 360. All the
                // loop steps are exact in float, so the poles and 24 UT are reached. A NaN fails
                // these comparisons too.
                for (float long_deg = -180.0f; long_deg <= 360.0f; long_deg += 45.0f) {
                    const Geometry g = geometry_at(month, ut, lat_deg * DEG, long_deg * DEG);
                    ASSERT_GE(g.zenith_rad, 0.0f);
                    ASSERT_LE(g.zenith_rad, ZENITH_ANGLE_LIMIT);
                    ASSERT_GE(g.noon_zenith_rad, 0.0f);
                    ASSERT_LE(g.noon_zenith_rad, ZENITH_ANGLE_LIMIT);
                }
            }
        }
    }
}

TEST(SolarGeometry, WesternLongitudeAsNegativeMatchesEastern) {
    for (int32_t month : {1, 4, 6, 9}) {
        for (float ut : {0.0f, 5.5f, 12.0f, 20.0f}) {
            for (float lat_deg : {-40.0f, 0.0f, 35.0f, 62.0f}) {
                const Geometry west = geometry_at(month, ut, lat_deg * DEG, -90.0f * DEG);
                const Geometry east = geometry_at(month, ut, lat_deg * DEG, 270.0f * DEG);
                // The two hour angles differ by a full turn, which single precision does not
                // cancel exactly, hence a tolerance. The noon angle uses no longitude and must
                // match bit for bit.
                EXPECT_NEAR(west.zenith_rad, east.zenith_rad, 2e-5f)
                    << "month " << month << " ut " << ut << " lat " << lat_deg;
                EXPECT_EQ(west.noon_zenith_rad, east.noon_zenith_rad);
            }
        }
    }
}

struct ConversionCase {
    float in;
    float want;
    float tol;
};

TEST(SolarIndex, FluxFromSunspotNumber) {
    // Exact decimal values of 0.00089 R^2 + 0.728 R + 63.75.
    const ConversionCase cases[] = {
        {0.0f, 63.75f, 0.0f},      {50.0f, 102.375f, 1e-4f},  {100.0f, 145.45f, 1e-4f},
        {150.0f, 192.975f, 1e-4f}, {200.0f, 244.95f, 1e-4f},  {-10.0f, 56.559f, 1e-4f},
    };
    for (const ConversionCase& c : cases) {
        const float r12 = c.in;
        EXPECT_NEAR(flux_from_r12(r12), c.want, c.tol) << "R12 " << c.in;
    }
}

TEST(SolarIndex, SunspotNumberFromFlux) {
    // sqrt(1123 FLUX + 95524) - 408.8, worked in double precision.
    const ConversionCase cases[] = {
        {70.0f, 8.49366f, 1e-3f},   {100.0f, 47.07718f, 1e-3f}, {150.0f, 104.98400f, 1e-3f},
        {200.0f, 156.99502f, 1e-3f}, {-85.0f, -400.49338f, 1e-3f},
    };
    for (const ConversionCase& c : cases) {
        const float flux = c.in;
        EXPECT_NEAR(r12_from_flux(flux), c.want, c.tol) << "FLUX " << c.in;
    }
}

// The two formulas are only approximate inverses. Flux 63.75 comes back as about -0.0027 instead
// of 0, and R12 150 gives flux 192.975, which comes back as about 149.98. The bounds pin both the
// direction and the size of that gap.
TEST(SolarIndex, ConversionsAreNotClampedAndRoundTripSlightlyLow) {
    const float flux_at_zero = 63.75f;
    const float r12_back = r12_from_flux(flux_at_zero);
    EXPECT_LT(r12_back, 0.0f);
    EXPECT_GT(r12_back, -0.01f);

    const float r12 = 150.0f;
    const float flux = flux_from_r12(r12);
    const float again = r12_from_flux(flux);
    EXPECT_LT(again, 150.0f);
    EXPECT_GT(again, 149.9f);
}

TEST(SolarIndex, FluxBelowTheRootLimitGivesTheLowestValueNotNaN) {
    // Below FLUX = -95524/1123 the root argument is negative; the root is
    // taken as 0.
    for (float flux : {-85.1f, -86.0f, -1000.0f, -1e30f}) {
        const float r12 = r12_from_flux(flux);
        EXPECT_EQ(r12, -408.8f) << "FLUX " << flux;
    }
}

}  // namespace
