// The correctly rounded single-precision cube root (see crmath.h).
//
// Method. |x| = m 2^(3k) with m in [1, 8); cbrt m from a linear first guess
// (within 13 %) by three Halley steps y <- y (y^3 + 2m)/(2y^3 + m), each of
// which about cubes the relative error (0.13 -> 2e-3 -> 1e-8 -> below the
// double rounding), so that the double result is within a few roundings of 2^-53,
// below 2^-50 relative. Every cube root of a float is a normal float
// (2^-49.7 .. 2^42.7), so the result has a fixed place of its last bit.
//
// Rounding. When the double result lies farther than 2^-40 relative from the
// midpoint m of the two floats around it, its nearest float is the correctly
// rounded one (a margin of 2^10 over the error bound). Otherwise the side of
// the midpoint is decided exactly: m has at most 25 significant bits, m^2
// (50 bits) is exact in double and m^3 (75 bits) exact as a sum of two
// doubles (Dekker's product), and it is compared with |x|. The cube root of
// a float is never a midpoint (m^3 of a 25-bit odd significand needs 73
// bits, more than a float has), so the comparison always has a side.
//
// Needs IEEE binary64 arithmetic as written, no FMA contraction
// (-ffp-contract=off), round to nearest. Pure: no state, no library call.
#include "model/crmath.h"
#include "bits.h"

#include <cstdint>
#include <cstring>

namespace {

using namespace crmath_bits;

// a * b = hi + lo exactly (Dekker), for products far from overflow and underflow.
inline void exact_product(double a, double b, double& hi, double& lo) {
    constexpr double SPLITTER = 134217729.0;  // 2^27 + 1
    const double ta = SPLITTER * a;
    const double a_hi = ta - (ta - a);
    const double a_lo = a - a_hi;
    const double tb = SPLITTER * b;
    const double b_hi = tb - (tb - b);
    const double b_lo = b - b_hi;
    hi = a * b;
    lo = ((a_hi * b_hi - hi) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
}

}  // namespace

float cr_cbrtf(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    if (ab >= 0x7f800000u || ab == 0) return x + x;  // NaN, infinities and zeros as they are
    const bool negative = x < 0.0f;
    const double a = negative ? -static_cast<double>(x) : static_cast<double>(x);

    // a = m 2^(3k), m in [1, 8): a float (subnormals included) is a normal double.
    const int e = static_cast<int>((double_bits(a) >> 52) & 0x7ff) - 1023;
    const int k = e >= 0 ? e / 3 : -((-e + 2) / 3);
    const double m = a * power_of_two(-3 * k);

    double y = 0.7 + 0.18 * m;  // within 13 % of cbrt m on [1, 8)
    for (int step = 0; step < 3; ++step) {
        const double y3 = y * y * y;
        y = y * (y3 + 2.0 * m) / (2.0 * y3 + m);
    }
    const double root = y * power_of_two(k);

    const float f = static_cast<float>(root);
    const double df = f;
    float chosen = f;
    if (root != df) {
        const uint32_t b = float_bits(f);
        const double other = float_from_bits(root > df ? b + 1 : b - 1);
        const double mid = 0.5 * (df + other);  // exact: 25 significant bits
        const double gap = root > mid ? root - mid : mid - root;
        if (gap <= 0x1p-40 * root) {
            // The exact root is below mid when mid^3 > a.
            double cube_hi;
            double cube_lo;
            exact_product(mid * mid, mid, cube_hi, cube_lo);
            const bool mid_above = cube_hi > a || (cube_hi == a && cube_lo > 0.0);
            const double below = df < other ? df : other;
            const double above = df < other ? other : df;
            chosen = static_cast<float>(mid_above ? below : above);
        }
    }
    return negative ? -chosen : chosen;
}
