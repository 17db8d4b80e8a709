// The shared machinery of the correctly rounded functions (model/crmath/*.cpp):
// double-double arithmetic, the rounding of a double result to float and the
// test that sends an argument to a family's fallback, and the constants
// pi/2 and pi several families need. Internal to the model: callers include
// model/crmath.h.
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
//   2^-51.2 (asin), 2^-51.6 (acos), 2^-51.5 (sin), 2^-51.7 (cos), 2^-53.0
//   (atan by cells, 4*10^6 arguments, half of them next to the cells'
//   edges; bound 2^-51.6), 2^-53.0 (exp, pow): inside the bounds of the analysis, 2^6.9 or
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
//   997 s and 673 s, 0 mismatches.) atan again since its double path
//   takes the cells of ATAN_CELLS (the same way, 3 threads, GCC 12: 24 s,
//   0 mismatches). cr_atan_sinf against cr_atanf and cr_sinf at every float,
//   cr_sincosf_multiples against cr_sincosf of its twelve first multiples at
//   every float t with |t| <= 8 (crmath_exhaustive atansin, sincosmultiples):
//   the same floats.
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
#pragma once

#include "tables.h"
#include "bits.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#ifdef CRMATH_PROBE
// Test builds only: crmath_probe is called with every double-path result (to
// measure its error), crmath_probe_fallback each time a fallback rounds its
// double-double result (tests/crmath/crmath_find_fallbacks).
void crmath_probe(double y);
void crmath_probe_fallback();
#else
inline void crmath_probe(double) {}
inline void crmath_probe_fallback() {}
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
// DD: model/crmath/tables.h.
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
[[maybe_unused]] float round_dd(DD v) {
    crmath_probe_fallback();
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

// The test of finish below, for a result known to round to a normal float
// (or to be 0): sin, cos, tan, asin, acos and atan of |x| >= 2^-12, exp of
// -87 < x < 88.5. From the bits of y alone: the midpoints of two floats are
// the doubles whose 29 bits below the float precision are 2^28, and a
// window of 512 units in the last place of y is at least 2^-44 |y| (an
// edge of a binade is a float, 2^28 units from any midpoint). So it sends
// every argument to the fallback that finish sends, and a few more.
// near_boundary_normal(y) is that test alone (true: to the fallback).
inline bool near_boundary_normal(double y) {
#ifdef CRMATH_ALWAYS_FALLBACK
    (void)y;
    return true;
#else
    const uint64_t low = double_bits(y) & 0x1fffffffu;
    return low - (0x10000000u - 512u) <= 1024u;
#endif
}
inline float finish_normal(double y, float (*slow)(float), float x) {
    crmath_probe(y);
    if (!near_boundary_normal(y)) return static_cast<float>(y);
    return slow(x);
}

inline float finish(double y, float (*slow)(float), float x) {
    crmath_probe(y);
    if (!ambiguous(std::fabs(y), std::fabs(y) * FAST_ERROR)) return to_float(y);
    return slow(x);
}

// pi as a double-double (MPFR, tests/crmath/crmath_table_values.h); pi/2
// is in model/crmath/tables.h.
constexpr DD PI = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};

}  // namespace
