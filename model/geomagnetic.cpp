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

// The Legendre functions and the terms of one degree are elementwise in the
// order M, so they are computed in short vectors of four orders (M = 0..3
// and M = 4..7, the orders above N held as zeros or left over and never
// read): each element does exactly the scalar operation of the recursion,
// so every float is the one the element-by-element expansion gives. GCC
// vector extensions, so every target compiles them (two SSE2 registers per
// row on baseline x86-64). The diagonal M = N is a scalar chain put into its
// element; the three sums over M stay chains in increasing M, side by side
// in the elements of one vector.
typedef float FieldVec __attribute__((vector_size(4 * sizeof(float))));
typedef int32_t FieldMask __attribute__((vector_size(4 * sizeof(int32_t))));

// One row of four orders BASE..BASE+3 of degree N.
constexpr float coeff_g_or_zero(int32_t n, int32_t m) { return m <= n ? FIELD_COEFF_G[field_coeff_index(n, m)] : 0.0f; }
constexpr float coeff_h_or_zero(int32_t n, int32_t m) { return m <= n ? FIELD_COEFF_H[field_coeff_index(n, m)] : 0.0f; }
constexpr float recursion_or_zero(int32_t n, int32_t m) {
    return m <= n - 2 ? LEGENDRE_RECURSION[legendre_recursion_index(n, m)] : 0.0f;
}

template <int32_t N, int32_t BASE>
constexpr FieldVec COEFF_G_ROW = {coeff_g_or_zero(N, BASE), coeff_g_or_zero(N, BASE + 1), coeff_g_or_zero(N, BASE + 2),
                                  coeff_g_or_zero(N, BASE + 3)};
template <int32_t N, int32_t BASE>
constexpr FieldVec COEFF_H_ROW = {coeff_h_or_zero(N, BASE), coeff_h_or_zero(N, BASE + 1), coeff_h_or_zero(N, BASE + 2),
                                  coeff_h_or_zero(N, BASE + 3)};
template <int32_t N, int32_t BASE>
constexpr FieldVec RECURSION_ROW = {recursion_or_zero(N, BASE), recursion_or_zero(N, BASE + 1),
                                    recursion_or_zero(N, BASE + 2), recursion_or_zero(N, BASE + 3)};
template <int32_t BASE>
constexpr FieldVec ORDER_ROW = {static_cast<float>(BASE), static_cast<float>(BASE + 1), static_cast<float>(BASE + 2),
                                static_cast<float>(BASE + 3)};

// Elements of a where the mask is all ones, of b elsewhere; a bit select, so
// the floats are passed through untouched.
[[gnu::always_inline]] inline FieldVec select_elements(FieldMask mask, FieldVec a, FieldVec b) {
    return reinterpret_cast<FieldVec>((reinterpret_cast<FieldMask>(a) & mask) | (reinterpret_cast<FieldMask>(b) & ~mask));
}

// Rows of the Legendre functions of the two degrees before N, the orders
// 0..3 and 4..7 of each, and the diagonal element of degree N - 1.
struct LegendreRows {
    FieldVec p1_low, p1_high, dp1_low, dp1_high;  // degree N - 1
    FieldVec p2_low, p2_high, dp2_low, dp2_high;  // degree N - 2
    float p_diagonal, dp_diagonal;                // P(N-1, N-1), dP(N-1, N-1)
};

// The off-diagonal orders BASE..BASE+3 of degree N from the rows of degrees
// N - 1 and N - 2: P = c P1 and dP = c dP1 - s P1, then minus K times the
// degree N - 2 row for the orders M <= N - 2 (chosen by a mask, not by a
// zero K elsewhere: P - 0 * P2 can turn a -0 into +0).
template <int32_t N, int32_t BASE>
[[gnu::always_inline]] inline void legendre_row(FieldVec c, FieldVec s, FieldVec p1, FieldVec dp1, FieldVec p2,
                                                FieldVec dp2, FieldVec& p, FieldVec& dp) {
    p = c * p1;
    dp = c * dp1 - s * p1;
    constexpr int32_t with_recursion = N - 1 - BASE;  // orders BASE..N-2 of this row
    if constexpr (with_recursion > 0) {
        constexpr FieldVec kr = RECURSION_ROW<N, BASE>;
        const FieldVec p_k = p - kr * p2;
        const FieldVec dp_k = dp - kr * dp2;
        if constexpr (with_recursion >= 4) {
            p = p_k;
            dp = dp_k;
        } else {
            constexpr FieldMask first = {0 < with_recursion ? -1 : 0, 1 < with_recursion ? -1 : 0,
                                         2 < with_recursion ? -1 : 0, 3 < with_recursion ? -1 : 0};
            p = select_elements(first, p_k, p);
            dp = select_elements(first, dp_k, dp);
        }
    }
}

