// Correctly rounded single-precision elementary functions for the model.
//
// Each function returns the float nearest the exact value of the function at
// its float argument, ties to even (the ties never occur except for pow),
// with IEEE results for NaN, infinities, overflow and underflow. The C
// library's sinf, cosf, tanf, asinf, acosf, atanf, expf and powf are not
// correctly rounded and differ between libraries and compilers; the map sums
// cancel heavily, so one ulp there can move a printed digit.
//
// Ranges. Correctly rounded:
//   cr_sinf, cr_cosf, cr_sincosf, cr_tanf  every finite float (longitudes,
//       hour angles and i*T of the time series reach them unreduced; tan
//       gets latitudes within +-1.57 and declinations within +-0.42).
//   cr_asinf, cr_acosf  all of [-1, 1] (the model clamps the sines and
//       cosines it passes into [-1, 1]); outside, NaN.
//   cr_atanf  every float (the model passes Z/H, any ratio, and
//       dip/sqrt(s), |.| < 1571).
//   cr_expf  every float (the model passes 25.2 - 0.28 chi_d in
//       [-3.4, 0] and -1.4 H in [-34, 0.1]); results overflow to +inf from
//       88.7228, are subnormal below -87.34 and 0 below -103.97.
//   cr_powf  x in (0, 1] and any y (the model's bases are cosines of angles
//       in [0, pi/2] and 0.072; its exponents 1.2, 1.31, the seasonal
//       exponent in [-0.31, 0.11] and the foF1 exponent, linear in R12). The
//       same code serves x > 1 and negative x with integer y; the special
//       cases (0, inf, NaN, negative x with non-integer y -> NaN) follow C99
//       Annex F.
//   cr_powf_unit_base  x in (0, 1] and finite y, the model's powers; any
//       other argument goes to cr_powf.
//
// Method. Each function is evaluated in double precision (argument reduction
// and Taylor series, constant tables computed with MPFR by
// tests/crmath/crmath_gen_tables.cpp) with a relative error below 2^-50
// (sin and cos below 2^20: 2^-49.99, tan there 2^-48.9); the bound is the
// sum of the roundings and series remainders stated at each kernel. The double result rounded once to float is the correctly rounded
// float unless the exact value may lie on the other side of a rounding
// boundary (a midpoint of two floats, or the overflow threshold): the code
// tests whether the double result lies within 2^-44 relative (64 times the
// bound) of a boundary, and only then evaluates again in double-double
// arithmetic (relative error below 2^-100 for the one-argument functions,
// 2^-88 for pow) and rounds that. For pow an exact x^y that is itself a
// midpoint (x^y with y = n/2^k, x an exact 2^k-th power, e.g.
// 66049^1.5 = 16974593) is detected exactly and rounded to even.
//
// sin, cos and tan below 2^20 (every angle the model forms) reduce |x| to
// N pi/64 + r, |r| <= pi/128, by Cody-Waite with pi/64 in three parts (28 +
// 28 + 53 bits), and combine a table of sin and cos of j pi/64 with short
// series in r. The fallback, and the double path from 2^20 on, reduce to
// k pi/2 + r, |r| <= pi/4: |x| < 2^20 by Cody-Waite with pi/2 in four parts
// (33 + 33 + 53 + 53 bits; the first two products are exact), larger |x| by
// Payne-Hanek: the 24-bit significand times a 192-bit window of 2/pi taken
// from a 512-bit table, exact in integer arithmetic, so that every finite
// float is reduced with a relative error below 2^-100.
//
// How the rounding is known to be correct.
//   The double paths: measured against MPFR over 2*10^6 arguments each
//   (3*10^6 for sin, cos and tan below 2^20, a third of them next to the
//   table cells' edges), the largest relative errors are 2^-51.1 (tan),
//   2^-51.2 (asin), 2^-51.6 (acos), 2^-51.5 (sin), 2^-51.7 (cos), 2^-51.8
//   (atan), 2^-53.0 (exp, pow): inside the bounds of the analysis, 2^6.9 or
//   more below the 2^-44 that sends an argument to the fallback.
//   One-argument functions, exhaustively (tests/crmath/crmath_exhaustive,
//   6 threads, GCC 12 -O2, glibc 2.36, MPFR 4.2.0): every one of the 2^32
//   float bit patterns (NaNs, infinities, subnormals included) for sin, cos
//   (half of them through cr_sincosf), tan, asin, acos, atan and exp;
//   0 mismatches. All seven two-tier (15-77 s each; sin 60 s, cos 60 s,
//   tan 77 s, asin 50 s, acos 51 s, atan 19 s, exp 43 s): where the C
//   library's double function lies farther than 2^-40 relative from a float
//   rounding boundary its nearest float must be the result, every other
//   float (and every NaN, infinite or zero result) is compared with MPFR.
//   (An earlier form of sin and cos, with the series on |r| <= pi/4 that
//   now serves only |x| >= 2^20, was also compared with MPFR at every float:
//   997 s and 673 s, 0 mismatches.)
//   pow: exhaustive over every x in [+0, 1] (1065353217 floats) for the
//   exponents 1.2, 1.31, -0.3055, -0.302, -0.2, -0.1, -0.01, 0.05, 0.093,
//   0.0984, 0.11, 0.14, 0.19, 0.25, 0.5, 1.5, 2, 3, -1, -0.5 (the model's
//   constant exponents and the ends and inside of its exponent ranges;
//   14-99 s each), and 10^10 pseudo-random pairs (powrandom: x any float in
//   (0, 1], y in the model's ranges or any |y| < 64; 233 s): 0 mismatches.
//   cr_powf_unit_base, the same way (4 threads): every x in [+0, 1] for the
//   same twenty exponents (11-39 s each) and 10^10 pseudo-random pairs
//   (powunitrandom, 178 s): 0 mismatches.
//   Beyond these runs pow rests on the two error bounds and the exact-case
//   test; a non-exact x^y within 2^-88 of a midpoint is not excluded by
//   proof.
//
// Requirements on the floating-point environment: IEEE binary64 arithmetic
// as written (SSE2, not x87, on 32-bit x86; no FMA contraction, which
// -ffp-contract=off forbids; no fast-math), round-to-nearest mode, gradual
// underflow (no flush-to-zero or denormals-are-zero). Pure functions: no
// state, no allocation, no library calls but sqrt on doubles (exact).

#include "crmath.h"
#include "crmath_bits.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#ifdef CRMATH_PROBE
// Test builds only: called with every double-path result (to measure its error).
void crmath_probe(double y);
#endif

namespace {

// ---------------------------------------------------------------- bits
using namespace crmath_bits;
// Nearest integer of |v| < 2^51 (ties to even), in the default rounding mode.
inline double nearest_int(double v) { return (v + 0x1.8p52) - 0x1.8p52; }

constexpr float QUIET_NAN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------- double-double
// A value hi + lo with |lo| <= ulp(hi)/2. Dekker's and Knuth's error-free
// transformations; they need IEEE double arithmetic as written (no FMA
// contraction, no extended precision), which the build guarantees.
struct DD {
    double hi;
    double lo;
};
inline DD two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}
inline DD fast_two_sum(double a, double b) {  // |a| >= |b| or a == 0
    const double s = a + b;
    return {s, b - (s - a)};
}
inline void split(double a, double& h, double& l) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    h = c - (c - a);
    l = a - h;
}
inline DD two_prod(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}
inline DD dd_add(DD a, DD b) {
    DD s = two_sum(a.hi, b.hi);
    const DD t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = fast_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return fast_two_sum(s.hi, s.lo);
}
inline DD dd_neg(DD a) { return {-a.hi, -a.lo}; }
inline DD dd_sub(DD a, DD b) { return dd_add(a, dd_neg(b)); }
inline DD dd_add_d(DD a, double b) { return dd_add(a, DD{b, 0.0}); }
inline DD dd_mul(DD a, DD b) {
    DD p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fast_two_sum(p.hi, p.lo);
}
inline DD dd_mul_d(DD a, double b) {
    DD p = two_prod(a.hi, b);
    p.lo += a.lo * b;
    return fast_two_sum(p.hi, p.lo);
}
inline DD dd_div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = dd_sub(a, dd_mul_d(b, q1));
    const double q2 = r.hi / b.hi;
    r = dd_sub(r, dd_mul_d(b, q2));
    const double q3 = r.hi / b.hi;
    return dd_add_d(fast_two_sum(q1, q2), q3);
}
inline DD dd_div_d(DD a, double d) {
    const double q1 = a.hi / d;
    const DD p = two_prod(q1, d);
    const double rem = ((a.hi - p.hi) - p.lo) + a.lo;
    return fast_two_sum(q1, rem / d);
}
inline DD dd_sqrt(DD a) {  // a > 0
    const double s = std::sqrt(a.hi);
    const DD r = dd_sub(a, two_prod(s, s));
    return fast_two_sum(s, r.hi / (2.0 * s));
}

