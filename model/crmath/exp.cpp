// The correctly rounded exponential (see model/crmath.h; method and proof in
// model/crmath/common.h and exp_kernel.h).

#include "model/crmath.h"
#include "exp_kernel.h"

namespace {

// Used when the double result is within FAST_ERROR of a rounding boundary.
float exp_slow(float x) { return round_dd(dd_exp(DD{static_cast<double>(x), 0.0})); }

}  // namespace

float cr_expf(float x) {
    if (x != x) return x + x;
    if (x > 89.0f) return INF;    // exp(x) above FLT_MAX + ulp/2 from 88.7228 on
    if (x < -104.0f) return 0.0f;  // exp(x) below 2^-150 from -103.973 on
    const double y = exp_core(static_cast<double>(x), 0.0);
    // Between -87 and 88.5 the result is a normal float, far from overflow.
    if (x > -87.0f && x < 88.5f) return finish_normal(y, exp_slow, x);
    return finish(y, exp_slow, x);
}
