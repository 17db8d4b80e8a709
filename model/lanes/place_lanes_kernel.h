// The body of the lane paths of place_lanes.h, included once by each
// translation unit of a path (lanes_portable.cpp, lanes_sse2.cpp,
// lanes_avx2.cpp, lanes_avx512.cpp), each built for its instruction set and
// defining LANE_NAMESPACE first. Everything here but the entry points has
// internal linkage, so no function compiled for a wider instruction set can
// stand in for another path's (no inline function of external linkage of
// another header is called here for that reason: the field's tables are
// indexed by this file's own helpers, and the geographic functions'
// make_geo_functions of model/geo_functions.h is static).
//
// Each lane repeats the scalar code's operations in its order: the field of
// compute_field_modip (geomagnetic.cpp), the functions and sums of
// compute_place (maps.cpp), the series of evaluate_series, and the double
// fast paths of cr_sincosf and, for the arc tangent, atan_positive
// (model/crmath/atan_kernel.h; cr_atanf itself now takes a table of cells,
// and both round correctly) with their test of the result against the
// float rounding boundaries. A lane whose argument is
// special (not finite, 2^20 or more for the sine, beyond 2^60 for the arc
// tangent) or whose result fails that test is given to the scalar function,
// which then takes its own slow path: the floats are the scalar ones.
#ifndef LANE_NAMESPACE
#error "define LANE_NAMESPACE before including place_lanes_kernel.h"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(LANE_INTRINSICS) && defined(__SSE2__)
#include <immintrin.h>
#endif

#include "model/crmath.h"
#include "model/geo_functions.h"
#include "model/geomagnetic.h"
#include "../crmath/tables.h"
#include "model/lanes/place_lanes.h"
#include "lane_entry_points.h"
#include "model/maps.h"
#include "model/records.h"

// The vectors never cross a call (every helper is inlined), so the ABI of
// passing them, which differs between instruction sets, does not matter.
#if defined(__clang__)
#if __has_warning("-Wpsabi")
#pragma clang diagnostic ignored "-Wpsabi"
#endif
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

LANE_PATH_ENTRY_POINTS(LANE_NAMESPACE)

