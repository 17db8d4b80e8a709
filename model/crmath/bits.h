// The bit patterns of floats and doubles, and exact powers of two, for the
// correctly rounded functions (model/crmath/): their argument reductions and
// rounding tests work on the representation itself.
#pragma once

#include <cstdint>
#include <cstring>

namespace crmath_bits {

inline uint32_t float_bits(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
inline float float_from_bits(uint32_t u) {
    float x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}
inline uint64_t double_bits(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
inline double double_from_bits(uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}
// 2^k for -1022 <= k <= 1023.
inline double power_of_two(int k) { return double_from_bits(static_cast<uint64_t>(1023 + k) << 52); }

}  // namespace crmath_bits