// The three sums over the orders BASE..min(N, BASE + 3) of degree N, each
// carried on in increasing M, side by side in the elements 0, 1, 2 of sums
// (element 3 adds zeros): the rows of the terms times P and dP are
// transposed into one column per order.
template <int32_t N, int32_t BASE>
[[gnu::always_inline]] inline void degree_sums(FieldVec cos_m, FieldVec sin_m, FieldVec p, FieldVec dp,
                                               FieldVec& sums) {
    constexpr FieldVec g = COEFF_G_ROW<N, BASE>;
    constexpr FieldVec h = COEFF_H_ROW<N, BASE>;
    const FieldVec t = g * cos_m + h * sin_m;
    const FieldVec a = t * p;
    const FieldVec b = t * dp;
    const FieldVec d = ORDER_ROW<BASE> * (h * cos_m - g * sin_m) * p;
    const FieldVec zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const FieldVec ab_first = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const FieldVec ab_second = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const FieldVec d_first = __builtin_shufflevector(d, zero, 0, 4, 1, 5);
    const FieldVec d_second = __builtin_shufflevector(d, zero, 2, 6, 3, 7);
    constexpr int32_t last = N - BASE < 3 ? N - BASE : 3;
    sums = sums + __builtin_shufflevector(ab_first, d_first, 0, 1, 4, 5);
    if constexpr (last >= 1) sums = sums + __builtin_shufflevector(ab_first, d_first, 2, 3, 6, 7);
    if constexpr (last >= 2) sums = sums + __builtin_shufflevector(ab_second, d_second, 0, 1, 4, 5);
    if constexpr (last >= 3) sums = sums + __builtin_shufflevector(ab_second, d_second, 2, 3, 6, 7);
}

// The northward, eastward and downward components (gauss) of the degree-6
// expansion at the point whose colatitude cosine and sine are cos_colat,
// sin_colat and longitude sine and cosine sin_long, cos_long. One body for
// the modified dip and for the total intensity, so that both sum the same
// floats; always inlined, so that the rows stay in registers in
// compute_field_modip.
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

    // Multiples of the longitude by recursion, then as rows of orders 0..3
    // and 4..7 (order 7 unused).
    float cos_m[DEGREES + 2];
    float sin_m[DEGREES + 2];
    cos_m[0] = 1.0f;
    sin_m[0] = 0.0f;
#pragma GCC unroll 8
    for (int32_t m = 1; m <= DEGREES; ++m) {
        sin_m[m] = cos_m[m - 1] * sin_long + sin_m[m - 1] * cos_long;
        cos_m[m] = cos_m[m - 1] * cos_long - sin_m[m - 1] * sin_long;
    }
    cos_m[DEGREES + 1] = 0.0f;
    sin_m[DEGREES + 1] = 0.0f;
    const FieldVec cos_low = {cos_m[0], cos_m[1], cos_m[2], cos_m[3]};
    const FieldVec cos_high = {cos_m[4], cos_m[5], cos_m[6], cos_m[7]};
    const FieldVec sin_low = {sin_m[0], sin_m[1], sin_m[2], sin_m[3]};
    const FieldVec sin_high = {sin_m[4], sin_m[5], sin_m[6], sin_m[7]};
    const FieldVec c = {cos_colat, cos_colat, cos_colat, cos_colat};
    const FieldVec s = {sin_colat, sin_colat, sin_colat, sin_colat};

    // Degree 0 (P(0, 0) = 1, dP(0, 0) = 0) and an all-zero degree -1.
    LegendreRows rows{};
    rows.p1_low = FieldVec{1.0f, 0.0f, 0.0f, 0.0f};
    rows.p_diagonal = 1.0f;
    rows.dp_diagonal = 0.0f;

    // Z, X and W = minus s times the eastward component, side by side.
    FieldVec field = {0.0f, 0.0f, 0.0f, 0.0f};

    // One degree N: its Legendre rows, just before its sums.
    auto degree = [&]<int32_t N>() __attribute__((always_inline)) {
        FieldVec p_low, dp_low, p_high, dp_high;
        legendre_row<N, 0>(c, s, rows.p1_low, rows.dp1_low, rows.p2_low, rows.dp2_low, p_low, dp_low);
        const float p_diagonal = sin_colat * rows.p_diagonal;
        const float dp_diagonal = sin_colat * rows.dp_diagonal + cos_colat * rows.p_diagonal;
        if constexpr (N < 4) {
            p_low[N] = p_diagonal;
            dp_low[N] = dp_diagonal;
            p_high = rows.p1_high;
            dp_high = rows.dp1_high;
        } else if constexpr (N == 4) {
            p_high = FieldVec{p_diagonal, 0.0f, 0.0f, 0.0f};
            dp_high = FieldVec{dp_diagonal, 0.0f, 0.0f, 0.0f};
        } else {
            legendre_row<N, 4>(c, s, rows.p1_high, rows.dp1_high, rows.p2_high, rows.dp2_high, p_high, dp_high);
            p_high[N - 4] = p_diagonal;
            dp_high[N - 4] = dp_diagonal;
        }

        FieldVec sums = {0.0f, 0.0f, 0.0f, 0.0f};
        degree_sums<N, 0>(cos_low, sin_low, p_low, dp_low, sums);
        if constexpr (N >= 4) degree_sums<N, 4>(cos_high, sin_high, p_high, dp_high, sums);
        // Z + (N + 1) q A, X - q B, W - q D: a difference is the sum with
        // the negated product, bit for bit.
        const float q = radius_power[N];
        const FieldVec weight = {static_cast<float>(N + 1) * q, -q, -q, 0.0f};
        field = field + weight * sums;

        rows.p2_low = rows.p1_low;
        rows.p2_high = rows.p1_high;
        rows.dp2_low = rows.dp1_low;
        rows.dp2_high = rows.dp1_high;
        rows.p1_low = p_low;
        rows.p1_high = p_high;
        rows.dp1_low = dp_low;
        rows.dp1_high = dp_high;
        rows.p_diagonal = p_diagonal;
        rows.dp_diagonal = dp_diagonal;
    };
    degree.template operator()<1>();
    degree.template operator()<2>();
    degree.template operator()<3>();
    degree.template operator()<4>();
    degree.template operator()<5>();
    degree.template operator()<6>();
    static_assert(DEGREES == 6, "one call of degree per degree of the expansion");

    const float y_east = -field[2] / sin_colat;
    return {field[1], y_east, field[0]};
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