// ---------------------------------------------------------------- rounding to float
// The double v rounded to float; values from FLT_MAX + ulp/2 on give
// infinity, as IEEE rounds them (a plain conversion of a double beyond the
// float range is undefined behaviour in C++).
constexpr double OVERFLOW_THRESHOLD = 0x1.ffffffp127;
inline float to_float(double v) {
    if (v >= OVERFLOW_THRESHOLD) return INF;
    if (v <= -OVERFLOW_THRESHOLD) return -INF;
    return static_cast<float>(v);
}
// The double value of the float with bits b (b at or above the infinity
// pattern counts as 2^128, the value where the rounding to +inf begins).
inline double float_grid_value(uint32_t b) {
    return b >= 0x7f800000u ? 0x1p128 : static_cast<double>(float_from_bits(b));
}
// The float rounding boundary (midpoint of two neighbouring floats, or the
// overflow threshold) nearest to the positive double v; NaN when v is a float.
inline double nearest_boundary(double v) {
    const float f = to_float(v);
    const uint32_t b = float_bits(f);
    const double df = float_grid_value(b);
    if (df == v) return std::numeric_limits<double>::quiet_NaN();
    const uint32_t nb = v > df ? b + 1 : b - 1;
    return 0.5 * (df + float_grid_value(nb));  // exact: both have at most 24 bits
}
// True when the exact value, known to lie within err of the positive double v,
// might round to a different float than v does.
inline bool ambiguous(double v, double err) {
    const double m = nearest_boundary(v);
    return std::fabs(v - m) <= err;  // false for m = NaN
}
// The float nearest hi + lo (ties to even), |lo| <= ulp(hi)/2.
float round_dd(DD v) {
    const bool negative = v.hi < 0.0;
    if (negative) v = dd_neg(v);
    float f = to_float(v.hi);
    const double m = nearest_boundary(v.hi);
    if (v.hi == m && v.lo != 0.0) {
        // hi sits on a boundary: lo decides; the hardware tie rule does not apply.
        const uint32_t b = float_bits(f);
        const bool f_above = static_cast<double>(f) > m;
        if (v.lo > 0.0 && !f_above) f = float_from_bits(b + 1);
        if (v.lo < 0.0 && f_above) f = float_from_bits(b - 1);
    }
    return negative ? -f : f;
}

// Relative error bound that the double paths below are checked against. Each
// double path has a relative error below 2^-50 (a few roundings of 2^-53 and
// series truncations below 2^-57, see each function); 2^-44 leaves a factor
// of 64.
// (Test builds may define CRMATH_ALWAYS_FALLBACK to send every argument to the
// fallback, so that the fallback itself can be checked.)
#ifdef CRMATH_ALWAYS_FALLBACK
constexpr double FAST_ERROR = std::numeric_limits<double>::infinity();
#else
constexpr double FAST_ERROR = 0x1p-44;
#endif

#ifndef CRMATH_PROBE
inline void crmath_probe(double) {}
#endif

// The test of finish below, for a result known to round to a normal float
// (or to be 0): sin, cos, tan, asin, acos and atan of |x| >= 2^-12, exp of
// -87 < x < 88.5. From the bits of y alone: the midpoints of two floats are
// the doubles whose 29 bits below the float precision are 2^28, and a
// window of 512 units in the last place of y is at least 2^-44 |y| (an
// edge of a binade is a float, 2^28 units from any midpoint). So it sends
// every argument to the fallback that finish sends, and a few more.
inline float finish_normal(double y, float (*slow)(float), float x) {
    crmath_probe(y);
#ifdef CRMATH_ALWAYS_FALLBACK
    return slow(x);
#else
    const uint64_t low = double_bits(y) & 0x1fffffffu;
    if (low - (0x10000000u - 512u) > 1024u) return static_cast<float>(y);
    return slow(x);
#endif
}

inline float finish(double y, float (*slow)(float), float x) {
    crmath_probe(y);
    if (!ambiguous(std::fabs(y), std::fabs(y) * FAST_ERROR)) return to_float(y);
    return slow(x);
}

