// The sines and cosines of the multiples of one angle (see model/crmath.h):
// the floats cr_sincosf gives for the angles static_cast<float>(i) * t, from
// one argument reduction.
//
// Method, for 2^-12 <= |t| < 8 and i <= 10 (outside, each angle goes to
// cr_sincosf). In double: sin t and cos t by the table path of cr_sincosf
// (trig.h: each within 8.04u of its value, u = 2^-53, so the complex number
// w = cos t + i sin t within 8.04u of e^(it)); z_i = cos(i t) + i sin(i t)
// by z_(i+1) = z_i w. The angle the caller means is a = fl(i t); d = a - i t
// is exact (i t has at most 28 bits, and a and i t are multiples of ulp(t)
// less than ulp(a) <= 2^4 ulp(t) apart) and |d| <= 2^-18, so
//   sin a = sin(i t) (1 - d^2/2) + cos(i t) d,
//   cos a = cos(i t) (1 - d^2/2) - sin(i t) d,
// leaving out d^3/6 and d^4/24 (below 2^-56.5).
//
// Error. |z_1 - e^(it)| <= 8.04u. A step rounds two products and a sum per
// part, at most 2.0002u (|ab| + |cd| <= |z_i| |w| <= 1.0001), 2.83u for
// both parts, and carries the errors of z_i and w: |z_(i+1) - e^(i(i+1)t)|
// <= |z_i - e^(iit)| (1 + 8.04u) + 8.04u + 2.83u, so below (8.04 i +
// 2.83 (i - 1)) u (1 + 2^-45): 106.2u for i = 10. The correction adds the
// left-out terms (0.08u), the roundings of its small terms (below 2^-70)
// and the last addition (u): below 107.3u = 2^-46.25 absolute. A result y
// with 2^e <= |y| < 2^(e+1), e >= -20, is rounded to float when no float
// midpoint lies within E = 2^-45 of it, E being 2^(7-e) units of its last
// place, tested on its bits as finish_normal does (the floats themselves are
// not boundaries: half an ulp of a float above 2^-20 is more than E).
//
// Otherwise, and for |y| < 2^-20 (at whole hours the multiples of the time
// angle fall next to multiples of pi/2, where one of the two is tiny), the
// angle alone: a = k pi/2 + r by reduce_medium (relative error of r below
// 2^-52, |r| > 2^-28 for every float a from pi/4 on, r = a below), and when
// |r| < 2^-12, sin r = r - r^3/6 and cos r = 1 - r^2/2 (left out below
// 2^-54.9 and 2^-52.6 relative; with the roundings below 2^-51.3), both
// normal floats, rounded after finish_normal's test; anything else, and a
// result that test does not pass, goes to cr_sincosf.
// Checked at every float t of the fast range against cr_sincosf of each
// multiple (crmath_exhaustive sincosmultiples): the same floats.
#include "model/crmath.h"
#include "trig.h"

namespace {

constexpr uint32_t FAST_LOW_BITS = 0x39800000u;   // 2^-12
constexpr uint32_t FAST_HIGH_BITS = 0x41000000u;  // 8
constexpr int FAST_MULTIPLES = 10;

// The float of y when certain (see above); false otherwise. The 29 bits of
// y below the float precision are 2^28 at a midpoint.
inline bool certain_float(double y, float& f) {
    const uint64_t bits = double_bits(y);
    const int e = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    if (e < -20) return false;
    const uint64_t window = uint64_t{1} << (7 - e);  // E in units of 2^(e-52); |y| < 2, so e <= 0
    const uint64_t low = bits & 0x1fffffffu;
    if (low - (0x10000000u - window) <= 2 * window) return false;
    f = static_cast<float>(y);
    return true;
}

// finish_normal's test on the bits of y (relative error below 2^-44).
inline bool certain_normal(double y, float& f) {
    const uint64_t low = double_bits(y) & 0x1fffffffu;
    if (low - (0x10000000u - 512u) <= 1024u) return false;
    f = static_cast<float>(y);
    return true;
}

// The sine and cosine of a float a next to a multiple of pi/2 (see above).
void near_axis(float a, float& s, float& c) {
    const Reduced red = reduce_medium(std::fabs(static_cast<double>(a)), false);
    const double r = red.r.hi;
    if (std::fabs(r) < 0x1p-12) {
        const double r2 = r * r;
        const double sr = r - r * (r2 * (1.0 / 6.0));
        const double cr = 1.0 - 0.5 * r2;
        const uint32_t q = static_cast<uint32_t>(red.quadrant);
        const double ys = flip_sign(pick(q & 1, cr, sr), (q >> 1) ^ (a < 0.0f ? 1u : 0u));
        const double yc = flip_sign(pick(q & 1, sr, cr), (q + 1) >> 1);
        if (certain_normal(ys, s) && certain_normal(yc, c)) return;
    }
    cr_sincosf(a, s, c);
}

}  // namespace

void cr_sincosf_multiples(float t, int count, float* s, float* c) {
    const uint32_t ab = float_bits(t) & 0x7fffffffu;
    int i = 1;
    if (ab >= FAST_LOW_BITS && ab < FAST_HIGH_BITS) {
        const SmallReduced red = reduce_small(std::fabs(static_cast<double>(t)));
        double ks, kc;
        sincos_small(red.j, red.r, ks, kc);
        const uint32_t q = static_cast<uint32_t>(red.quadrant);
        const double s1 = flip_sign(pick(q & 1, kc, ks), (q >> 1) ^ (ab != float_bits(t) ? 1u : 0u));
        const double c1 = flip_sign(pick(q & 1, ks, kc), (q + 1) >> 1);
        double si = s1;
        double ci = c1;
        const double td = t;
        for (; i <= count && i <= FAST_MULTIPLES; ++i) {
            if (i > 1) {
                const double next_s = si * c1 + ci * s1;
                const double next_c = ci * c1 - si * s1;
                si = next_s;
                ci = next_c;
            }
            const float a = static_cast<float>(i) * t;
            const double d = static_cast<double>(a) - static_cast<double>(i) * td;  // exact
            const double h = 0.5 * (d * d);
            const double ys = si + (ci * d - si * h);
            const double yc = ci - (si * d + ci * h);
            if (!certain_float(ys, s[i - 1]) || !certain_float(yc, c[i - 1])) near_axis(a, s[i - 1], c[i - 1]);
        }
    }
    for (; i <= count; ++i) cr_sincosf(static_cast<float>(i) * t, s[i - 1], c[i - 1]);
}
