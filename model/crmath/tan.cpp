// The correctly rounded tangent (see model/crmath.h; method and proof in
// model/crmath/common.h and trig.h).

#include "model/crmath.h"
#include "trig.h"

namespace {

// Used when the double result is within FAST_ERROR of a rounding boundary.
float tan_slow(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    const Reduced red = reduce(ab, true);
    DD s, c;
    dd_sincos_kernel(red.r, s, c);
    DD v = (red.quadrant & 1) ? dd_neg(dd_div(c, s)) : dd_div(s, c);
    if (x < 0.0f) v = dd_neg(v);
    return round_dd(v);
}

}  // namespace

// The quotient of the two results above: below 8.04u + 8.04u + u = 2^-48.9
// relative on the table path. |tan x| < 2^28 for every float.
float cr_tanf(float x) {
    const uint32_t ab = float_bits(x) & 0x7fffffffu;
    if (ab >= 0x7f800000u) return x - x;
    if (ab < 0x39800000u) return x;  // |x| < 2^-12: tan x - x < 2^-25.5 |x|
    double ks, kc;
    const int quadrant = reduced_sin_cos(x, ab, ks, kc);
    const bool odd = (quadrant & 1) != 0;
    // Even quadrants tan theta, odd ones -1/tan theta = -cos theta / sin theta.
    const double y = flip_sign(pick(odd, kc, ks) / pick(odd, ks, kc), (odd ? 1u : 0u) ^ (ab != float_bits(x) ? 1u : 0u));
    return finish_normal(y, tan_slow, x);
}
