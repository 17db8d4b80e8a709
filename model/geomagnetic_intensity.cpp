// Total intensity of the model's geomagnetic field: the northward, eastward
// and downward components of the degree-6 expansion, summed as
// compute_field_modip sums them (same notation, geomagnetic.cpp), and the
// length of the vector. The HF-circuit layer takes the electron
// gyrofrequency from it (2.8 MHz per gauss at 300 km).
#include <cmath>

#include "crmath.h"
#include "geomagnetic.h"
#include "records.h"

// Returns the field strength in gauss by summing a degree-6 series one degree at a time. Each pass
// extends the Legendre rows from the two degrees before it, so the degrees must run upwards, then
// adds its weighted sums to three running components. Work arrays are local, and the only outside
// state read is model_constants. The height must stay above minus the Earth radius, where the
// radius ratio would divide by zero.
float compute_field_intensity(float height_km, float lat_deg, float long_deg) {
    const ModelConstants& k = model_constants;
    constexpr int32_t DEGREES = FIELD_MAX_DEGREE;

    float sin_lat;
    float cos_lat;
    cr_sincosf(lat_deg * k.DEG_TO_RAD, sin_lat, cos_lat);
    const float cos_colat = sin_lat;
    // At a pole the cosine can round to zero or just below; the floor keeps the later division by
    // it finite.
    const float sin_colat = max_real(cos_lat, MIN_SIN_COLATITUDE);
    float sin_long;
    float cos_long;
    cr_sincosf(long_deg * k.DEG_TO_RAD, sin_long, cos_long);

    const float ratio = k.EARTH_RADIUS_KM / (height_km + k.EARTH_RADIUS_KM);
    float radius_power[DEGREES + 1];
    // Element n holds ratio^(n+2), so element 0 only pads the index; at height 0 every used power
    // is 1.
    radius_power[0] = 0.0f;
    radius_power[1] = ratio * ratio * ratio;
    for (int32_t n = 2; n <= DEGREES; ++n) radius_power[n] = radius_power[n - 1] * ratio;

    float cos_m[DEGREES + 1];
    float sin_m[DEGREES + 1];
    cos_m[0] = 1.0f;
    sin_m[0] = 0.0f;
    for (int32_t m = 1; m <= DEGREES; ++m) {
        sin_m[m] = cos_m[m - 1] * sin_long + sin_m[m - 1] * cos_long;
        cos_m[m] = cos_m[m - 1] * cos_long - sin_m[m - 1] * sin_long;
    }

    float p[DEGREES + 1][DEGREES + 1];
    float dp[DEGREES + 1][DEGREES + 1];
    p[0][0] = 1.0f;
    dp[0][0] = 0.0f;
    float z_down = 0.0f;
    float x_north = 0.0f;
    float w_east = 0.0f;  // minus s times the eastward component
    for (int32_t n = 1; n <= DEGREES; ++n) {
        for (int32_t m = 0; m <= n; ++m) {
            if (m == n) {
                p[n][n] = sin_colat * p[n - 1][n - 1];
                dp[n][n] = sin_colat * dp[n - 1][n - 1] + cos_colat * p[n - 1][n - 1];
            } else {
                p[n][m] = cos_colat * p[n - 1][m];
                dp[n][m] = cos_colat * dp[n - 1][m] - sin_colat * p[n - 1][m];
                // Order n-1 has no element two degrees back: for n = 3, orders 0 and 1 take this
                // term, while order 2 would read p[1][2], which is never set.
                if (m <= n - 2) {
                    const float kr = LEGENDRE_RECURSION[legendre_recursion_index(n, m)];
                    p[n][m] = p[n][m] - kr * p[n - 2][m];
                    dp[n][m] = dp[n][m] - kr * dp[n - 2][m];
                }
            }
        }
        float sum_a = 0.0f;
        float sum_b = 0.0f;
        float sum_d = 0.0f;
        for (int32_t m = 0; m <= n; ++m) {
            const float g = FIELD_COEFF_G[field_coeff_index(n, m)];
            const float h = FIELD_COEFF_H[field_coeff_index(n, m)];
            const float t = g * cos_m[m] + h * sin_m[m];
            sum_a = sum_a + t * p[n][m];
            sum_b = sum_b + t * dp[n][m];
            // The factor m drops order 0, since a term constant in longitude has no eastward part.
            sum_d = sum_d + static_cast<float>(m) * (h * cos_m[m] - g * sin_m[m]) * p[n][m];
        }
        const float q = radius_power[n];
        z_down = z_down + static_cast<float>(n + 1) * q * sum_a;
        x_north = x_north - q * sum_b;
        w_east = w_east - q * sum_d;
    }
    // Undoes the factor s and the sign carried through the sum.
    const float y_east = -w_east / sin_colat;
    return std::sqrt(x_north * x_north + y_east * y_east + z_down * z_down);
}
