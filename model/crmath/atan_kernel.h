// The arctangent of a nonnegative double, in double and in double-double:
// the kernel of atan, atan2, asin and acos (model/crmath/atan.cpp,
// asin_acos.cpp). The table computed with MPFR
// (tests/crmath/crmath_table_values.h).
#pragma once

#include "common.h"
#include "trig.h"

namespace {

// ATAN_TABLE: model/crmath/tables.h.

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