namespace LANE_NAMESPACE {

namespace {

#define LANE_INLINE [[gnu::always_inline]] inline

constexpr int L = PLACE_LANES;
static_assert(L == 8, "the square root below is written for eight lanes");

typedef float VF __attribute__((vector_size(L * sizeof(float))));
typedef double VD __attribute__((vector_size(L * sizeof(double))));
typedef int32_t VI __attribute__((vector_size(L * sizeof(int32_t))));
typedef uint32_t VU32 __attribute__((vector_size(L * sizeof(uint32_t))));
typedef int64_t VL __attribute__((vector_size(L * sizeof(int64_t))));
typedef uint64_t VU __attribute__((vector_size(L * sizeof(uint64_t))));

LANE_INLINE VF load(const float* p) {
    VF v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
LANE_INLINE void store(float* p, VF v) { std::memcpy(p, &v, sizeof v); }
LANE_INLINE VF splat(float x) {
    VF v;
    for (int l = 0; l < L; ++l) v[l] = x;
    return v;
}
LANE_INLINE VD splat_d(double x) {
    VD v;
    for (int l = 0; l < L; ++l) v[l] = x;
    return v;
}

// a where the mask is set, else b.
LANE_INLINE VD pick(VL mask, VD a, VD b) { return (VD)(((VU)a & (VU)mask) | ((VU)b & ~(VU)mask)); }
LANE_INLINE VF pick(VI mask, VF a, VF b) { return (VF)(((VU32)a & (VU32)mask) | ((VU32)b & ~(VU32)mask)); }
LANE_INLINE VL wide(VI mask) { return __builtin_convertvector(mask, VL); }
// y with its sign flipped where bit 0 of flip is set.
LANE_INLINE VD flip_sign(VD y, VU flip) { return (VD)((VU)y ^ ((flip & 1u) << 63)); }
LANE_INLINE uint32_t lane_bits(VL mask) {
    uint32_t bits = 0;
    for (int l = 0; l < L; ++l) bits |= (mask[l] != 0 ? 1u : 0u) << l;
    return bits;
}
// The rounding test of the scalar functions for a result known to round to
// a normal float: set where the double result is far enough from every
// float rounding boundary for its plain rounding to be the correct one.
LANE_INLINE VL rounds_safely(VD y) { return (VL)((((VU)y & 0x1fffffffull) - (0x10000000ull - 512ull)) > 1024ull); }

LANE_INLINE VF lane_sqrt(VF v) {
#if defined(LANE_INTRINSICS) && defined(__AVX__)
    return (VF)_mm256_sqrt_ps((__m256)v);
#elif defined(LANE_INTRINSICS) && defined(__SSE2__)
    __m128 half[2];
    std::memcpy(half, &v, sizeof v);
    half[0] = _mm_sqrt_ps(half[0]);
    half[1] = _mm_sqrt_ps(half[1]);
    std::memcpy(&v, half, sizeof v);
    return v;
#else
    for (int l = 0; l < L; ++l) v[l] = __builtin_sqrtf(v[l]);
    return v;
#endif
}

#if defined(LANE_INTRINSICS) && defined(__AVX512F__)
// The table by columns (sin_hi, sin_lo, cos_hi, cos_lo of the 32 entries),
// four registers a column: a lane's entry is picked by two two-register
// permutes and a blend, quicker than a gather.
struct SinCosColumns {
    alignas(64) double column[4][32];
};
constexpr SinCosColumns sincos_columns() {
    SinCosColumns c{};
    for (int j = 0; j < 32; ++j) {
        c.column[0][j] = SINCOS_TABLE[j].sin_hi;
        c.column[1][j] = SINCOS_TABLE[j].sin_lo;
        c.column[2][j] = SINCOS_TABLE[j].cos_hi;
        c.column[3][j] = SINCOS_TABLE[j].cos_lo;
    }
    return c;
}
constexpr SinCosColumns SINCOS_COLUMNS = sincos_columns();

LANE_INLINE VD column_entries(const double* column, __m512i index, __mmask8 upper) {
    const __m512d lower_half = _mm512_permutex2var_pd(_mm512_load_pd(column), index, _mm512_load_pd(column + 8));
    const __m512d upper_half =
        _mm512_permutex2var_pd(_mm512_load_pd(column + 16), index, _mm512_load_pd(column + 24));
    return (VD)_mm512_mask_blend_pd(upper, lower_half, upper_half);
}
#endif

// The table entries SINCOS_TABLE[j] of the lanes: from the columns by
// permutes with AVX-512, gathered with AVX2, else loaded one by one (the
// same doubles).
LANE_INLINE void table_entries(VU j, VD& sh, VD& sl, VD& ch, VD& cl) {
    static_assert(sizeof(SinCosEntry) == 4 * sizeof(double), "an entry is four doubles");
    const double* base = &SINCOS_TABLE[0].sin_hi;
#if defined(LANE_INTRINSICS) && defined(__AVX512F__)
    (void)base;
    const __m512i index = (__m512i)j;
    const __mmask8 upper = _mm512_test_epi64_mask(index, _mm512_set1_epi64(16));
    sh = column_entries(SINCOS_COLUMNS.column[0], index, upper);
    sl = column_entries(SINCOS_COLUMNS.column[1], index, upper);
    ch = column_entries(SINCOS_COLUMNS.column[2], index, upper);
    cl = column_entries(SINCOS_COLUMNS.column[3], index, upper);
#elif defined(LANE_INTRINSICS) && defined(__AVX2__)
    __m256i index[2];
    const VU scaled = j * 4u;
    std::memcpy(index, &scaled, sizeof index);
    __m256d part[2];
    for (int k = 0; k < 4; ++k) {
        part[0] = _mm256_mask_i64gather_pd(_mm256_setzero_pd(), base + k, index[0], _mm256_set1_pd(-1.0), 8);
        part[1] = _mm256_mask_i64gather_pd(_mm256_setzero_pd(), base + k, index[1], _mm256_set1_pd(-1.0), 8);
        VD& out = k == 0 ? sh : k == 1 ? sl : k == 2 ? ch : cl;
        std::memcpy(&out, part, sizeof out);
    }
#else
    (void)base;
    for (int l = 0; l < L; ++l) {
        const SinCosEntry& t = SINCOS_TABLE[j[l]];
        sh[l] = t.sin_hi;
        sl[l] = t.sin_lo;
        ch[l] = t.cos_hi;
        cl[l] = t.cos_lo;
    }
#endif
}

// cr_sincosf on the lanes; returns the lanes left to the scalar function.
LANE_INLINE uint32_t sincos_lanes(VF x, VF& s, VF& c) {
    const VU32 ab = (VU32)x & 0x7fffffffu;
    const VI tiny = ab < 0x39800000u;     // |x| < 2^-12: sin x = x, cos x = 1
    const VI other = ab >= 0x49800000u;   // 2^20 and beyond, infinities, NaN
    const VD xd = __builtin_convertvector(x, VD);
    const VD ax = (VD)((VU)xd & 0x7fffffffffffffffull);
    // N = nearest integer of |x| 64/pi: below 2^25, so the low bits of the
    // shifted sum are N itself.
    const VD shifted = ax * SIXTY_FOUR_OVER_PI + 0x1.8p52;
    const VD n = shifted - 0x1.8p52;
    const VU ni = (VU)shifted;
    const VU j = ni & 31u;
    const VU quadrant = (ni >> 5) & 3u;
    const VD r = ((ax - n * PIO64_1) - n * PIO64_2) - n * PIO64_3;
    VD sh, sl, ch, cl;
    table_entries(j, sh, sl, ch, cl);
    const VD r2 = r * r;
    const VD sr = r + r * (r2 * (-1.0 / 6.0 + r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0))));
    const VD cm = r2 * (-0.5 + r2 * (1.0 / 24.0 + r2 * (-1.0 / 720.0 + r2 * (1.0 / 40320.0))));
    const VD ks = sh + (sl + (sh * cm + ch * sr));
    const VD kc = ch + (cl + (ch * cm - sh * sr));
    const VL odd = (VL)((quadrant & 1u) != 0u);
    const VU negative = (VU)xd >> 63;
    const VD ys = flip_sign(pick(odd, kc, ks), (quadrant >> 1) ^ negative);
    const VD yc = flip_sign(pick(odd, ks, kc), (quadrant + 1u) >> 1);
    s = pick(tiny, x, __builtin_convertvector(ys, VF));
    c = pick(tiny, splat(1.0f), __builtin_convertvector(yc, VF));
    const VL unsure = ~(rounds_safely(ys) & rounds_safely(yc));
    return lane_bits(wide(other) | (unsure & ~wide(tiny)));
}

LANE_INLINE void sincos(VF x, VF& s, VF& c, uint32_t& handed) {
    uint32_t scalar = sincos_lanes(x, s, c);
    handed |= scalar;
    while (scalar != 0) {
        const int l = __builtin_ctz(scalar);
        scalar &= scalar - 1;
        float sl = 0.0f, cl = 0.0f;
        cr_sincosf(x[l], sl, cl);
        s[l] = sl;
        c[l] = cl;
    }
}

// cr_atanf on the lanes; returns the lanes left to the scalar function.
LANE_INLINE uint32_t atan_lanes(VF x, VF& y) {
    const VU32 ab = (VU32)x & 0x7fffffffu;
    const VI tiny = ab < 0x39800000u;  // |x| < 2^-12: atan x = x
    const VI nan = ab > 0x7f800000u;
    const VD xd = __builtin_convertvector(x, VD);
    const VD z = (VD)((VU)xd & 0x7fffffffffffffffull);
    const VL skip = wide(tiny | nan) | (VL)(z > 0x1p60);  // beyond 2^60 (and infinity): scalar
    // atan z = atan(c) + atan(v), c = i/64 nearest z, v = (z - c)/(1 + c z);
    // above 1, pi/2 - atan(1/z) the same way.
    const VL small = (VL)(z <= 1.0);
    const VD index = pick(skip, splat_d(0.5), pick(small, z * 64.0 + 0.5, 64.0 / z + 0.5));
    const VL i = __builtin_convertvector(index, VL);  // 0..64, truncated as the scalar cast
    const VD c = __builtin_convertvector(i, VD) * 0x1p-6;
    const VD cz = c * z;
    const VD v = pick(small, z - c, 1.0 - cz) / pick(small, 1.0 + cz, z + c);
    const VD v2 = v * v;
    const VD p = -1.0 / 3.0 + v2 * (1.0 / 5.0 + v2 * (-1.0 / 7.0));
    const VD series = v + v * (v2 * p);
    VD th, tl;
    for (int l = 0; l < L; ++l) {
        const DD& t = ATAN_TABLE[i[l] & 127];
        th[l] = t.hi;
        tl[l] = t.lo;
    }
    const VD below = th + (tl + series);
    const VD above = (PIO2.hi - th) + ((PIO2.lo - tl) - series);
    const VD yd = flip_sign(pick(small, below, above), (VU)xd >> 63);
    y = pick(tiny, x, __builtin_convertvector(yd, VF));
    return lane_bits(skip & ~wide(tiny)) | lane_bits(~rounds_safely(yd) & ~skip);
}

LANE_INLINE VF atan(VF x, uint32_t& handed) {
    VF y;
    uint32_t scalar = atan_lanes(x, y);
    handed |= scalar;
    while (scalar != 0) {
        const int l = __builtin_ctz(scalar);
        scalar &= scalar - 1;
        y[l] = cr_atanf(x[l]);
    }
    return y;
}

// The field's tables, indexed as in geomagnetic.h.
LANE_INLINE float field_g(int n, int m) { return FIELD_COEFF_G[n * (n + 1) / 2 - 1 + m]; }
LANE_INLINE float field_h(int n, int m) { return FIELD_COEFF_H[n * (n + 1) / 2 - 1 + m]; }
LANE_INLINE float recursion_k(int n, int m) { return LEGENDRE_RECURSION[(n - 2) * (n - 1) / 2 + m]; }

// The angles of compute_field_modip and the modified dip (rad), and the
// field's components (gauss) from which compute_field_intensity takes the
// total intensity.
struct FieldLanes {
    VF lat_rad, cos_lat;
    VF long_rad, sin_long, cos_long;
    VF modip;
    VF x_north, y_east, z_down;
};

LANE_INLINE FieldLanes field_modip(VF lat_deg, VF long_deg, uint32_t& handed) {
    const ModelConstants& k = model_constants;
    constexpr int DEGREES = FIELD_MAX_DEGREE;
    FieldLanes f;
    f.lat_rad = lat_deg * k.DEG_TO_RAD;
    VF sin_lat;
    sincos(f.lat_rad, sin_lat, f.cos_lat, handed);
    const VF cos_colat = sin_lat;
    const VF sin_colat = pick(MIN_SIN_COLATITUDE > f.cos_lat, splat(MIN_SIN_COLATITUDE), f.cos_lat);
    f.long_rad = long_deg * k.DEG_TO_RAD;
    sincos(f.long_rad, f.sin_long, f.cos_long, handed);

    const float ratio = k.EARTH_RADIUS_KM / (FIELD_HEIGHT_KM + k.EARTH_RADIUS_KM);
    float radius_power[DEGREES + 1];
    radius_power[0] = 0.0f;
    radius_power[1] = ratio * ratio * ratio;
    for (int n = 2; n <= DEGREES; ++n) radius_power[n] = radius_power[n - 1] * ratio;

    VF cos_m[DEGREES + 1];
    VF sin_m[DEGREES + 1];
    cos_m[0] = splat(1.0f);
    sin_m[0] = splat(0.0f);
#pragma GCC unroll 8
    for (int m = 1; m <= DEGREES; ++m) {
        sin_m[m] = cos_m[m - 1] * f.sin_long + sin_m[m - 1] * f.cos_long;
        cos_m[m] = cos_m[m - 1] * f.cos_long - sin_m[m - 1] * f.sin_long;
    }

    VF p[DEGREES + 1][DEGREES + 1];
    VF dp[DEGREES + 1][DEGREES + 1];
    p[0][0] = splat(1.0f);
    dp[0][0] = splat(0.0f);
    VF z_down = splat(0.0f);
    VF x_north = splat(0.0f);
    VF w_east = splat(0.0f);
#pragma GCC unroll 8
    for (int n = 1; n <= DEGREES; ++n) {
#pragma GCC unroll 8
        for (int m = 0; m <= n; ++m) {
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
        VF sum_a = splat(0.0f);
        VF sum_b = splat(0.0f);
        VF sum_d = splat(0.0f);
#pragma GCC unroll 8
        for (int m = 0; m <= n; ++m) {
            const float g = field_g(n, m);
            const float h = field_h(n, m);
            const VF t = g * cos_m[m] + h * sin_m[m];
            sum_a = sum_a + t * p[n][m];
            sum_b = sum_b + t * dp[n][m];
            sum_d = sum_d + static_cast<float>(m) * (h * cos_m[m] - g * sin_m[m]) * p[n][m];
        }
        const float q = radius_power[n];
        const float zq = static_cast<float>(n + 1) * q;
        z_down = z_down + zq * sum_a;
        x_north = x_north - q * sum_b;
        w_east = w_east - q * sum_d;
    }
    const VF y_east = -w_east / sin_colat;
    const VF horizontal = lane_sqrt(x_north * x_north + y_east * y_east);

    // A vanishing horizontal intensity: the dip is a right angle with the
    // sign of Z (its ratio is replaced by 0 so that no lane is wasted on it).
    const VI vertical = horizontal == 0.0f;
    const VF right_angle = pick(z_down >= 0.0f, splat(k.HALF_PI), splat(-k.HALF_PI));
    const VF dip = pick(vertical, right_angle, atan(pick(vertical, splat(0.0f), z_down / horizontal), handed));
    f.modip = atan(dip / lane_sqrt(sin_colat), handed);
    f.x_north = x_north;
    f.y_east = y_east;
    f.z_down = z_down;
    return f;
}

LANE_INLINE VI same_bits(VF a, VF b) { return (VI)((VU32)a == (VU32)b); }

// The sums of compute_place_sums for a map of `H` harmonics: the 2H + 1
// Fourier terms of every function, each lane one place.
template <int H, int Stride>
LANE_INLINE void place_sums(const float (*rows)[Stride], int32_t function_count, const VF* g, PlaceSumsLanes& out) {
    constexpr int T = 2 * H + 1;
    static_assert(T <= Stride, "the terms of the harmonics lie in the row");
    VF acc[T];
    for (int t = 0; t < T; ++t) acc[t] = splat(0.0f);
    for (int32_t j = 0; j < function_count; ++j) {
        const float* row = rows[j];
        const VF gj = g[j];
#pragma GCC unroll 16
        for (int t = 0; t < T; ++t) acc[t] = acc[t] + row[t] * gj;
    }
    store(out.mean_sum, acc[0]);
    for (int i = 1; i <= H; ++i) {
        store(out.sin_sum[i - 1], acc[2 * i - 1]);
        store(out.cos_sum[i - 1], acc[2 * i]);
    }
    out.harmonic_count = H;
}

// What the geographic functions of a place take, whatever the map: the
// sine of the modified dip and the cosine of latitude, the sine and cosine
// of longitude.
struct PlaceAngles {
    VF s, cos_lat, sin_long, cos_long;
};

// The field of the places (rad), then compute_place_functions_with's angles:
// the field's sines and cosines where its angle is the place's own float.
LANE_INLINE PlaceAngles place_angles(VF lat_rad, VF long_rad, FieldLanes& field, uint32_t& handed) {
    const ModelConstants& k = model_constants;
    field = field_modip(lat_rad * k.RAD_TO_DEG, long_rad * k.RAD_TO_DEG, handed);
    VF s, unused;
    sincos(field.modip, s, unused, handed);
    VF cos_lat = field.cos_lat;
    const VI lat_same = same_bits(field.lat_rad, lat_rad);
    if (lane_bits(wide(lat_same)) != (1u << L) - 1u) {
        VF own_sin, own_cos;
        sincos(lat_rad, own_sin, own_cos, handed);
        cos_lat = pick(lat_same, cos_lat, own_cos);
    }
    VF sin_long = field.sin_long;
    VF cos_long = field.cos_long;
    const VI long_same = same_bits(field.long_rad, long_rad);
    if (lane_bits(wide(long_same)) != (1u << L) - 1u) {
        VF own_sin, own_cos;
        sincos(long_rad, own_sin, own_cos, handed);
        sin_long = pick(long_same, sin_long, own_sin);
        cos_long = pick(long_same, cos_long, own_cos);
    }
    return {s, cos_lat, sin_long, cos_long};
}

// compute_place_functions and compute_place_sums<Stride> of the places from
// their angles.
template <int Stride>
LANE_INLINE void place_functions_and_sums(const float (*rows)[Stride], const int32_t (&limit)[ORDER_LIMIT_ENTRIES],
                                          int32_t top_order, const PlaceAngles& angles, PlaceSumsLanes& out) {
    VF g[GEO_FUNCTION_CAPACITY];
    make_geo_functions(limit, top_order, angles.s, angles.cos_lat, angles.sin_long, angles.cos_long,
                       [&g](int32_t j, const VF& value) { g[j] = value; });

    // A record's terms hold at most six harmonics.
    int32_t harmonics = limit[9];
    if (harmonics > 6) harmonics = 6;
    if (harmonics < 0) harmonics = 0;
    const int32_t function_count = limit[8];
    switch (harmonics) {
        case 0: place_sums<0>(rows, function_count, g, out); break;
        case 1: place_sums<1>(rows, function_count, g, out); break;
        case 2: place_sums<2>(rows, function_count, g, out); break;
        case 3: place_sums<3>(rows, function_count, g, out); break;
        case 4: place_sums<4>(rows, function_count, g, out); break;
        case 5: place_sums<5>(rows, function_count, g, out); break;
        default: place_sums<6>(rows, function_count, g, out); break;
    }
}

// compute_place_functions and compute_place_sums<Stride> of the places.
template <int Stride>
LANE_INLINE uint32_t places(const float (*rows)[Stride], const int32_t (&limit)[ORDER_LIMIT_ENTRIES],
                            int32_t top_order, const float* lat_in, const float* long_in, PlaceSumsLanes& out) {
    uint32_t handed = 0;
    FieldLanes field;
    const PlaceAngles angles = place_angles(load(lat_in), load(long_in), field, handed);
    place_functions_and_sums<Stride>(rows, limit, top_order, angles, out);
    return handed;
}

}  // namespace

uint32_t compute_places(const PreparedMap& map, const float* lat_rad, const float* long_rad, PlaceSumsLanes& sums) {
    return places<SUM_LANES>(map.terms, map.order_limit, map.top_order, lat_rad, long_rad, sums);
}

uint32_t compute_places_of_record(const float (*rows)[MAX_FOURIER_TERMS], const int32_t (&order_limit)[ORDER_LIMIT_ENTRIES],
                                  int32_t top_order, const float* lat_rad, const float* long_rad, PlaceSumsLanes& sums) {
    return places<MAX_FOURIER_TERMS>(rows, order_limit, top_order, lat_rad, long_rad, sums);
}

uint32_t compute_places_pair(const PreparedMap& first, const PreparedMap& second, const float* lat_rad,
                             const float* long_rad, PlaceSumsLanes& first_sums, PlaceSumsLanes& second_sums,
                             float* intensity) {
    uint32_t handed = 0;
    FieldLanes field;
    const PlaceAngles angles = place_angles(load(lat_rad), load(long_rad), field, handed);
    place_functions_and_sums<SUM_LANES>(first.terms, first.order_limit, first.top_order, angles, first_sums);
    place_functions_and_sums<SUM_LANES>(second.terms, second.order_limit, second.top_order, angles, second_sums);
    // compute_field_intensity's sum, in its order.
    const VF x = field.x_north, y = field.y_east, z = field.z_down;
    store(intensity, lane_sqrt(x * x + y * y + z * z));
    return handed;
}

void evaluate_series(const PlaceSumsLanes& sums, const SeriesAngles& angles, float* values) {
    VF sum = splat(0.0f);
    for (int32_t i = 0; i < sums.harmonic_count; ++i) {
        sum = (load(sums.cos_sum[i]) * angles.cos_angle[i] + load(sums.sin_sum[i]) * angles.sin_angle[i]) + sum;
    }
    store(values, load(sums.mean_sum) + sum);
}

// evaluate_series of `count` places, the groups one after another (their
// sums are independent, so their additions overlap in the processor).
void evaluate_series_row(const PlaceSumsLanes* sums, std::size_t count, const SeriesAngles& angles, float* values) {
    const int32_t harmonics = count == 0 ? 0 : sums[0].harmonic_count;
    VF cos_angle[MAX_HARMONICS];
    VF sin_angle[MAX_HARMONICS];
    for (int32_t i = 0; i < harmonics; ++i) {
        cos_angle[i] = splat(angles.cos_angle[i]);
        sin_angle[i] = splat(angles.sin_angle[i]);
    }
    for (std::size_t first = 0; first < count; first += L, ++sums) {
        VF sum = splat(0.0f);
        for (int32_t i = 0; i < harmonics; ++i) {
            sum = (load(sums->cos_sum[i]) * cos_angle[i] + load(sums->sin_sum[i]) * sin_angle[i]) + sum;
        }
        const VF value = load(sums->mean_sum) + sum;
        if (count - first >= static_cast<std::size_t>(L)) {
            store(values + first, value);
        } else {
            float last[L];
            store(last, value);
            std::memcpy(values + first, last, (count - first) * sizeof(float));
        }
    }
}

// compute_series_angles of each lane's time, then evaluate_series.
void evaluate_series_at(const PlaceSumsLanes& sums, const float* ut, float* values) {
    uint32_t handed = 0;
    const VF t = (15.0f * load(ut) - 180.0f) * model_constants.DEG_TO_RAD;
    VF sum = splat(0.0f);
    for (int32_t i = 0; i < sums.harmonic_count; ++i) {
        VF sin_angle, cos_angle;
        sincos(static_cast<float>(i + 1) * t, sin_angle, cos_angle, handed);
        sum = (load(sums.cos_sum[i]) * cos_angle + load(sums.sin_sum[i]) * sin_angle) + sum;
    }
    store(values, load(sums.mean_sum) + sum);
}

uint32_t sincosf(const float* x, float* s, float* c) {
    VF vs, vc;
    uint32_t handed = 0;
    sincos(load(x), vs, vc, handed);
    store(s, vs);
    store(c, vc);
    return handed;
}

uint32_t atanf(const float* x, float* y) {
    uint32_t handed = 0;
    store(y, atan(load(x), handed));
    return handed;
}

// The sums of one place: its SUM_LANES lanes side by side, each lane one
// sum with its own additions in increasing j. The additions of a lane
// depend on each other, so the chain of function_count additions is the
// time this takes whatever the width; the width only leaves the processor
// room for other work beside it.
// The SUM_LANES sums of one place in vectors of the instruction set's own
// width (one of sixteen floats with AVX-512, two of eight with AVX2, four of
// four otherwise), named so that the compiler keeps each in a register (a
// vector wider than the instruction set is spilled to memory on every step).
#if defined(LANE_INTRINSICS) && defined(__AVX512F__)
constexpr int SUM_WIDTH = 16;
#elif defined(LANE_INTRINSICS) && defined(__AVX__)
constexpr int SUM_WIDTH = 8;
#else
constexpr int SUM_WIDTH = 4;
#endif
constexpr int SUM_PARTS = SUM_LANES / SUM_WIDTH;
static_assert(SUM_PARTS * SUM_WIDTH == SUM_LANES && SUM_PARTS <= 4, "the sums are whole vectors, at most four");
typedef float VW __attribute__((vector_size(SUM_WIDTH * sizeof(float))));

LANE_INLINE VW load_w(const float* p) {
    VW v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

struct PointSums {
    VW a0 = {}, a1 = {}, a2 = {}, a3 = {};  // the first SUM_PARTS in use

    // Adds U(., j) G(j): each lane's product rounded to float, then its sum.
    LANE_INLINE void add(const float* row, float g) {
        a0 = a0 + load_w(row) * g;
        if constexpr (SUM_PARTS > 1) a1 = a1 + load_w(row + SUM_WIDTH) * g;
        if constexpr (SUM_PARTS > 2) a2 = a2 + load_w(row + 2 * SUM_WIDTH) * g;
        if constexpr (SUM_PARTS > 3) a3 = a3 + load_w(row + 3 * SUM_WIDTH) * g;
    }
    LANE_INLINE void store_to(float* lanes) const {
        std::memcpy(lanes, &a0, sizeof a0);
        if constexpr (SUM_PARTS > 1) std::memcpy(lanes + SUM_WIDTH, &a1, sizeof a1);
        if constexpr (SUM_PARTS > 2) std::memcpy(lanes + 2 * SUM_WIDTH, &a2, sizeof a2);
        if constexpr (SUM_PARTS > 3) std::memcpy(lanes + 3 * SUM_WIDTH, &a3, sizeof a3);
    }
};

void point_sums(const float (*rows)[SUM_LANES], int32_t function_count, const float* geo_function, float* lanes) {
    PointSums acc;
#pragma GCC unroll 4
    for (int32_t j = 0; j < function_count; ++j) acc.add(rows[j], geo_function[j]);
    acc.store_to(lanes);
}

// compute_place_functions_with and point_sums of one place in one pass: each
// geographic function G(j) is made by make_geo_functions as there (the same
// products in the same order) and added into the sums at once, in
// increasing j, instead of being stored first. s = sin(modip), and the cosine of latitude and the sine and
// cosine of longitude of the place. The header of the map has passed
// check_map_header, so every order holds whole pairs and the functions of
// the orders up to map.top_order are the B(9) functions summed.
void point_place(const PreparedMap& map, float s, float cos_lat, float sin_long, float cos_long, float* lanes) {
    const float (*rows)[SUM_LANES] = map.terms;
    // Every sum starts at 0.
    PointSums acc;
    make_geo_functions(map.order_limit, map.top_order, s, cos_lat, sin_long, cos_long,
                       [&acc, rows](int32_t j, float value) { acc.add(rows[j], value); });
    acc.store_to(lanes);
}

// cr_sincosf of the multiples static_cast<float>(i) * t, i = 1..count, the
// angles of up to PLACE_LANES multiples side by side; lanes past count take
// the angle 0 (no work). Returns the multiples (bit i - 1) whose lane was
// left to the scalar function (none when cr_sincosf_multiples makes them).
// Only AVX-512 holds the eight doubles of a lane's argument reduction in one
// register and gathers the table in four instructions; with narrower
// vectors the lanes take longer than cr_sincosf_multiples's one reduction
// and recursion (measured), so the other paths call that.
uint32_t sincosf_multiples(float t, int32_t count, float* s, float* c) {
#if !(defined(LANE_INTRINSICS) && defined(__AVX512F__))
    if (count > 0) cr_sincosf_multiples(t, count, s, c);
    return 0;
#else
    uint32_t handed = 0;
    VF multiple;
    for (int l = 0; l < L; ++l) multiple[l] = static_cast<float>(l + 1);
    for (int32_t first = 0; first < count; first += L) {
        uint32_t lanes_handed = 0;
        const VI used = (__builtin_convertvector(multiple, VI) + first) <= count;
        VF vs, vc;
        sincos(pick(used, (multiple + static_cast<float>(first)) * t, splat(0.0f)), vs, vc, lanes_handed);
        if (first < 32) handed |= lanes_handed << first;
        if (count - first >= L) {
            store(s + first, vs);
            store(c + first, vc);
        } else {
            for (int32_t l = 0; l < count - first; ++l) {
                s[first + l] = vs[l];
                c[first + l] = vc[l];
            }
        }
    }
    return handed;
#endif
}

}  // namespace LANE_NAMESPACE

#undef LANE_INLINE
