// The geographic functions G(j) of the numerical maps, made once for every
// caller: the scalar functions of maps.cpp (stored), and each lane path's
// eight places side by side and one place added straight into its sums
// (model/lanes/place_lanes_kernel.h).
//
// The function is a template over the number type (float, or a vector of
// floats of the GCC vector extension, each lane one place) and over what is
// done with each function as it is made. Every function is made by the same
// products in the same order whatever the number type, so each lane's floats
// are the scalar ones bit for bit.
//
// Internal linkage on purpose: the lane paths include this header in
// translation units built for different instruction sets (-mavx2,
// -mavx512f, ...). An inline function or template of external linkage
// instantiated there with the same arguments would be one symbol to the
// linker, which could keep the AVX-512 copy for every path. Being static,
// each translation unit keeps its own copy, built for its own instructions.
#pragma once

#include <cstdint>

#include "model/records.h"

// G(1..) of a place from s = sin(modip), the cosine of latitude and the sine
// and cosine of longitude, for the order limits B and the longitude orders
// 1..top_order (computed_order of the map): emit(j, G(j + 1)) for every
// function in increasing j, j counted from 0.
//   Order 0: G(1) = 1, G(k) = G(k - 1) S for k = 2..B(1).
//   Orders m = 1..top_order: sin and cos of m lambda by the angle-addition
//   recursion and cos^m(phi) by repeated products, then the pairs
//   S^p cos^m(phi) cos(m lambda), S^p cos^m(phi) sin(m lambda) for the
//   functions B(m) + 1..B(m + 1), the power S^p made by repeated products.
// Every product is rounded to the number type's floats as it is made. The
// vectors go by reference (to emit as well: take `const Number&`), so that
// no vector is passed by value where the instruction sets' ABIs differ.
template <typename Number, typename Emit>
[[gnu::always_inline]] static inline void make_geo_functions(const int32_t (&limit)[ORDER_LIMIT_ENTRIES],
                                                             int32_t top_order, const Number& s,
                                                             const Number& cos_lat, const Number& sin_long,
                                                             const Number& cos_long, Emit&& emit) {
    // Number{} is +0 in every lane; adding 1 to it is exact.
    const Number zero = Number{};
    const Number one = zero + 1.0f;

    Number power = one;
    emit(0, power);
    for (int32_t j = 1; j < limit[0]; ++j) {
        power = power * s;
        emit(j, power);
    }

    Number sin_m = zero;
    Number cos_m = one;
    Number cos_lat_m = one;
    for (int32_t m = 1; m <= top_order; ++m) {
        const Number next_sin = sin_long * cos_m + cos_long * sin_m;
        const Number next_cos = cos_long * cos_m - sin_long * sin_m;
        sin_m = next_sin;
        cos_m = next_cos;
        cos_lat_m = cos_lat * cos_lat_m;
        const Number a_cos = cos_lat_m * cos_m;
        const Number a_sin = cos_lat_m * sin_m;
        Number p = one;
        for (int32_t j = limit[m - 1]; j < limit[m]; j += 2) {
            emit(j, p * a_cos);
            emit(j + 1, p * a_sin);
            p = s * p;
        }
    }
}