// ---------------------------------------------------------------- constants (MPFR, tests/crmath/crmath_gen_tables.cpp)
// Fraction bits of 2/pi, 64 at a time, after 64 zero bits (the bits b_i,
// i <= 0, of the Payne-Hanek window).
constexpr uint64_t TWO_OVER_PI_BITS[9] = {
    0x0000000000000000ull, 0xa2f9836e4e441529ull, 0xfc2757d1f534ddc0ull,
    0xdb6295993c439041ull, 0xfe5163abdebbc561ull, 0xb7246e3a424dd2e0ull,
    0x06492eea09d1921cull, 0xfe1deb1cb129a73eull, 0xe88235f52ebb4484ull,
};
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
// pi/2 = PIO2_1 + PIO2_2 + PIO2_3 + PIO2_4 (33, 33, 53, 53 bits).
constexpr double PIO2_1 = 0x1.921fb544p+0;
constexpr double PIO2_2 = 0x1.0b4611a6p-34;
constexpr double PIO2_3 = 0x1.3198a2e037073p-69;
constexpr double PIO2_4 = 0x1.129024e088a68p-123;
constexpr DD PIO2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DD PI = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
// ln2/32 = LN2_32_1 + LN2_32_2 + LN2_32_3 (29, 53, 53 bits).
constexpr double LN2_32_1 = 0x1.62e42ffp-6;
constexpr double LN2_32_2 = -0x1.718432a1b0e26p-40;
constexpr double LN2_32_3 = -0x1.9ff0342542fc3p-95;
constexpr double INV_LN2_32 = 0x1.71547652b82fep+5;
constexpr DD LN2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
// LN2.hi cut to 45 bits, and the 8 bits it leaves: e times either is exact
// for |e| < 2^8.
constexpr double LN2_HEAD = 0x1.62e42fefa39p-1;
constexpr double LN2_MID = LN2.hi - LN2_HEAD;
// 2^(j/32), j = 0..31.
constexpr DD EXP2_TABLE[32] = {
    {0x1p+0, 0x0p+0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80dp-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f09p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e454p+0, 0x1.9d3e12dd8a18bp-54},
};
// atan(i/64), i = 0..64.
constexpr DD ATAN_TABLE[65] = {
    {0x0p+0, 0x0p+0},
    {0x1.fff555bbb729bp-7, -0x1.220c39d4dff5p-61},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60},
    {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58},
    {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57},
    {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61},
    {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57},
    {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57},
    {0x1.614840309cfe2p-2, -0x1.a725715711fp-56},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56},
    {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca504p-56},
    {0x1.c0db4c94ec9fp-2, -0x1.cc1ce70934c34p-56},
    {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57},
    {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},
    {0x1.0657e94db30dp-1, -0x1.d5b495f6349e6p-56},
    {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58},
    {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56},
    {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644fp-56},
    {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55},
    {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a95p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56},
    {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},
    {0x1.78f6bbd5d315ep-1, 0x1.406a08980374p-55},
    {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55},
    {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
// ln x: x = 2^e m, m in [1 + i/64, 1 + (i+1)/64): inv ~ 1/(1 + (i+1/2)/64) of
// 20 bits (m * inv is exact) and -ln(inv) as a double-double. Entries 0 and
// 63 are 1 and 1/2, so that ln x keeps its relative accuracy next to x = 1.
struct LogEntry {
    double inv;
    double neg_log_hi;
    double neg_log_lo;
};
constexpr LogEntry LOG_TABLE[64] = {
    {0x1p+0, 0x0p+0, 0x0p+0},  // exactly 1: ln x keeps its relative accuracy next to 1
    {0x1.f4466p-1, 0x1.7b90e87d5c4a3p-6, -0x1.5c02ed7767837p-60},
    {0x1.ecc08p-1, 0x1.39e82b9fec3ap-5, -0x1.5c243e29b1a65p-59},
    {0x1.e573ap-1, 0x1.b42eab1199da3p-5, -0x1.e5888c4dc1676p-60},
    {0x1.de5d6p-1, 0x1.1653e8ea397f3p-4, -0x1.709ddbaca6cd7p-60},
    {0x1.d77b6p-1, 0x1.51b0a1f061c61p-4, 0x1.a4bde8f74265bp-58},
    {0x1.d0cb6p-1, 0x1.8c341f631a2a3p-4, -0x1.4cd620018bdf8p-61},
    {0x1.ca4b4p-1, 0x1.c5e4bcf5bed8bp-4, 0x1.4f6c94a902b1fp-60},
    {0x1.c3f9p-1, 0x1.fec8831dc133bp-4, -0x1.5b12b97e7a378p-58},
    {0x1.bdd2cp-1, 0x1.1b728b52f6c24p-3, 0x1.47c9c89dc86d9p-58},
    {0x1.b7d6cp-1, 0x1.371fd401e90b8p-3, 0x1.de7be62b0b2bp-58},
    {0x1.b2036p-1, 0x1.526e713a1b5a1p-3, -0x1.74670a4f0b95cp-57},
    {0x1.ac57p-1, 0x1.6d6106719d25dp-3, -0x1.caad7be421ecep-57},
    {0x1.a6d02p-1, 0x1.87f9eb520cbeap-3, -0x1.bf997cf9c7fa2p-57},
    {0x1.a16d4p-1, 0x1.a23bbffe2b567p-3, 0x1.9371105cfef01p-59},
    {0x1.9c2d2p-1, 0x1.bc283042d98a7p-3, 0x1.4e1d2fa680548p-58},
    {0x1.970e4p-1, 0x1.d5c264b4fd355p-3, 0x1.70ae1da98b451p-57},
    {0x1.920fcp-1, 0x1.ef0aa2bdc665ap-3, 0x1.47656c00ec33dp-57},
    {0x1.8d302p-1, 0x1.040246cb4d2edp-2, 0x1.6b68f5189fa7bp-56},
    {0x1.886e6p-1, 0x1.1058bd1ae4ae2p-2, -0x1.9d819228227f2p-56},
    {0x1.83c98p-1, 0x1.1c89761699dc3p-2, -0x1.11d3b7f6fad9ep-60},
    {0x1.7f406p-1, 0x1.2895a0bde86a4p-2, -0x1.0a5b682d74d38p-57},
    {0x1.7ad22p-1, 0x1.347ddb2987d59p-2, 0x1.5915a1bfb7318p-56},
    {0x1.767dcp-1, 0x1.40432f686b3c6p-2, -0x1.0a9ac1ff59ae5p-56},
    {0x1.72428p-1, 0x1.4be60f5777c69p-2, -0x1.252c4b03d3e12p-57},
    {0x1.6e1f8p-1, 0x1.5767577455fb4p-2, 0x1.520f507f49fa1p-56},
    {0x1.6a13cp-1, 0x1.62c8542b9d247p-2, 0x1.7d8a9bce2731ep-57},
    {0x1.661ecp-1, 0x1.6e08fda2ba4b6p-2, -0x1.cf8dfa46cf076p-56},
    {0x1.623fap-1, 0x1.792a6b7dd4b3fp-2, -0x1.ee9a769357a4bp-61},
    {0x1.5e75cp-1, 0x1.842d10a1e8c69p-2, 0x1.24e0e0424af65p-56},
    {0x1.5ac06p-1, 0x1.8f11ccf3668bp-2, -0x1.01d53a5ac1c12p-61},
    {0x1.571eep-1, 0x1.99d933917eaf3p-2, 0x1.2da7778d38ac1p-56},
    {0x1.5390ap-1, 0x1.a483e68e5c457p-2, -0x1.50e3449e5daecp-56},
    {0x1.5015p-1, 0x1.af1297247788bp-2, 0x1.133999f6b417dp-58},
    {0x1.4cab8p-1, 0x1.b985a36931643p-2, 0x1.669a4fea8caafp-56},
    {0x1.4953ap-1, 0x1.c3dd74fcdad8ap-2, -0x1.898ec53b5036ep-59},
    {0x1.460ccp-1, 0x1.ce1ae5b85f4ddp-2, 0x1.ededc08017c81p-56},
    {0x1.42d66p-1, 0x1.d83e79d8a2fafp-2, -0x1.7d70bde8952fdp-57},
    {0x1.3fb02p-1, 0x1.e2485b27c77bbp-2, -0x1.8e32fbb69e9a4p-56},
    {0x1.3c996p-1, 0x1.ec398aa468f6dp-2, -0x1.a2ad40da6af89p-56},
    {0x1.3991cp-1, 0x1.f61248a70294ep-2, 0x1.85197cf2e19c5p-56},
    {0x1.3698ep-1, 0x1.ffd2de057f4a5p-2, -0x1.5341a7f846614p-57},
    {0x1.33ae4p-1, 0x1.04be035a9283bp-1, 0x1.9804e0ad16eacp-55},
    {0x1.30d1ap-1, 0x1.0986da357404fp-1, -0x1.d0f5c870d6p-59},
    {0x1.2e026p-1, 0x1.0e44919d1cd42p-1, 0x1.b74a5e74d521bp-56},
    {0x1.2b404p-1, 0x1.12f72bd93f515p-1, 0x1.4c8875155d0c3p-55},
    {0x1.288bp-1, 0x1.179eadbd899b1p-1, -0x1.00e79b96d340ap-55},
    {0x1.25e22p-1, 0x1.1c3b8e3713e7dp-1, -0x1.b0ba06cf7975bp-60},
    {0x1.23456p-1, 0x1.20cdda592ae2cp-1, -0x1.651d2aad1b146p-56},
    {0x1.20b48p-1, 0x1.2555a1e99032fp-1, 0x1.dcedb6f6f7e11p-56},
    {0x1.1e2fp-1, 0x1.29d369ec2b81bp-1, -0x1.bed4f43f30035p-56},
    {0x1.1bb4ap-1, 0x1.2e474aae4033bp-1, -0x1.fea7897af739p-55},
    {0x1.19454p-1, 0x1.32b12511220bap-1, 0x1.8fabaf0be1203p-56},
    {0x1.16e06p-1, 0x1.37118b1474b96p-1, 0x1.7c56e62f435f2p-59},
    {0x1.1486p-1, 0x1.3b6828a000863p-1, -0x1.438dda3c7d089p-55},
    {0x1.12358p-1, 0x1.3fb5d34d17aa6p-1, 0x1.6ed48551aa91ap-55},
    {0x1.0fefp-1, 0x1.43fa002f9ce77p-1, 0x1.e9ca19182e831p-55},
    {0x1.0db2p-1, 0x1.4835511ea8f1fp-1, 0x1.cffe4d9c4d2a1p-55},
    {0x1.0b7e6p-1, 0x1.4c67b73ccfab2p-1, -0x1.c434d868fb481p-58},
    {0x1.0954p-1, 0x1.509124c01716bp-1, 0x1.2e0ce9764d5abp-55},
    {0x1.07326p-1, 0x1.54b247b99949ep-1, -0x1.6eabada117beep-57},
    {0x1.05198p-1, 0x1.58cada5cd798dp-1, 0x1.84978841ed9eep-56},
    {0x1.03092p-1, 0x1.5cdb1486c18bbp-1, -0x1.9869dbfb80056p-56},
    {0x1p-1, 0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56},  // exactly 1/2: ln2, cancels e*ln2 next to 1
};

// ---------------------------------------------------------------- argument reduction
// |x| = k pi/2 + r, |r| <= pi/4 (a little more in the Cody-Waite range);
// quadrant = k mod 4. The double-double r has a relative error below 2^-100.
struct Reduced {
    int quadrant;
    DD r;
};

// Cody-Waite for |x| < 2^20: k has at most 20 bits, so k*PIO2_1 and
// k*PIO2_2 are exact, |x| - k*PIO2_1 is exact (both are multiples of 2^-32
// and the difference is below 1), and the rest is summed error-free.
inline Reduced reduce_medium(double ax, bool precise) {
    const double k = nearest_int(ax * TWO_OVER_PI);
    const int quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
    const double r1 = ax - k * PIO2_1;
    if (!precise) {
        // Relative error of r below 2^-52: one rounding in r1 - k*PIO2_2
        // (2^-53 relative), one of k*PIO2_3 (below 2^-101 absolute), pi/2
        // truncated at 2^-121 relative (below 2^-101 absolute), while
        // |r| > 2^-28 for every float from pi/4 to 2^20 (smallest
        // 2^-27.83, at x = 0x1.f9cbe2p+7).
        return {quadrant, {(r1 - k * PIO2_2) - k * PIO2_3, 0.0}};
    }
    DD r = two_sum(r1, -(k * PIO2_2));
    r = dd_sub(r, two_prod(k, PIO2_3));
    r = dd_add_d(r, -(k * PIO2_4));
    return {quadrant, r};
}

// Payne-Hanek for |x| >= 2^20: |x| = m 2^e (m < 2^24 an integer) times a
// 192-bit window of 2/pi that starts at the bit worth 2 after the
// multiplication (earlier bits add multiples of 4). The product is exact;
// the bits of 2/pi left out change the fraction by less than 2^-166.
Reduced reduce_large(uint32_t abs_bits) {
    const uint64_t m = (abs_bits & 0x7fffffu) | 0x800000u;
    const int e = static_cast<int>(abs_bits >> 23) - 150;  // |x| = m 2^e, e >= -3
    const int offset = e - 1 + 63;                         // bit b_(e-1) in the padded table
    const int word = offset >> 6;
    const int shift = offset & 63;
    uint64_t w[3];
    for (int t = 0; t < 3; ++t) {
        w[t] = shift == 0 ? TWO_OVER_PI_BITS[word + t]
                          : (TWO_OVER_PI_BITS[word + t] << shift) | (TWO_OVER_PI_BITS[word + t + 1] >> (64 - shift));
    }
    // Exact product m * W in 32-bit digits (no 128-bit type needed).
    uint64_t digit[6];
    uint64_t acc = 0;
    for (int i = 5; i >= 0; --i) {
        const uint64_t d = (w[i >> 1] >> ((i & 1) ? 0 : 32)) & 0xffffffffu;
        acc += m * d;
        digit[i] = acc & 0xffffffffu;
        acc >>= 32;
    }
    // Product / 2^190 = 4j + quadrant + fraction.
    const uint64_t top = (digit[0] << 32) | digit[1];
    int quadrant = static_cast<int>(top >> 62);
    constexpr uint64_t MASK62 = (1ull << 62) - 1;
    uint64_t a = top & MASK62;
    uint64_t b = (digit[2] << 32) | digit[3];
    uint64_t c = (digit[4] << 32) | digit[5];
    const bool negative = (a >> 61) != 0;  // fraction >= 1/2: take k + 1
    if (negative) {
        quadrant = (quadrant + 1) & 3;
        c = ~c + 1;
        bool carry = c == 0;
        b = ~b + (carry ? 1 : 0);
        carry = carry && b == 0;
        a = (~a + (carry ? 1 : 0)) & MASK62;
    }
    // |fraction| = a 2^-62 + b 2^-126 + c 2^-190, summed from 32-bit pieces.
    DD f = two_sum(static_cast<double>(a >> 32) * 0x1p-30, static_cast<double>(a & 0xffffffffu) * 0x1p-62);
    f = dd_add_d(f, static_cast<double>(b >> 32) * 0x1p-94);
    f = dd_add_d(f, static_cast<double>(b & 0xffffffffu) * 0x1p-126);
    f = dd_add_d(f, static_cast<double>(c >> 32) * 0x1p-158);
    f = dd_add_d(f, static_cast<double>(c & 0xffffffffu) * 0x1p-190);
    DD r = dd_mul(f, PIO2);
    if (negative) r = dd_neg(r);
    return {quadrant, r};
}

inline Reduced reduce(uint32_t abs_bits, bool precise) {
    if (abs_bits < 0x49800000u) return reduce_medium(static_cast<double>(float_from_bits(abs_bits)), precise);
    return reduce_large(abs_bits);
}

// ---------------------------------------------------------------- sine and cosine below 2^20
// |x| = N pi/64 + r for |x| < 2^20, |r| <= pi/128 (1 + 2^-28): N from the
// rounded product |x| 64/pi, which may miss the nearest integer by one only
// where |r| is within 2^-28.6 pi/64 of pi/128. pi/64 = PIO64_1 + PIO64_2 +
// PIO64_3 (28, 28, 53 bits; what is left out is below 2^-118): N < 2^24.35,
// so N*PIO64_1 and N*PIO64_2 are exact; |x| - N*PIO64_1 is exact (both are
// multiples of 2^-31 once |x| >= pi/128, the difference is below 2^-5; below
// pi/128, N = 0). Two subtractions round, by 2^-53 |r| each, N*PIO64_3 by
// at most 2^-88.6: the computed r is within 2^-52 |r| + 2^-87.6 of the exact
// one. At the multiples of pi/2 (N = 0 mod 32), |r| > 2^-28 for every float
// from pi/4 to 2^20 (smallest 2^-27.83, at x = 0x1.f9cbe2p+7), so there the
// error is below 2^-52 |r| (1 + 2^-7).
constexpr double SIXTY_FOUR_OVER_PI = 0x1.45f306dc9c883p+4;
constexpr double PIO64_1 = 0x1.921fb54p-5;
constexpr double PIO64_2 = 0x1.10b4612p-35;
constexpr double PIO64_3 = -0x1.676733ae8fe48p-65;
// sin and cos of j pi/64, j = 0..31, each as hi + lo (good to 2^-106).
struct SinCosEntry {
    double sin_hi;
    double sin_lo;
    double cos_hi;
    double cos_lo;
};
constexpr SinCosEntry SINCOS_TABLE[32] = {
    {0x0p+0, 0x0p+0, 0x1p+0, 0x0p+0},
    {0x1.91f65f10dd814p-5, -0x1.912bd0d569a9p-61, 0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57},
    {0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60, 0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55},
    {0x1.2c8106e8e613ap-3, 0x1.13000a89a11ep-58, 0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55},
    {0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57, 0x1.f6297cff75cbp-1, 0x1.562172a361fd3p-56},
    {0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57, 0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56},
    {0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56, 0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55},
    {0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf62p-62, 0x1.e212104f686e5p-1, -0x1.014c76c126527p-55},
    {0x1.87de2a6aea963p-2, -0x1.72cedd3d5a61p-57, 0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56},
    {0x1.b5d1009e15ccp-2, 0x1.5b362cb974183p-57, 0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58},
    {0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58, 0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56},
    {0x1.073879922ffeep-1, -0x1.a5a014347406cp-55, 0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55},
    {0x1.1c73b39ae68c8p-1, 0x1.b25dd267f66p-55, 0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60},
    {0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57, 0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55},
    {0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57, 0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55},
    {0x1.57d69348cecap-1, -0x1.75720992bfbb2p-55, 0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56},
    {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55, 0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55},
    {0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56, 0x1.57d69348cecap-1, -0x1.75720992bfbb2p-55},
    {0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55, 0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57},
    {0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55, 0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57},
    {0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60, 0x1.1c73b39ae68c8p-1, 0x1.b25dd267f66p-55},
    {0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55, 0x1.073879922ffeep-1, -0x1.a5a014347406cp-55},
    {0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56, 0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58},
    {0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58, 0x1.b5d1009e15ccp-2, 0x1.5b362cb974183p-57},
    {0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56, 0x1.87de2a6aea963p-2, -0x1.72cedd3d5a61p-57},
    {0x1.e212104f686e5p-1, -0x1.014c76c126527p-55, 0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf62p-62},
    {0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55, 0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56},
    {0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56, 0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57},
    {0x1.f6297cff75cbp-1, 0x1.562172a361fd3p-56, 0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57},
    {0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55, 0x1.2c8106e8e613ap-3, 0x1.13000a89a11ep-58},
    {0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55, 0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60},
    {0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57, 0x1.91f65f10dd814p-5, -0x1.912bd0d569a9p-61},
};

// The angle of a float |x| < 2^20: quadrant (N div 32) mod 4, the table index
// j = N mod 32 and r; |x| = quadrant pi/2 + (j pi/64 + r) modulo 2 pi.
struct SmallReduced {
    int quadrant;
    int j;
    double r;
};
inline SmallReduced reduce_small(double ax) {
    const double n = nearest_int(ax * SIXTY_FOUR_OVER_PI);
    const int ni = static_cast<int>(n);
    const double r = ((ax - n * PIO64_1) - n * PIO64_2) - n * PIO64_3;
    return {(ni >> 5) & 3, ni & 31, r};
}

// sin and cos of theta = j pi/64 + r, from the table and sin r = r + r^3 p(r^2),
// cos r = 1 + r^2 q(r^2) (Taylor to r^7 and r^8; for |r| <= 0.02455 the terms
// left out are below 2^-61 |r| and 2^-75):
//   sin theta = S + (S_lo + (S (cos r - 1) + C sin r)),
//   cos theta = C + (C_lo + (C (cos r - 1) - S sin r)).
// Error of sin theta, u = 2^-53. j = 0: it is the computed sin r itself:
// the reduction's 2u|r| (1 + 2^-7), the series' roundings (about 5u on a
// term below 2^-13 |r|) and the final addition's u: below 3.02u = 2^-51.4
// relative. j >= 1: the result R = |sin theta| >= sin(pi/128) (1 - 2^-27)
// and A = |C sin r| <= cos(pi/64) sin(pi/128 (1 + 2^-28)) < R, so with the
// reduction 2.01u A, the rounding of sin r 1.01u A, of C sin r u A, C's own
// error (C_lo is left out in that product) u A, the two inner additions
// 2.01u R (|S (cos r - 1)| < 2^-16 R, its error negligible) and the last u R
// the error is below 8.04u R = 2^-49.99 R (the worst is j = 1 with r near
// -pi/128, where the terms cancel to a third; for j >= 2 it is below 4u).
// cos theta: the same with S and C exchanged, j = 0 gives 1 + (cos r - 1)
// within 1.01u, the worst is j = 31.
inline void sincos_small(int j, double r, double& s, double& c) {
    const double r2 = r * r;
    const double sr = r + r * (r2 * (-1.0 / 6.0 + r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0))));
    const double cm = r2 * (-0.5 + r2 * (1.0 / 24.0 + r2 * (-1.0 / 720.0 + r2 * (1.0 / 40320.0))));
    const SinCosEntry& t = SINCOS_TABLE[j];
    s = t.sin_hi + (t.sin_lo + (t.sin_hi * cm + t.cos_hi * sr));
    c = t.cos_hi + (t.cos_lo + (t.cos_hi * cm - t.sin_hi * sr));
}

