// The correctly rounded arctangent and atan2 (see model/crmath.h; method and
// proof in model/crmath/common.h and atan_kernel.h).

#include "model/crmath.h"
#include "atan_kernel.h"

namespace {

// Used when the double result is within FAST_ERROR of a rounding boundary.
float atan_slow(float x) {
    DD v = dd_atan_positive(DD{std::fabs(static_cast<double>(x)), 0.0});
    if (x < 0.0f) v = dd_neg(v);
    return round_dd(v);
}
float atan2_slow(float y, float x) {
    const DD q = dd_div(DD{std::fabs(static_cast<double>(y)), 0.0}, DD{std::fabs(static_cast<double>(x)), 0.0});
    DD v = dd_atan_positive(q);
    if (x < 0.0f) v = dd_sub(PI, v);
    if (y < 0.0f) v = dd_neg(v);
    return round_dd(v);
}

}  // namespace

float cr_atanf(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    if (ab > 0x7f800000u) return x + x;  // NaN
    if (ab < 0x39800000u) return x;      // |x| < 2^-12: x - atan x < 2^-25.5 |x|
    // The sign by its bit, not by a branch: the field's ratios change sign
    // from place to place.
    const double y = std::copysign(atan_of_float(std::fabs(x)), static_cast<double>(x));
    return finish_normal(y, atan_slow, x);
}

// The angle m = cr_atanf(w) and sin m without a second argument reduction,
// for 2^-12 <= |w| < inf (otherwise the two calls), w >= 0 and the signs
// given back at the end (both functions are odd and round symmetrically).
// theta = atan w in double (atan_of_float, relative error below 2.6u, u =
// 2^-53; the bound below allows 8u); sin theta = w c and cos theta = c,
// c = 1/sqrt(1 + w^2) (w^2 exact; c within 2.5u, w c within 3.5u), taken
// while the arctangent is computed. delta = m - theta differs from the true
// m - atan w by at most 8u theta, and |delta| <= 2^-24 m. Then
//   sin m = sin theta + cos theta delta - sin theta delta^2/2 + ...
//        ~ (sin theta - cos theta theta) + cos theta m,
// the bracket formed while theta is rounded, so that the rounded angle is
// one product and one addition from its sine. The square term left out is
// at most 2^-47.7 |sin m| (m <= pi/2); the error of delta contributes at
// most 8u theta cos theta <= 8u sin theta, the sine 3.5u, the four
// roundings 4u (theta cos theta <= sin theta, so that no term exceeds
// sin theta), the rest below 2^-70: below 55u = 2^-47.2 relative, a factor
// 9 inside the 2^-44 of finish_normal's test (sin m is normal:
// m >= 2^-12). Where either result is near a rounding boundary the two calls
// give both (so that no value has to live across a call on the fast path).
// Checked against cr_sinf of cr_atanf at every float (crmath_exhaustive
// atansin): the same floats.
namespace {
[[gnu::noinline]] void atan_sin_by_calls(float w, float& angle, float& sine) {
    angle = cr_atanf(w);
    sine = cr_sinf(angle);
}
}  // namespace
void cr_atan_sinf(float w, float& angle, float& sine) {
    const uint32_t ab = float_bits(w) & 0x7fffffffu;
    if (ab < 0x39800000u || ab >= 0x7f800000u) {
        atan_sin_by_calls(w, angle, sine);
        return;
    }
    const float aw = std::fabs(w);
    const double z = aw;
    const double theta = atan_of_float(aw);
    const double c = 1.0 / std::sqrt(1.0 + z * z);
    const double s = z * c;
    const float m = static_cast<float>(theta);
    const double base = s - c * theta;
    const double y = base + c * static_cast<double>(m);
    const float sin_m = static_cast<float>(y);
    crmath_probe(theta);
    crmath_probe(y);
    if (near_boundary_normal(theta) || near_boundary_normal(y)) {
        atan_sin_by_calls(w, angle, sine);
        return;
    }
    // The signs by their bit (see cr_atanf).
    angle = std::copysign(m, w);
    sine = std::copysign(sin_m, w);
}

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
