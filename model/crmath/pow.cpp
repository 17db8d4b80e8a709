// The correctly rounded power, general and for the model's bases in (0, 1]
// (see model/crmath.h; method and proof in model/crmath/common.h, exp_kernel.h
// and log_kernel.h).

#include "model/crmath.h"
#include "exp_kernel.h"
#include "log_kernel.h"

namespace {

// Used when the double result is within FAST_ERROR of a rounding boundary.
// 0 not an integer, 1 odd integer, 2 even integer (y finite, not 0).
int integer_class(float y) {
    const float ay = std::fabs(y);
    if (ay >= 0x1p24f) return 2;
    if (ay < 1.0f) return 0;
    const int64_t n = static_cast<int64_t>(ay);
    if (static_cast<float>(n) != ay) return 0;
    return (n & 1) ? 1 : 2;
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
