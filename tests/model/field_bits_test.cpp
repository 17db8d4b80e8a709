// The field step against a plain scalar transcription of the degree-6
// expansion (one element at a time, the sums over the order in turn): the
// modified dip, its angles and the total intensity must be the same floats,
// bit for bit, over a dense grid of places and at the poles, the equator
// (both signed zeros) and longitudes outside -180..180.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/crmath.h"
#include "model/geomagnetic.h"
#include "model/maps.h"
#include "model/numeric.h"
#include "model/records.h"

namespace {

// Two routes to the same numbers are compared: scalar_components sums the expansion into these
// three components, scalar_modip and scalar_intensity turn them into angles and a total, and the
// tests set the results against compute_field_modip and compute_field_intensity through bits, with
// no tolerance. Rounding depends on the order of operations, so regrouping a sum or product in the
// scalar helpers can fail the tests even where the algebra is unchanged.
struct Components {
    float x_north, y_east, z_down;
};

// The expansion written element by element: Legendre functions p, dp of
// degree n and order m by the usual recursions, then per degree the three
// sums over m = 0..n in increasing order.
Components scalar_components(float height_km, float cos_colat, float sin_colat, float sin_long, float cos_long) {
    constexpr int32_t DEGREES = FIELD_MAX_DEGREE;
    const float ratio = model_constants.EARTH_RADIUS_KM / (height_km + model_constants.EARTH_RADIUS_KM);
    // Entry n holds ratio to the power n + 2, so degree 1 starts from the cube. Entry 0 stays zero
    // and is not read, as the degree loop starts at 1. At height 0 the ratio is exactly 1 and so
    // is each power from 1 up.
    float radius_power[DEGREES + 1] = {};
    radius_power[1] = ratio * ratio * ratio;
    for (int32_t n = 2; n <= DEGREES; ++n) radius_power[n] = radius_power[n - 1] * ratio;

    float cos_m[DEGREES + 1] = {1.0f};
    float sin_m[DEGREES + 1] = {0.0f};
    // Angle addition builds the sine and cosine of m times the longitude from those of m - 1, so
    // longitudes beyond one turn need no wrapping here.
    for (int32_t m = 1; m <= DEGREES; ++m) {
        sin_m[m] = cos_m[m - 1] * sin_long + sin_m[m - 1] * cos_long;
        cos_m[m] = cos_m[m - 1] * cos_long - sin_m[m - 1] * sin_long;
    }

    // Zero filling matters for dp[0][0], the derivative of the constant p[0][0], which the
    // recursion reads at n = 1. That degree then gives p[1][0] = cos_colat, dp[1][0] = -sin_colat,
    // p[1][1] = sin_colat and dp[1][1] = cos_colat.
    float p[DEGREES + 1][DEGREES + 1] = {};
    float dp[DEGREES + 1][DEGREES + 1] = {};
    p[0][0] = 1.0f;
    float z_down = 0.0f;
    float x_north = 0.0f;
    float w_east = 0.0f;
    for (int32_t n = 1; n <= DEGREES; ++n) {
        for (int32_t m = 0; m <= n; ++m) {
            if (m == n) {
                p[n][n] = sin_colat * p[n - 1][n - 1];
                dp[n][n] = sin_colat * dp[n - 1][n - 1] + cos_colat * p[n - 1][n - 1];
            } else {
                p[n][m] = cos_colat * p[n - 1][m];
                dp[n][m] = cos_colat * dp[n - 1][m] - sin_colat * p[n - 1][m];
                // The two-degrees-back term exists only while m is a valid order of degree n - 2.
                // For m = n - 1 it is left out, so legendre_recursion_index is not called with
                // that pair.
                if (m <= n - 2) {
                    const float kr = LEGENDRE_RECURSION[legendre_recursion_index(n, m)];
                    p[n][m] = p[n][m] - kr * p[n - 2][m];
                    dp[n][m] = dp[n][m] - kr * dp[n - 2][m];
                }
            }
        }
        // The sums restart for each degree and are scaled by the radius power only once complete;
        // scaling each term instead would round differently.
        float sum_a = 0.0f;
        float sum_b = 0.0f;
        float sum_d = 0.0f;
        for (int32_t m = 0; m <= n; ++m) {
            const float g = FIELD_COEFF_G[field_coeff_index(n, m)];
            const float h = FIELD_COEFF_H[field_coeff_index(n, m)];
            const float t = g * cos_m[m] + h * sin_m[m];
            sum_a = sum_a + t * p[n][m];
            sum_b = sum_b + t * dp[n][m];
            sum_d = sum_d + static_cast<float>(m) * (h * cos_m[m] - g * sin_m[m]) * p[n][m];
        }
        const float q = radius_power[n];
        z_down = z_down + static_cast<float>(n + 1) * q * sum_a;
        x_north = x_north - q * sum_b;
        w_east = w_east - q * sum_d;
    }
    // This division is why both callers pass a sin_colat limited from below by MIN_SIN_COLATITUDE:
    // at the poles the cosine of the latitude is zero or a rounding residue.
    return {x_north, -w_east / sin_colat, z_down};
}

FieldAngles scalar_modip(float height_km, float lat_deg, float long_deg) {
    const ModelConstants& k = model_constants;
    FieldAngles angles{};
    angles.lat_rad = lat_deg * k.DEG_TO_RAD;
    cr_sincosf(angles.lat_rad, angles.sin_lat, angles.cos_lat);
    // Only this local copy is limited. angles.cos_lat keeps the unlimited cosine, and that is the
    // value same_angles compares.
    const float sin_colat = max_real(angles.cos_lat, MIN_SIN_COLATITUDE);
    angles.long_rad = long_deg * k.DEG_TO_RAD;
    cr_sincosf(angles.long_rad, angles.sin_long, angles.cos_long);
    // The sine of the latitude serves as the cosine of the colatitude. All five arguments are
    // plain floats, so a swapped pair would still compile.
    const Components f = scalar_components(height_km, angles.sin_lat, sin_colat, angles.sin_long, angles.cos_long);
    const float horizontal = std::sqrt(f.x_north * f.x_north + f.y_east * f.y_east);
    // With no horizontal field the quotient would divide by zero, so the dip is set to a quarter
    // turn with the sign of z_down.
    const float dip = horizontal == 0.0f ? sign_transfer(k.HALF_PI, f.z_down) : cr_atanf(f.z_down / horizontal);
    // The modified dip is the arctangent of dip over the root of the latitude's cosine. At 60
    // degrees the root is 0.7071, so a dip of 1.2 rad gives 1.697 and a modified dip of about
    // 1.038 rad.
    cr_atan_sinf(dip / std::sqrt(sin_colat), angles.modip_rad, angles.sin_modip);
    return angles;
}

float scalar_intensity(float height_km, float lat_deg, float long_deg) {
    const ModelConstants& k = model_constants;
    float sin_lat, cos_lat, sin_long, cos_long;
    cr_sincosf(lat_deg * k.DEG_TO_RAD, sin_lat, cos_lat);
    cr_sincosf(long_deg * k.DEG_TO_RAD, sin_long, cos_long);
    const Components f =
        scalar_components(height_km, sin_lat, max_real(cos_lat, MIN_SIN_COLATITUDE), sin_long, cos_long);
    return std::sqrt(f.x_north * f.x_north + f.y_east * f.y_east + f.z_down * f.z_down);
}

// Copying the bytes gives the exact pattern: 0x00000000 for +0 and 0x80000000 for -0, which == on
// floats would call equal.
uint32_t bits(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Every member of the angles, compared as bits (a -0 is not a +0).
::testing::AssertionResult same_angles(const FieldAngles& got, const FieldAngles& want) {
    const float* g = &got.lat_rad;
    const float* w = &want.lat_rad;
    // The loop walks the struct as a float array starting at lat_rad, so that must stay the first
    // member. A member added to FieldAngles stops the build here instead of going uncompared.
    static_assert(sizeof(FieldAngles) == 8 * sizeof(float), "eight floats");
    for (int i = 0; i < 8; ++i) {
        if (bits(g[i]) != bits(w[i])) {
            return ::testing::AssertionFailure() << "member " << i << ": " << g[i] << " instead of " << w[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// The latitudes of the grid, tenths of a degree, with both zeros and the
// poles; the longitudes every 0.3 degree from -180 to 540.
TEST(FieldBits, ModipAndAnglesMatchTheScalarExpansionOverADenseGrid) {
    int failures = 0;
    auto check = [&](float lat, float lon) {
        FieldAngles got{};
        compute_field_modip(FIELD_HEIGHT_KM, lat, lon, got);
        const FieldAngles want = scalar_modip(FIELD_HEIGHT_KM, lat, lon);
        const auto same = same_angles(got, want);
        // The counter rises only on a mismatch, and only the first five are printed; the check
        // after the loops still reports the full count.
        if (!same && ++failures <= 5) ADD_FAILURE() << "modip at " << lat << ", " << lon << ": " << same.message();
    };
    for (int32_t i = 0; i <= 1800; ++i) {
        // Dividing an integer avoids the drift of a repeatedly added step. i = 900 gives +0 only,
        // so -0 has to come from the list below.
        const float lat = static_cast<float>(i - 900) / 10.0f;
        for (int32_t j = 0; j <= 2400; j += 3) check(lat, static_cast<float>(j - 1800) / 10.0f);
    }
    // 89.99999f is the closest float below 90, which tests the limit on sin_colat right beside the
    // pole.
    for (const float lat : {-0.0f, 0.0f, 90.0f, -90.0f, 89.99999f, -89.99999f}) {
        for (const float lon : {-180.0f, -0.0f, 0.0f, 0.05f, 90.0f, 359.95f, 540.0f, -720.3f}) check(lat, lon);
    }
    EXPECT_EQ(failures, 0);
}

TEST(FieldBits, IntensityMatchesTheScalarExpansionAtSeveralHeights) {
    int failures = 0;
    for (const float height : {0.0f, 110.0f, FIELD_HEIGHT_KM, 1000.0f}) {
        for (int32_t i = 0; i <= 360; ++i) {
            const float lat = static_cast<float>(i - 180) / 2.0f;
            for (int32_t j = 0; j <= 720; j += 3) {
                // Steps of 1.5 degrees shifted by 0.1 run from -179.9 to 180.1, which keeps this
                // grid off exact longitudes such as 0 and 90.
                const float lon = static_cast<float>(j - 360) / 2.0f + 0.1f;
                const float got = compute_field_intensity(height, lat, lon);
                const float want = scalar_intensity(height, lat, lon);
                if (bits(got) != bits(want) && ++failures <= 5) {
                    ADD_FAILURE() << "intensity at " << height << " km, " << lat << ", " << lon << ": " << got
                                  << " instead of " << want;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
