// The arctangent of a nonnegative double, in double and in double-double:
// the kernel of atan2, asin and acos and of the fallbacks
// (model/crmath/atan.cpp, asin_acos.cpp); and of a nonnegative float, the
// double path of atan. The tables computed with MPFR
// (tests/crmath/crmath_table_values.h).
#pragma once

#include "common.h"
#include "trig.h"

namespace {

// ATAN_TABLE, ATAN_CELLS: model/crmath/tables.h.

// atan for 0 <= z (any double, +inf included): atan z = atan(c) + atan(v)
// with c = i/64 nearest z, v = (z - c)/(1 + c z), |v| <= 1/128 (z - c is
// exact: Sterbenz, or c = 0); for z > 1, pi/2 - atan(1/z) the same way. The
// series to v^7 leaves out below 2^-59 relative; about four roundings of
// 2^-53 otherwise. The lane form (model/lanes/) repeats these operations in
// this order.
inline double atan_series(double v) {
    const double v2 = v * v;
    const double p = -1.0 / 3.0 + v2 * (1.0 / 5.0 + v2 * (-1.0 / 7.0));
    return v + v * (v2 * p);
}
inline double atan_positive(double z) {
    if (z <= 1.0) {
        const int i = static_cast<int>(z * 64.0 + 0.5);
        const double c = i * 0x1p-6;
        const double v = (z - c) / (1.0 + c * z);
        return ATAN_TABLE[i].hi + (ATAN_TABLE[i].lo + atan_series(v));
    }
    if (z > 0x1p60) return PIO2.hi + (PIO2.lo - 1.0 / z);
    const int i = static_cast<int>(64.0 / z + 0.5);
    const double c = i * 0x1p-6;
    const double v = (1.0 - c * z) / (z + c);
    return (PIO2.hi - ATAN_TABLE[i].hi) + ((PIO2.lo - ATAN_TABLE[i].lo) - atan_series(v));
}
// atan a for a float a >= 0 (not NaN), the double path of cr_atanf and
// cr_atan_sinf: no division below 2^11 and no conversion to an integer, so
// that the chain of the field step (atan, atan, sin) stays short.
//   2^-6 <= a < 2^11: the cell of ATAN_CELLS that a's exponent and first
//     four fraction bits pick, d = a - m (exact), |d| <= m/32, and
//     atan a = atan m + (c1 d + c2 d^2 + ... + c9 d^9), the sum in pairs
//     (Estrin's scheme) so that its chain is short; the low part of atan m
//     joins the first pair. With |m - i| >= max(1, m),
//     |c_k d^k| <= (|d|/max(1, m))^k / k, and atan a >= (pi/4) min(a, 1)
//     with a >= (31/32) m: the omitted terms are below 0.6u of the
//     result; the coefficients (2^-53 each), the operations on the sum
//     (at most 2^-4.5 of the result) and the last addition give
//     below 2u more (u = 2^-53): below 2.6u = 2^-51.6 relative in all.
//   a < 2^-6: the odd series to a^9 (the rest below 2^-63 relative).
//   a >= 2^11 (infinity included): pi/2 - atan(1/a) with the series of
//     1/a <= 2^-11 to the fifth power; below 2u relative.
inline double atan_of_float(float a) {
    const uint32_t b = float_bits(a);
    const double z = a;
    const uint32_t cell = (b - ATAN_CELLS_FIRST_BITS) >> 19;
    if (cell < ATAN_CELL_COUNT) {
        const AtanCell& t = ATAN_CELLS[cell];
        const double d = z - t.mid;
        const double d2 = d * d;
        const double d4 = d2 * d2;
        const double d8 = d4 * d4;
        const double low = (t.atan_mid.lo + t.c[0] * d) + (t.c[1] + t.c[2] * d) * d2;
        const double middle = (t.c[3] + t.c[4] * d) + (t.c[5] + t.c[6] * d) * d2;
        const double high = t.c[7] + t.c[8] * d;
        return t.atan_mid.hi + (low + (middle * d4 + high * d8));
    }
    if (b < ATAN_CELLS_FIRST_BITS) {
        const double z2 = z * z;
        const double p = -1.0 / 3.0 + z2 * (1.0 / 5.0 + z2 * (-1.0 / 7.0 + z2 * (1.0 / 9.0)));
        return z + z * (z2 * p);
    }
    const double u = 1.0 / z;
    const double u2 = u * u;
    return PIO2.hi + (PIO2.lo - (u + u * (u2 * (-1.0 / 3.0 + u2 * (1.0 / 5.0)))));
}

// atan of z >= 0 (finite) by two Newton steps on tan y = z from the double
// atan (each squares the relative error, 2^-50 -> 2^-100 -> rounding).
[[maybe_unused]] DD dd_atan_positive(DD z) {
    const bool invert = z.hi > 1.0;
    if (invert) z = dd_div(DD{1.0, 0.0}, z);
    DD y = {atan_positive(z.hi), 0.0};
    for (int step = 0; step < 2; ++step) {
        DD s, c;
        dd_sincos_kernel(y, s, c);
        y = dd_add(y, dd_mul(dd_sub(dd_mul(z, c), s), c));
    }
    return invert ? dd_sub(PIO2, y) : y;
}

}  // namespace
