// The bits of one object read as another type of the same size, as
// std::bit_cast does. Through the compiler's builtin (GCC 11, Clang 9 and
// later), because the libc++ of the WebAssembly toolchain (emscripten 3.1.6)
// has no std::bit_cast yet.
#pragma once

#include <type_traits>

template <class To, class From>
constexpr To bit_cast_of(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "bit_cast_of needs types of the same size");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}
