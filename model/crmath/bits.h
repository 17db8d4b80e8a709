// The bit patterns of floats and doubles, and exact powers of two, for the
// correctly rounded functions (model/crmath/): their argument reductions and
// rounding tests work on the representation itself.
#pragma once

#include <cstdint>

#include "../include/model/bit_cast.h"

namespace crmath_bits {

inline constexpr uint32_t float_bits(float x) { return bit_cast_of<uint32_t>(x); }
inline constexpr float float_from_bits(uint32_t u) { return bit_cast_of<float>(u); }
inline constexpr uint64_t double_bits(double x) { return bit_cast_of<uint64_t>(x); }
inline constexpr double double_from_bits(uint64_t u) { return bit_cast_of<double>(u); }
// 2^k for -1022 <= k <= 1023.
inline constexpr double power_of_two(int k) { return double_from_bits(static_cast<uint64_t>(1023 + k) << 52); }

}  // namespace crmath_bits