// ---------------------------------------------------------------- double kernels
// Taylor series, |r| <= 0.786: the first term left out is below 2^-66
// relative (sin: r^19/19!, cos: r^20/20!); Horner's rounding adds about 2^-53.
inline double sin_kernel(double r) {
    const double r2 = r * r;
    const double p =
        -1.0 / 6.0 +
        r2 * (1.0 / 120.0 +
              r2 * (-1.0 / 5040.0 +
                    r2 * (1.0 / 362880.0 +
                          r2 * (-1.0 / 39916800.0 +
                                r2 * (1.0 / 6227020800.0 +
                                      r2 * (-1.0 / 1307674368000.0 + r2 * (1.0 / 355687428096000.0)))))));
    return r + r * (r2 * p);
}
inline double cos_kernel(double r) {
    const double r2 = r * r;
    const double p =
        -0.5 +
        r2 * (1.0 / 24.0 +
              r2 * (-1.0 / 720.0 +
                    r2 * (1.0 / 40320.0 +
                          r2 * (-1.0 / 3628800.0 +
                                r2 * (1.0 / 479001600.0 +
                                      r2 * (-1.0 / 87178291200.0 +
                                            r2 * (1.0 / 20922789888000.0 +
                                                  r2 * (-1.0 / 6402373705728000.0))))))));
    return 1.0 + r2 * p;
}
// atan for 0 <= z (any double, +inf included): atan z = atan(c) + atan(v)
// with c = i/64 nearest z, v = (z - c)/(1 + c z), |v| <= 1/128 (z - c is
// exact: Sterbenz, or c = 0); for z > 1, pi/2 - atan(1/z) the same way. The
// series to v^7 leaves out below 2^-59 relative; about four roundings of
// 2^-53 otherwise.
inline double atan_series(double v) {
    const double v2 = v * v;
    const double p = -1.0 / 3.0 + v2 * (1.0 / 5.0 + v2 * (-1.0 / 7.0));
    return v + v * (v2 * p);
}
inline double atan_positive(double z) {
    if (z <= 1.0) {
        const int i = static_cast<int>(z * 64.0 + 0.5);
        const double c = i * 0x1p-6;
        const double v = (z - c) / (1.0 + c * z);
        return ATAN_TABLE[i].hi + (ATAN_TABLE[i].lo + atan_series(v));
    }
    if (z > 0x1p60) return PIO2.hi + (PIO2.lo - 1.0 / z);
    const int i = static_cast<int>(64.0 / z + 0.5);
    const double c = i * 0x1p-6;
    const double v = (1.0 - c * z) / (z + c);
    return (PIO2.hi - ATAN_TABLE[i].hi) + ((PIO2.lo - ATAN_TABLE[i].lo) - atan_series(v));
}

