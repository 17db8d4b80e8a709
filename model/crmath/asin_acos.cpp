// The correctly rounded arcsine and arccosine, through the arctangent (see
// model/crmath.h; method and proof in model/crmath/common.h and atan_kernel.h).

#include "model/crmath.h"
#include "atan_kernel.h"

namespace {

// Used when the double result is within FAST_ERROR of a rounding boundary.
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

}  // namespace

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
