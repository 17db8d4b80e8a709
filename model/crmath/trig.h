// Argument reduction and series kernels of sine, cosine and tangent
// (model/crmath/sin_cos.cpp, tan.cpp; the double-double kernel also serves the
// arctangent's fallback). Constants and tables computed with MPFR
// (tests/crmath/crmath_table_values.h).
#pragma once

#include "common.h"

namespace {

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
[[maybe_unused]] Reduced reduce_large(uint32_t abs_bits) {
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
// SIXTY_FOUR_OVER_PI, PIO64_1..3 and SINCOS_TABLE: model/crmath/tables.h.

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

// Taylor series in double-double, |r| <= 0.786: the terms left out are below
// 2^-112; each step rounds by about 2^-104.
[[maybe_unused]] void dd_sincos_kernel(DD r, DD& s, DD& c) {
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

// The sine ks and cosine kc of |x| reduced to the interval of its quadrant,
// and that quadrant (mod 4): where sincos and tan both start. abs_bits: the
// bits of |x|, finite and at least 2^-12.
inline int reduced_sin_cos(float x, uint32_t abs_bits, double& ks, double& kc) {
    if (abs_bits < SMALL_LIMIT_BITS) {
        const SmallReduced red = reduce_small(std::fabs(static_cast<double>(x)));
        sincos_small(red.j, red.r, ks, kc);
        return red.quadrant;
    }
    const Reduced red = reduce_large(abs_bits);
    ks = sin_kernel(red.r.hi);
    kc = cos_kernel(red.r.hi);
    return red.quadrant;
}

}  // namespace