// exp(th + tl), |th| < 110: th + tl = (32k + j) ln2/32 + r, |r| <= 0.0109,
// exp = 2^k 2^(j/32) exp(r). r: th - n*LN2_32_1 is exact (Sterbenz, n*LN2_32_1
// exact for |n| < 2^24), then two roundings below 2^-59 absolute; the series
// to r^6 leaves out below 2^-58 relative; the table is good to 2^-106.
inline double exp_core(double th, double tl) {
    const double n = nearest_int(th * INV_LN2_32);
    const double r = ((th - n * LN2_32_1) - n * LN2_32_2) + tl;
    const int64_t ni = static_cast<int64_t>(n);
    const int j = static_cast<int>(ni & 31);
    const int k = static_cast<int>(ni >> 5);
    const double q =
        r * (1.0 + r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0 + r * (1.0 / 720.0))))));
    const DD t = EXP2_TABLE[j];
    return (t.hi + (t.lo + t.hi * q)) * power_of_two(k);
}

// ---------------------------------------------------------------- double-double kernels (the fallback)
// Taylor series in double-double, |r| <= 0.786: the terms left out are below
// 2^-112; each step rounds by about 2^-104.
void dd_sincos_kernel(DD r, DD& s, DD& c) {
    const DD r2 = dd_mul(r, r);
    DD ps = {1.0, 0.0};
    DD pc = {1.0, 0.0};
    for (int n = 15; n >= 1; --n) {
        ps = dd_sub(DD{1.0, 0.0}, dd_div_d(dd_mul(r2, ps), static_cast<double>((2 * n) * (2 * n + 1))));
        pc = dd_sub(DD{1.0, 0.0}, dd_div_d(dd_mul(r2, pc), static_cast<double>((2 * n - 1) * (2 * n))));
    }
    s = dd_mul(r, ps);
    c = pc;
}
// atan of z >= 0 (finite) by two Newton steps on tan y = z from the double
// atan (each squares the relative error, 2^-50 -> 2^-100 -> rounding).
DD dd_atan_positive(DD z) {
    const bool invert = z.hi > 1.0;
    if (invert) z = dd_div(DD{1.0, 0.0}, z);
    DD y = {atan_positive(z.hi), 0.0};
    for (int step = 0; step < 2; ++step) {
        DD s, c;
        dd_sincos_kernel(y, s, c);
        y = dd_add(y, dd_mul(dd_sub(dd_mul(z, c), s), c));
    }
    return invert ? dd_sub(PIO2, y) : y;
}
// exp(t), |t.hi| < 110, relative error below 2^-100 (series to r^13: 2^-117).
DD dd_exp(DD t) {
    const double n = nearest_int(t.hi * INV_LN2_32);
    DD r = two_sum(t.hi - n * LN2_32_1, t.lo);
    r = dd_sub(r, two_prod(n, LN2_32_2));
    r = dd_add_d(r, -(n * LN2_32_3));
    DD p = {1.0, 0.0};
    for (int i = 13; i >= 1; --i) p = dd_add_d(dd_div_d(dd_mul(r, p), static_cast<double>(i)), 1.0);
    const int64_t ni = static_cast<int64_t>(n);
    p = dd_mul(p, EXP2_TABLE[ni & 31]);
    const double scale = power_of_two(static_cast<int>(ni >> 5));
    return {p.hi * scale, p.lo * scale};
}
// ln x for a positive finite double x: x = 2^e m, m in [0.707, 1.414],
// ln m = 2 atanh(s), s = (m - 1)/(m + 1), |s| <= 0.172; series to s^45
// (left out below 2^-112); relative error below 2^-100.
DD dd_log(double x) {
    uint64_t bits = double_bits(x);
    int e = static_cast<int>(bits >> 52) - 1023;
    double m = double_from_bits((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++e;
    }
    const double u = m - 1.0;  // exact
    const DD s = dd_div(DD{u, 0.0}, DD{2.0 + u, 0.0});
    const DD s2 = dd_mul(s, s);
    DD p = dd_div_d(DD{1.0, 0.0}, 45.0);
    for (int n = 21; n >= 0; --n) p = dd_add(dd_div_d(DD{1.0, 0.0}, 2.0 * n + 1.0), dd_mul(s2, p));
    const DD ln_m = dd_mul_d(dd_mul(s, p), 2.0);
    return dd_add(dd_mul_d(LN2, static_cast<double>(e)), ln_m);
}

// ---------------------------------------------------------------- fallbacks
// Used when the double result is within FAST_ERROR of a rounding boundary.

float sin_slow(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    const Reduced red = reduce(ab, true);
    DD s, c;
    dd_sincos_kernel(red.r, s, c);
    DD v = (red.quadrant & 1) ? c : s;
    if (red.quadrant & 2) v = dd_neg(v);
    if (x < 0.0f) v = dd_neg(v);
    return round_dd(v);
}
float cos_slow(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    const Reduced red = reduce(ab, true);
    DD s, c;
    dd_sincos_kernel(red.r, s, c);
    DD v = (red.quadrant & 1) ? s : c;
    if (((red.quadrant + 1) >> 1) & 1) v = dd_neg(v);
    return round_dd(v);
}
float tan_slow(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    const Reduced red = reduce(ab, true);
    DD s, c;
    dd_sincos_kernel(red.r, s, c);
    DD v = (red.quadrant & 1) ? dd_neg(dd_div(c, s)) : dd_div(s, c);
    if (x < 0.0f) v = dd_neg(v);
    return round_dd(v);
}
float atan_slow(float x) {
    DD v = dd_atan_positive(DD{std::fabs(static_cast<double>(x)), 0.0});
    if (x < 0.0f) v = dd_neg(v);
    return round_dd(v);
}
// asin x = atan(x / sqrt(1 - x^2)); 1 - x^2 exact in double-double.
float asin_slow(float x) {
    const double ax = std::fabs(static_cast<double>(x));
    const DD one_minus = dd_sub(DD{1.0, 0.0}, two_prod(ax, ax));
    const DD root = dd_sqrt(one_minus);
    DD v = root.hi >= ax ? dd_atan_positive(dd_div(DD{ax, 0.0}, root))
                         : dd_sub(PIO2, dd_atan_positive(dd_div(root, DD{ax, 0.0})));
    if (x < 0.0f) v = dd_neg(v);
    return round_dd(v);
}
// acos x = 2 atan(sqrt((1 - x)/(1 + x))); 1 - x and 1 + x are exact.
float acos_slow(float x) {
    const double xd = x;
    const double num = 1.0 - xd;
    const double den = 1.0 + xd;
    DD v;
    if (num <= den) {
        v = dd_mul_d(dd_atan_positive(dd_sqrt(dd_div(DD{num, 0.0}, DD{den, 0.0}))), 2.0);
    } else {
        v = dd_sub(PI, dd_mul_d(dd_atan_positive(dd_sqrt(dd_div(DD{den, 0.0}, DD{num, 0.0}))), 2.0));
    }
    return round_dd(v);
}
float exp_slow(float x) { return round_dd(dd_exp(DD{static_cast<double>(x), 0.0})); }

// ---------------------------------------------------------------- pow helpers
// 0 not an integer, 1 odd integer, 2 even integer (y finite, not 0).
int integer_class(float y) {
    const float ay = std::fabs(y);
    if (ay >= 0x1p24f) return 2;
    if (ay < 1.0f) return 0;
    const int64_t n = static_cast<int64_t>(ay);
    if (static_cast<float>(n) != ay) return 0;
    return (n & 1) ? 1 : 2;
}

// ln x as a double-double for a positive finite float x, relative error below
// 2^-59: x = 2^e m, m = (1 + i/64 + ...) , u = m inv_i - 1 exact, |u| < 1/64,
// ln(1 + u) = u + u^2 p(u) with the series to u^12 (left out below 2^-66 u).
DD log_fast(float x) {
    uint32_t bits = float_bits(x);
    int e = 0;
    if (bits < 0x00800000u) {  // subnormal: scale by 2^23
        bits = float_bits(x * 0x1p23f);
        e = -23;
    }
    e += static_cast<int>(bits >> 23) - 127;
    const uint32_t mant = bits & 0x7fffffu;
    const double m = float_from_bits(mant | 0x3f800000u);
    const LogEntry& entry = LOG_TABLE[mant >> 17];
    const double u = m * entry.inv - 1.0;  // exact
    const double tail =
        u * u *
        (-0.5 +
         u * (1.0 / 3.0 +
              u * (-0.25 +
                   u * (0.2 +
                        u * (-1.0 / 6.0 +
                             u * (1.0 / 7.0 +
                                  u * (-0.125 +
                                       u * (1.0 / 9.0 + u * (-0.1 + u * (1.0 / 11.0 + u * (-1.0 / 12.0)))))))))));
    DD s = dd_add(two_prod(static_cast<double>(e), LN2.hi), DD{entry.neg_log_hi, entry.neg_log_lo});
    s = dd_add_d(s, u);
    s.lo += tail + static_cast<double>(e) * LN2.lo;
    return fast_two_sum(s.hi, s.lo);
}

// LOG_TABLE with -ln(inv) cut at 2^-45: head a multiple of 2^-45 (below it,
// as LN2_HEAD is of ln 2), rest = the bits below plus the low part, one
// rounding of 2^-99 at most. Formed at compile time from LOG_TABLE.
struct AlignedLogEntry {
    double inv;
    double neg_log_head;
    double neg_log_rest;
};
struct AlignedLogTable {
    AlignedLogEntry entry[64];
    constexpr AlignedLogTable() : entry() {
        for (int i = 0; i < 64; ++i) {
            const LogEntry& e = LOG_TABLE[i];
            const double head = static_cast<double>(static_cast<int64_t>(e.neg_log_hi * 0x1p45)) * 0x1p-45;
            entry[i] = {e.inv, head, (e.neg_log_hi - head) + e.neg_log_lo};
        }
    }
};
constexpr AlignedLogTable ALIGNED_LOG_TABLE;
static_assert(ALIGNED_LOG_TABLE.entry[63].neg_log_head == LN2_HEAD, "next to 1 the heads of ln 2 cancel exactly");

// ln x for x in (0, 1] (bits 1 .. 0x3f800000) as a double-double: the
// reduction of log_fast, with the sums made exact by alignment and the
// series in Estrin's scheme (the same terms, four products and additions
// deep instead of twelve). x = 2^e m, u = m inv - 1 as in log_fast:
//   ln x = (e LN2_HEAD + head + u) + (tail + rest + e LN2_MID + e LN2.lo).
// The first sum is exact: each term is a multiple of 2^-45 (u one of 2^-43:
// m has 23 fraction bits, inv 20 bits) and the sum is below 2^7 in
// magnitude. The second rounds a few times; its terms are below 2^-15
// (tail), 2^-37 and 2^-48, so its roundings are below 2^-66 absolute and
// 2^-52 |tail| plus 2^-53 |ln x|. The series' own roundings are below 3.5
// units of 2^-53 |tail| (u^2, the sum of the groups and the last product;
// the groups' own roundings are scaled by |u| <= 2^-7), and |tail| <=
// u^2/2 (1 + 2^-6) is at most 2^-8 |ln x| (next to 1, u = x - 1 and ln x ~
// u; elsewhere |ln x| >= 2^-7 and |tail| <= 2^-15). Relative error below
// 2^-58.5. Measured against MPFR over every 97th float in (0, 1], every
// 13th in [0.5, 1] and every float in [0.99, 1]: 2^-59.37 at most (at x =
// 0x1.fc005cp-1, where u = -2^-7; log_fast's largest there is 2^-60.4).
DD log_unit_base(uint32_t bits) {
    const float x = float_from_bits(bits);
    int e = 0;
    if (bits < 0x00800000u) {  // subnormal: scale by 2^23
        bits = float_bits(x * 0x1p23f);
        e = -23;
    }
    e += static_cast<int>(bits >> 23) - 127;
    const uint32_t mant = bits & 0x7fffffu;
    const double m = float_from_bits(mant | 0x3f800000u);
    const AlignedLogEntry& entry = ALIGNED_LOG_TABLE.entry[mant >> 17];
    const double u = m * entry.inv - 1.0;  // exact
    const double u2 = u * u;
    const double u4 = u2 * u2;
    const double a0 = -0.5 + u * (1.0 / 3.0);
    const double a1 = -0.25 + u * 0.2;
    const double a2 = -1.0 / 6.0 + u * (1.0 / 7.0);
    const double a3 = -0.125 + u * (1.0 / 9.0);
    const double a4 = -0.1 + u * (1.0 / 11.0);
    const double b0 = a0 + u2 * a1;
    const double b1 = a2 + u2 * a3;
    const double b2 = a4 + u2 * (-1.0 / 12.0);
    const double tail = u2 * ((b0 + u4 * b1) + (u4 * u4) * b2);
    const double ed = e;
    const double head = (ed * LN2_HEAD + entry.neg_log_head) + u;  // exact
    const double rest = tail + ((entry.neg_log_rest + ed * LN2_MID) + ed * LN2.lo);
    return fast_two_sum(head, rest);
}

// exp_core with its series grouped as in Estrin's scheme (the same terms,
// three products deep instead of six): the roundings of q stay below 2^-58
// of the result (|q| <= 0.011), as in exp_core.
inline double exp_core_short_chain(double th, double tl) {
    const double n = nearest_int(th * INV_LN2_32);
    const double r = ((th - n * LN2_32_1) - n * LN2_32_2) + tl;
    const int64_t ni = static_cast<int64_t>(n);
    const int j = static_cast<int>(ni & 31);
    const int k = static_cast<int>(ni >> 5);
    const double r2 = r * r;
    const double q = r * ((1.0 + r * 0.5) + r2 * ((1.0 / 6.0 + r * (1.0 / 24.0)) + r2 * (1.0 / 120.0 + r * (1.0 / 720.0))));
    const DD t = EXP2_TABLE[j];
    return (t.hi + (t.lo + t.hi * q)) * power_of_two(k);
}

// x^(n/2^k) == target exactly? (x > 0, target > 0, both doubles of floats or
// float midpoints.) A power x^y with y = n/2^k (n odd) is a dyadic rational
// only when x is an exact 2^k-th power; then b = x^(1/2^k) and b^n is formed
// exactly or shown not to have at most 25 significant bits.
bool pow_equals(double x, float y, double target) {
    uint32_t yb = float_bits(y) & 0x7fffffffu;
    int ye = static_cast<int>(yb >> 23);
    int64_t n = (yb & 0x7fffff) | (ye != 0 ? 0x800000 : 0);
    ye = (ye != 0 ? ye : 1) - 150;  // |y| = n 2^ye
    while ((n & 1) == 0 && ye < 0) {
        n >>= 1;
        ++ye;
    }
    const bool negative = y < 0.0f;
    double b = x;
    if (ye < 0) {
        for (int i = 0; i < -ye; ++i) {
            const double s = std::sqrt(b);
            const DD sq = two_prod(s, s);
            if (sq.hi != b || sq.lo != 0.0) return false;
            b = s;
        }
    }
    // b^N (N = n 2^max(ye,0)) == target, or b^-N == target.
    const uint64_t bb = double_bits(b);
    const bool b_power_of_two = (bb & 0x000fffffffffffffull) == 0;
    if (b_power_of_two) {
        const double eb = static_cast<double>(static_cast<int>(bb >> 52) - 1023);
        const double big_n = static_cast<double>(n) * static_cast<double>(int64_t{1} << (ye > 0 ? (ye > 40 ? 40 : ye) : 0));
        const double exponent = (negative ? -eb : eb) * big_n;
        if (exponent < -1074.0 || exponent > 1023.0) return false;
        const uint64_t tb = double_bits(target);
        if ((tb & 0x000fffffffffffffull) != 0) return false;
        return static_cast<double>(static_cast<int>(tb >> 52) - 1023) == exponent;
    }
    // b has an odd factor >= 3: b^N needs more than 25 bits once N > 15, and
    // a negative power is not dyadic.
    if (negative || ye > 4 || n > 15) return false;
    const int64_t big_n = n << (ye > 0 ? ye : 0);
    if (big_n > 15) return false;
    double acc = b;
    for (int64_t i = 1; i < big_n; ++i) {
        const DD p = two_prod(acc, b);
        if (p.lo != 0.0) return false;
        acc = p.hi;
    }
    return acc == target;
}

float pow_slow(float ax, float y, bool negative_result) {
    const DD t = dd_mul_d(dd_log(static_cast<double>(ax)), static_cast<double>(y));
    DD v = dd_exp(t);
    // Relative error of v below 2^-88 (t absolute error below 2^-95 for
    // |t| < 110). Within that of a boundary only an exact case remains.
    const double boundary = nearest_boundary(v.hi);
    if (std::fabs(v.hi - boundary) <= std::fabs(v.hi) * 0x1p-80 &&
        pow_equals(static_cast<double>(ax), y, boundary)) {
        const float f = to_float(boundary);  // the tie, to even
        return negative_result ? -f : f;
    }
    if (negative_result) v = dd_neg(v);
    return round_dd(v);
}

}  // namespace

