// Geomagnetic field and geomagnetic latitude.
//
// Notation (single precision throughout):
//   phi      geographic latitude, rad (north positive)
//   lambda   geographic longitude, rad (east positive)
//   c, s     cos and sin of the colatitude (c = sin phi, s = cos phi >= 1e-6)
//   a        Earth radius / (height + Earth radius); q(N) = a^(N+2)
//   C(M), S(M)  cos(M lambda), sin(M lambda), by the addition theorem
//   P, dP    Gauss-normalised associated Legendre functions of c and their
//            derivative with respect to colatitude
//   X, Y, Z  northward, eastward and downward field components, gauss
//   H        horizontal intensity sqrt(X^2 + Y^2), gauss
//   I        dip atan(Z / H), rad; modip = atan(I / sqrt(s)), rad
// The field is the gradient of the usual internal potential expanded to
// degree and order 6 with the fixed Gauss coefficients of geomagnetic.h.

#include "model/geomagnetic.h"

#include <cmath>

#include "model/crmath.h"
#include "model/records.h"
#include "model/numeric.h"

namespace {

constexpr int32_t DEGREES = FIELD_MAX_DEGREE;

float field_g(int32_t n, int32_t m) { return FIELD_COEFF_G[field_coeff_index(n, m)]; }
float field_h(int32_t n, int32_t m) { return FIELD_COEFF_H[field_coeff_index(n, m)]; }
float recursion_k(int32_t n, int32_t m) { return LEGENDRE_RECURSION[legendre_recursion_index(n, m)]; }

// The northward, eastward and downward components (gauss) of the degree-6
// expansion at the point whose colatitude cosine and sine are cos_colat,
// sin_colat and longitude sine and cosine sin_long, cos_long. One body for
// the modified dip and for the total intensity, so that both sum the same
// floats; always inlined, so that the unrolled loops keep their constant
// indices and registers in compute_field_modip.
struct FieldComponents {
    float x_north;
    float y_east;
    float z_down;
};

[[gnu::always_inline]] inline FieldComponents field_components(float height_km, float cos_colat, float sin_colat,
                                                               float sin_long, float cos_long) {
    const ModelConstants& k = model_constants;
    // Radius ratios q(N) = a^(N+2), N = 1..6.
    const float ratio = k.EARTH_RADIUS_KM / (height_km + k.EARTH_RADIUS_KM);
    float radius_power[DEGREES + 1];
    radius_power[0] = 0.0f;  // unused
    radius_power[1] = ratio * ratio * ratio;
    for (int32_t n = 2; n <= DEGREES; ++n) radius_power[n] = radius_power[n - 1] * ratio;

    // Multiples of the longitude by recursion.
    float cos_m[DEGREES + 1];
    float sin_m[DEGREES + 1];
    cos_m[0] = 1.0f;
    sin_m[0] = 0.0f;
#pragma GCC unroll 8
    for (int32_t m = 1; m <= DEGREES; ++m) {
        sin_m[m] = cos_m[m - 1] * sin_long + sin_m[m - 1] * cos_long;
        cos_m[m] = cos_m[m - 1] * cos_long - sin_m[m - 1] * sin_long;
    }

    // Only the elements with M <= N are written and read.
    float p[DEGREES + 1][DEGREES + 1];
    float dp[DEGREES + 1][DEGREES + 1];
    p[0][0] = 1.0f;
    dp[0][0] = 0.0f;

    float z_down = 0.0f;
    float x_north = 0.0f;
    float w_east = 0.0f;  // minus s times the eastward component
    // The loops are unrolled whole (their bounds are constants), so that
    // every table index is a constant and the values stay in registers; the
    // operations and their order are those written.
#pragma GCC unroll 8
    for (int32_t n = 1; n <= DEGREES; ++n) {
        // Legendre functions of degree n, just before its sums.
#pragma GCC unroll 8
        for (int32_t m = 0; m <= n; ++m) {
            if (m == n) {
                p[n][n] = sin_colat * p[n - 1][n - 1];
                dp[n][n] = sin_colat * dp[n - 1][n - 1] + cos_colat * p[n - 1][n - 1];
            } else {
                p[n][m] = cos_colat * p[n - 1][m];
                dp[n][m] = cos_colat * dp[n - 1][m] - sin_colat * p[n - 1][m];
                if (m <= n - 2) {
                    const float kr = recursion_k(n, m);
                    p[n][m] = p[n][m] - kr * p[n - 2][m];
                    dp[n][m] = dp[n][m] - kr * dp[n - 2][m];
                }
            }
        }

        float sum_a = 0.0f;
        float sum_b = 0.0f;
        float sum_d = 0.0f;
#pragma GCC unroll 8
        for (int32_t m = 0; m <= n; ++m) {
            const float g = field_g(n, m);
            const float h = field_h(n, m);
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

    const float y_east = -w_east / sin_colat;
    return {x_north, y_east, z_down};
}

}  // namespace

// compute_geomagnetic_field
// In: height_km, lat_deg, long_deg. Out: modip_rad.
// Reads model_constants (EARTH_RADIUS_KM, DEG_TO_RAD, HALF_PI).
// Working storage is local and fixed in size; nothing is allocated.
void compute_geomagnetic_field(const float& height_km, const float& lat_deg, const float& long_deg,
                               float& modip_rad) {
    FieldAngles angles;
    modip_rad = compute_field_modip(height_km, lat_deg, long_deg, angles);
}

float compute_field_modip(float height_km, float lat_deg, float long_deg, FieldAngles& angles) {
    const ModelConstants& k = model_constants;

    // One argument reduction for the sine and the cosine of each angle.
    const float lat_rad = lat_deg * k.DEG_TO_RAD;
    angles.lat_rad = lat_rad;
    cr_sincosf(lat_rad, angles.sin_lat, angles.cos_lat);
    const float cos_colat = angles.sin_lat;
    const float sin_colat = max_real(angles.cos_lat, MIN_SIN_COLATITUDE);

    const float long_rad = long_deg * k.DEG_TO_RAD;
    angles.long_rad = long_rad;
    cr_sincosf(long_rad, angles.sin_long, angles.cos_long);
    const float sin_long = angles.sin_long;
    const float cos_long = angles.cos_long;

    const FieldComponents field = field_components(height_km, cos_colat, sin_colat, sin_long, cos_long);
    const float x_north = field.x_north;
    const float y_east = field.y_east;
    const float z_down = field.z_down;
    const float horizontal = std::sqrt(x_north * x_north + y_east * y_east);

    // A vanishing horizontal intensity means a vertical field: the dip is a
    // right angle with the sign of Z.
    const float dip_rad = horizontal == 0.0f ? sign_transfer(k.HALF_PI, z_down) : cr_atanf(z_down / horizontal);

    // The modified dip and its sine (which the geographic functions need)
    // from one arctangent: the floats of cr_atanf and cr_sinf.
    cr_atan_sinf(dip_rad / std::sqrt(sin_colat), angles.modip_rad, angles.sin_modip);
    return angles.modip_rad;
}

// compute_geomagnetic_latitude
// In: lat_rad, long_rad. Out: geomagnetic_lat_deg.
// Reads model_constants (DEG_TO_RAD, RAD_TO_DEG).
void compute_geomagnetic_latitude(const float& lat_rad, const float& long_rad, float& geomagnetic_lat_deg) {
    const ModelConstants& k = model_constants;
    const float pole_lat_rad = DIPOLE_POLE_LAT_DEG * k.DEG_TO_RAD;
    const float pole_long_rad = DIPOLE_POLE_LONG_DEG * k.DEG_TO_RAD;
    // The pole's sine and cosine, once (the compiler cannot fold the calls);
    // the same floats as calling the functions here every time.
    static const float cos_pole_lat = cr_cosf(pole_lat_rad);
    static const float sin_pole_lat = cr_sinf(pole_lat_rad);
    float sin_lat;
    float cos_lat;
    cr_sincosf(lat_rad, sin_lat, cos_lat);  // the same results as cr_sinf and cr_cosf

    float sine = cos_lat * cos_pole_lat * cr_cosf(long_rad - pole_long_rad) + sin_lat * sin_pole_lat;
    // At the dipole pole itself rounding can carry the sine just past 1.
    if (sine > 1.0f) {
        sine = 1.0f;
    } else if (sine < -1.0f) {
        sine = -1.0f;
    }

    geomagnetic_lat_deg = cr_asinf(sine) * k.RAD_TO_DEG;
}

// compute_field_intensity
// In: height_km, lat_deg, long_deg. Returns: the total intensity
// sqrt(X^2 + Y^2 + Z^2), gauss, of the same expansion (the HF-circuit layer
// takes the electron gyrofrequency from it, 2.8 MHz per gauss).
float compute_field_intensity(float height_km, float lat_deg, float long_deg) {
    const ModelConstants& k = model_constants;
    float sin_lat;
    float cos_lat;
    cr_sincosf(lat_deg * k.DEG_TO_RAD, sin_lat, cos_lat);
    float sin_long;
    float cos_long;
    cr_sincosf(long_deg * k.DEG_TO_RAD, sin_long, cos_long);
    const FieldComponents field =
        field_components(height_km, sin_lat, max_real(cos_lat, MIN_SIN_COLATITUDE), sin_long, cos_long);
    return std::sqrt(field.x_north * field.x_north + field.y_east * field.y_east + field.z_down * field.z_down);
}
