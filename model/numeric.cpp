#include "model/numeric.h"

#include <cmath>
#include <cstdint>

#include "model/crmath.h"

// std::fmod is a - b*trunc(a/b) computed exactly: the sign of a is kept and
// the magnitude stays below |b|.
// fmod is exact; adding +0 turns its -0 (a negative multiple of b) into the
// +0 that a - b*trunc(a/b) gives, so that -360 reduces to 0.0, not -0.0.
float real_rem(float a, float b) { return std::fmod(a, b) + 0.0f; }

float min_real(float a, float b) { return b < a ? b : a; }

float max_real(float a, float b) { return b > a ? b : a; }

namespace {

// Halves away from zero. Values beyond the 32-bit range give the nearest end
// of the range (and NaN the lower end), so that an out-of-range value prints
// as an overflowing field instead of wrapping round to a plausible number.
int32_t nearest_integer_clamped(double x) {
    if (std::isnan(x)) return INT32_MIN;
    const double rounded = std::round(x);
    if (rounded >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (rounded <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

}  // namespace

int32_t nearest_integer(float x) { return nearest_integer_clamped(static_cast<double>(x)); }

int32_t nearest_integer_wide(double x) { return nearest_integer_clamped(x); }

// The model's bases are cosines in (0, 1] and 0.072: the routine for those
// (the same float as cr_powf, which it hands any other base).
float real_power(float x, float y) { return cr_powf_unit_base(x, y); }

float sign_transfer(float a, float b) {
    float magnitude = std::fabs(a);
    return b >= 0.0f ? magnitude : -magnitude;
}