// ---------------------------------------------------------------- the functions

// a when pick, else b; and y with its sign flipped when flip. Without
// branches: the quadrant and the sign of an angle are not predictable.
inline double pick(bool choose_a, double a, double b) {
    const uint64_t mask = -static_cast<uint64_t>(choose_a);
    return double_from_bits((double_bits(a) & mask) | (double_bits(b) & ~mask));
}
inline double flip_sign(double y, uint32_t flip) {
    return double_from_bits(double_bits(y) ^ (static_cast<uint64_t>(flip & 1u) << 63));
}

// Below 2^20 (every angle the model forms) the table path, beyond it the
// Payne-Hanek reduction and the series on |r| <= pi/4.
constexpr uint32_t SMALL_LIMIT_BITS = 0x49800000u;  // 2^20

float cr_sinf(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    if (ab >= 0x7f800000u) return x - x;  // NaN for NaN and +-inf
    if (ab < 0x39800000u) return x;       // |x| < 2^-12: |sin x - x| < 2^-26.5 |x|
    double y;
    if (ab < SMALL_LIMIT_BITS) {
        const SmallReduced red = reduce_small(std::fabs(static_cast<double>(x)));
        double s, c;
        sincos_small(red.j, red.r, s, c);
        y = flip_sign(pick(red.quadrant & 1, c, s), static_cast<uint32_t>(red.quadrant >> 1));
    } else {
        const Reduced red = reduce_large(ab);
        y = (red.quadrant & 1) ? cos_kernel(red.r.hi) : sin_kernel(red.r.hi);
        if (red.quadrant & 2) y = -y;
    }
    y = flip_sign(y, ab != float_bits(x));
    return finish_normal(y, sin_slow, x);
}

