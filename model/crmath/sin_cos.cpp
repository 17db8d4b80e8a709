// The correctly rounded sine and cosine, and both at once (see model/crmath.h;
// method and proof in model/crmath/common.h and trig.h).

#include "model/crmath.h"
#include "trig.h"

namespace {

// Used when the double result is within FAST_ERROR of a rounding boundary.
float sin_slow(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    const Reduced red = reduce(ab, true);
    DD s, c;
    dd_sincos_kernel(red.r, s, c);
    // With |x| = k pi/2 + r, an odd quadrant exchanges sine and cosine and bit 1 gives the sign:
    // quadrant 2 yields sin(pi + r) = -sin r, quadrant 3 yields -cos r.
    DD v = (red.quadrant & 1) ? c : s;
    if (red.quadrant & 2) v = dd_neg(v);
    // The reduction saw only |x|; sine is odd, so the sign of x goes back on before the rounding.
    if (x < 0.0f) v = dd_neg(v);
    return round_dd(v);
}
float cos_slow(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    const Reduced red = reduce(ab, true);
    DD s, c;
    dd_sincos_kernel(red.r, s, c);
    DD v = (red.quadrant & 1) ? s : c;
    // Cosine is negative in quadrants 1 and 2: (q + 1) >> 1 runs 0, 1, 1, 2 for q = 0 to 3, so its
    // low bit is the sign.
    if (((red.quadrant + 1) >> 1) & 1) v = dd_neg(v);
    return round_dd(v);
}

}  // namespace

float cr_sinf(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    if (ab >= 0x7f800000u) return x - x;  // NaN for NaN and +-inf
    // Returning x itself also keeps the sign of -0.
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
    // The two patterns differ exactly when the sign bit of x is set. The fallback gets the signed
    // x and applies the sign itself.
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

// Gets both results from a single reduction of |x|, then rounds each on its own: a sine too close
// to a rounding boundary reruns only sin_slow, which starts again from x, and leaves the cosine
// untouched.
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
    double ks, kc;
    const int quadrant = reduced_sin_cos(x, ab, ks, kc);
    const uint32_t q = static_cast<uint32_t>(quadrant);
    const double ys = flip_sign(pick(q & 1, kc, ks), (q >> 1) ^ (ab != float_bits(x) ? 1u : 0u));
    // No term for the sign of x here, since cosine is even.
    const double yc = flip_sign(pick(q & 1, ks, kc), (q + 1) >> 1);
    s = finish_normal(ys, sin_slow, x);
    c = finish_normal(yc, cos_slow, x);
}