float cr_cosf(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    if (ab >= 0x7f800000u) return x - x;
    if (ab < 0x39800000u) return 1.0f;  // |x| < 2^-12: 1 - x^2/2 > 1 - 2^-25
    double y;
    if (ab < SMALL_LIMIT_BITS) {
        const SmallReduced red = reduce_small(std::fabs(static_cast<double>(x)));
        double s, c;
        sincos_small(red.j, red.r, s, c);
        y = flip_sign(pick(red.quadrant & 1, s, c), static_cast<uint32_t>((red.quadrant + 1) >> 1));
    } else {
        const Reduced red = reduce_large(ab);
        y = (red.quadrant & 1) ? sin_kernel(red.r.hi) : cos_kernel(red.r.hi);
        if (((red.quadrant + 1) >> 1) & 1) y = -y;
    }
    return finish_normal(y, cos_slow, x);
}

void cr_sincosf(float x, float& s, float& c) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    if (ab >= 0x7f800000u) {
        s = x - x;
        c = s;
        return;
    }
    if (ab < 0x39800000u) {
        s = x;
        c = 1.0f;
        return;
    }
    int quadrant;
    double ks, kc;
    if (ab < SMALL_LIMIT_BITS) {
        const SmallReduced red = reduce_small(std::fabs(static_cast<double>(x)));
        sincos_small(red.j, red.r, ks, kc);
        quadrant = red.quadrant;
    } else {
        const Reduced red = reduce_large(ab);
        ks = sin_kernel(red.r.hi);
        kc = cos_kernel(red.r.hi);
        quadrant = red.quadrant;
    }
    const uint32_t q = static_cast<uint32_t>(quadrant);
    const double ys = flip_sign(pick(q & 1, kc, ks), (q >> 1) ^ (ab != float_bits(x) ? 1u : 0u));
    const double yc = flip_sign(pick(q & 1, ks, kc), (q + 1) >> 1);
    s = finish_normal(ys, sin_slow, x);
    c = finish_normal(yc, cos_slow, x);
}

// The quotient of the two results above: below 8.04u + 8.04u + u = 2^-48.9
// relative on the table path. |tan x| < 2^28 for every float.
float cr_tanf(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    if (ab >= 0x7f800000u) return x - x;
    if (ab < 0x39800000u) return x;  // |x| < 2^-12: tan x - x < 2^-25.5 |x|
    int quadrant;
    double ks, kc;
    if (ab < SMALL_LIMIT_BITS) {
        const SmallReduced red = reduce_small(std::fabs(static_cast<double>(x)));
        sincos_small(red.j, red.r, ks, kc);
        quadrant = red.quadrant;
    } else {
        const Reduced red = reduce_large(ab);
        ks = sin_kernel(red.r.hi);
        kc = cos_kernel(red.r.hi);
        quadrant = red.quadrant;
    }
    const bool odd = (quadrant & 1) != 0;
    // Even quadrants tan theta, odd ones -1/tan theta = -cos theta / sin theta.
    const double y = flip_sign(pick(odd, kc, ks) / pick(odd, ks, kc), (odd ? 1u : 0u) ^ (ab != float_bits(x) ? 1u : 0u));
    return finish_normal(y, tan_slow, x);
}

float cr_atanf(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    if (ab > 0x7f800000u) return x + x;  // NaN
    if (ab < 0x39800000u) return x;      // |x| < 2^-12: x - atan x < 2^-25.5 |x|
    const double y = atan_positive(std::fabs(static_cast<double>(x)));
    return finish_normal(x < 0.0f ? -y : y, atan_slow, x);
}

float cr_asinf(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    if (ab > 0x7f800000u) return x + x;
    if (ab > 0x3f800000u) return QUIET_NAN;  // |x| > 1
    if (ab < 0x39800000u) return x;          // |x| < 2^-12: asin x - x < 2^-26.5 |x|
    const double ax = std::fabs(static_cast<double>(x));
    const double y = atan_positive(ax / std::sqrt(1.0 - ax * ax));  // 1 - x^2 exact here
    return finish_normal(x < 0.0f ? -y : y, asin_slow, x);
}

float cr_acosf(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    if (ab > 0x7f800000u) return x + x;
    if (ab > 0x3f800000u) return QUIET_NAN;
    const double xd = x;
    const double y = 2.0 * atan_positive(std::sqrt((1.0 - xd) / (1.0 + xd)));  // 1 -+ x exact
    return finish_normal(y, acos_slow, x);
}

float cr_expf(float x) {
    if (x != x) return x + x;
    if (x > 89.0f) return INF;    // exp(x) above FLT_MAX + ulp/2 from 88.7228 on
    if (x < -104.0f) return 0.0f;  // exp(x) below 2^-150 from -103.973 on
    const double y = exp_core(static_cast<double>(x), 0.0);
    // Between -87 and 88.5 the result is a normal float, far from overflow.
    if (x > -87.0f && x < 88.5f) return finish_normal(y, exp_slow, x);
    return finish(y, exp_slow, x);
}

// The model's powers: x in (0, 1], y finite. The result is that of
// cr_powf; the special cases and the sign of a negative base drop out, the
// logarithm is log_unit_base, and the result (a normal float or an overflow
// or underflow decided by t) is tested from its bits as in finish_normal.
// Error of v: ln x below 2^-58.5, t = y ln x then below 2^-58.4 relative,
// 2^-51.6 absolute for |t| < 110; exp_core adds 2^-51: below 2^-50.3, a
// factor of 2^5.7 inside the 2^-44 of the midpoint test.
float cr_powf_unit_base(float x, float y) {
    const uint32_t ux = float_bits(x);
    if (ux - 1u >= 0x3f800000u || (float_bits(y) & 0x7f800000u) == 0x7f800000u) return cr_powf(x, y);
    const DD lx = log_unit_base(ux);
    // t = y ln x as y h + y (rest): h, ln x to 29 bits, times the 24-bit y
    // is exact; the rest is below 2^-28 |ln x| and its roundings below
    // 2^-80 |t|. t.hi is within 2^-28 of t, far inside the margins of the
    // overflow and underflow tests (88.72 and -103.97).
    const double h = double_from_bits(double_bits(lx.hi) & 0xffffffffff000000ull);
    const double yd = y;
    const DD t = {yd * h, yd * ((lx.hi - h) + lx.lo)};
    if (t.hi > 89.5) return INF;
    if (t.hi < -104.5) return 0.0f;
    const double v = exp_core_short_chain(t.hi, t.lo);
    crmath_probe(v);
#ifndef CRMATH_ALWAYS_FALLBACK
    // Between 2^-126 and 2^127 the result is a normal float away from the
    // overflow threshold: the midpoint test on the bits of v. Outside, the
    // general test.
    if (v >= 0x1p-126 && v < 0x1p127) {
        const uint64_t low = double_bits(v) & 0x1fffffffu;
        if (low - (0x10000000u - 512u) > 1024u) return static_cast<float>(v);
    } else if (!ambiguous(v, v * FAST_ERROR)) {
        return to_float(v);
    }
#endif
    return pow_slow(x, y, false);
}

float cr_powf(float x, float y) {
    const uint32_t ux = float_bits(x);
    const uint32_t uy = float_bits(y);
    if ((uy & 0x7fffffffu) == 0) return 1.0f;  // x^0 = 1, even for NaN
    if (ux == 0x3f800000u) return 1.0f;        // 1^y = 1, even for NaN
    if (x != x || y != y) return x + y;
    const bool x_negative = (ux >> 31) != 0;
    const float ax = std::fabs(x);
    const bool y_infinite = (uy & 0x7fffffffu) == 0x7f800000u;
    if (y_infinite) {
        if (ax == 1.0f) return 1.0f;  // (-1)^+-inf
        return ((ax < 1.0f) == (y < 0.0f)) ? INF : 0.0f;
    }
    const int y_class = integer_class(y);
    const bool odd = y_class == 1;
    if (ax == 0.0f) {
        if (y < 0.0f) return odd ? (x_negative ? -INF : INF) : INF;
        return odd ? x : 0.0f;
    }
    if (ax == INF) {
        const bool negative = x_negative && odd;
        if (y < 0.0f) return negative ? -0.0f : 0.0f;
        return negative ? -INF : INF;
    }
    if (x_negative && y_class == 0) return QUIET_NAN;
    const bool negative_result = x_negative && odd;

    // |x|^y = exp(y ln|x|). t = y ln|x| as a double-double: relative error
    // below 2^-58, so below 2^-51 absolute for |t| < 110; exp_core adds 2^-51.
    const DD lx = log_fast(ax);
    const double yd = y;
    DD t = two_prod(yd, lx.hi);
    t.lo += yd * lx.lo;
    if (t.hi > 89.5) return negative_result ? -INF : INF;
    if (t.hi < -104.5) return negative_result ? -0.0f : 0.0f;
    const double v = exp_core(t.hi, t.lo);
    crmath_probe(v);
    if (!ambiguous(v, v * FAST_ERROR)) {
        const float f = to_float(v);
        return negative_result ? -f : f;
    }
    return pow_slow(ax, y, negative_result);
}

// ---------------------------------------------------------------- atan2
// For finite nonzero x and y: q = |y|/|x| in double (one rounding, 2^-53
// relative; it cannot overflow or underflow, |q| lies within 2^-277..2^277),
// atan q by atan_positive (below 2^-50 relative), and pi - atan q where x
// is negative (atan q <= pi/2, so the difference is at least pi/2 and adds
// one rounding). A relative error in q moves atan q by at most the same
// relative amount (q/((1 + q^2) atan q) <= 1). So the double result is within
// 2^-49 of the exact angle; near a boundary the fallback takes the quotient,
// the arctangent and pi in double-double (2^-100). Results below the
// normal range (|y| far below |x|) go through finish's general test. The
// exact angle is never a midpoint: the arctangent of a nonzero rational is
// transcendental.
namespace {

float atan2_slow(float y, float x) {
    const DD q = dd_div(DD{std::fabs(static_cast<double>(y)), 0.0}, DD{std::fabs(static_cast<double>(x)), 0.0});
    DD v = dd_atan_positive(q);
    if (x < 0.0f) v = dd_sub(PI, v);
    if (y < 0.0f) v = dd_neg(v);
    return round_dd(v);
}

}  // namespace

float cr_atan2f(float y, float x) {
    if (x != x || y != y) return x + y;
    const bool y_negative = (float_bits(y) >> 31) != 0;
    const bool x_negative = (float_bits(x) >> 31) != 0;
    const float pi = static_cast<float>(PI.hi);
    const float half_pi = static_cast<float>(PIO2.hi);
    auto signed_by_y = [y_negative](float v) { return y_negative ? -v : v; };
    const float ay = std::fabs(y);
    const float ax = std::fabs(x);
    if (ay == 0.0f) return signed_by_y(x_negative ? pi : 0.0f);
    if (ax == 0.0f) return signed_by_y(half_pi);
    if (ax == INF) {
        if (ay == INF) return signed_by_y(x_negative ? 2.3561945f : 0.7853982f);  // 3 pi/4, pi/4
        return signed_by_y(x_negative ? pi : 0.0f);
    }
    if (ay == INF) return signed_by_y(half_pi);
    const double t = atan_positive(static_cast<double>(ay) / static_cast<double>(ax));
    double r = x_negative ? (PI.hi - t) + PI.lo : t;
    if (y_negative) r = -r;
    crmath_probe(r);
    if (!ambiguous(std::fabs(r), std::fabs(r) * FAST_ERROR)) return to_float(r);
    return atan2_slow(y, x);
}
