// Finds arguments that reach each correctly rounded function's double-double
// fallback (the double result lies within 2^-44 of a rounding boundary, about
// one argument in 2^19) and prints them as the lists of
// tests/crmath/cases/fallback.txt, which crmath_mpfr_test checks against
// MPFR: the random arguments of that test reach a fallback only a few times
// a function. Built with the crmath sources compiled with CRMATH_PROBE,
// which calls crmath_probe_fallback from the fallbacks' final rounding; not
// run by ctest. Run by hand (a second or so):
//   build/tests/crmath/crmath_find_fallbacks > tests/crmath/cases/fallback.txt
// The arguments are drawn from a fixed pseudo-random sequence over each
// function's range (bit patterns, so every binade), so a rerun prints the
// same lists as long as the double paths stay as they are.
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>

#include "model/crmath.h"
#include "model/crmath/bits.h"

namespace {
int fallbacks_taken = 0;
}  // namespace

void crmath_probe(double) {}
void crmath_probe_fallback() { ++fallbacks_taken; }

namespace {

constexpr int PER_FUNCTION = 24;
constexpr uint64_t TRIES = uint64_t{1} << 30;

uint64_t splitmix(uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A float with bits drawn from [lo, hi] (inclusive), from the hash h.
float float_in(uint64_t h, uint32_t lo, uint32_t hi) {
    return crmath_bits::float_from_bits(lo + static_cast<uint32_t>(h % (uint64_t{hi} - lo + 1)));
}
float with_sign(uint64_t h, float x) { return (h >> 63) ? -x : x; }

// Calls f with the arguments of index 0, 1, ... until PER_FUNCTION of them
// have taken the fallback, and prints those (x, or x y for two arguments).
void find(const char* name, const std::function<bool(uint64_t, float&, float&)>& call, bool pair) {
    std::printf("\n= %s\n", name);
    int found = 0;
    for (uint64_t i = 0; i < TRIES && found < PER_FUNCTION; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        fallbacks_taken = 0;
        if (!call(splitmix(i * 0x100000001b3ull + 1469598103934665603ull), x, y) || fallbacks_taken == 0) continue;
        if (pair) {
            std::printf("%a %a\n", static_cast<double>(x), static_cast<double>(y));
        } else {
            std::printf("%a\n", static_cast<double>(x));
        }
        ++found;
    }
    if (found < PER_FUNCTION) std::fprintf(stderr, "crmath_find_fallbacks: only %d for %s\n", found, name);
}

constexpr uint32_t TWO_TO_MINUS_12 = 0x39800000u;
constexpr uint32_t LARGEST = 0x7f7fffffu;
constexpr uint32_t ONE = 0x3f800000u;

// The model's exponents (its seasonal and foF1 ranges, 1.2 and 1.31) or any
// y with |y| < 8, for a base anywhere in (0, 1].
void unit_base_pair(uint64_t h, float& x, float& y) {
    x = float_in(h, 1u, ONE);
    const uint64_t g = splitmix(h);
    const double u = static_cast<double>(g >> 11) * 0x1p-53;
    switch (g & 7) {
        case 0: y = static_cast<float>(-0.31 + 0.42 * u); break;
        case 1: y = static_cast<float>(-0.03 + 0.33 * u); break;
        case 2: y = 1.2f; break;
        case 3: y = 1.31f; break;
        default: y = static_cast<float>(-8.0 + 16.0 * u); break;
    }
}

}  // namespace

int main() {
    std::printf("# Arguments that reach the double-double fallback of each correctly rounded\n"
                "# function, printed by tests/crmath/crmath_find_fallbacks (see there);\n"
                "# crmath_mpfr_test checks each against MPFR. pow and pow_unit_base: x y;\n"
                "# atan2: y x.\n");
    auto one = [](float (*f)(float), uint32_t lo, uint32_t hi) {
        return [f, lo, hi](uint64_t h, float& x, float&) {
            x = with_sign(h, float_in(h, lo, hi));
            f(x);
            return true;
        };
    };
    // Sine, cosine and tangent: half of the arguments below 2^20 (the table
    // path, every angle the model forms), half anywhere.
    auto angle = [](float (*f)(float)) {
        return [f](uint64_t h, float& x, float&) {
            x = with_sign(h, float_in(h, TWO_TO_MINUS_12, ((h >> 62) & 1) ? 0x497fffffu : LARGEST));
            f(x);
            return true;
        };
    };
    find("sin", angle(cr_sinf), false);
    find("cos", angle(cr_cosf), false);
    find("tan", angle(cr_tanf), false);
    find("asin", one(cr_asinf, TWO_TO_MINUS_12, ONE), false);
    find("acos", one(cr_acosf, 0u, ONE), false);
    find("atan", one(cr_atanf, TWO_TO_MINUS_12, LARGEST), false);
    find("exp", [](uint64_t h, float& x, float&) {
        x = with_sign(h, float_in(h, 0x33000000u, 0x42d00000u));  // 2^-25 .. 104
        cr_expf(x);
        return true;
    }, false);
    find("pow", [](uint64_t h, float& x, float& y) {
        unit_base_pair(h, x, y);
        if (h >> 63) x = float_in(splitmix(h + 1), ONE, 0x4b800000u);  // or a base in [1, 2^24]
        cr_powf(x, y);
        return true;
    }, true);
    find("pow_unit_base", [](uint64_t h, float& x, float& y) {
        unit_base_pair(h, x, y);
        cr_powf_unit_base(x, y);
        return true;
    }, true);
    find("atan2", [](uint64_t h, float& y, float& x) {
        // y and x of any sign, their ratio from 2^-40 to 2^40.
        const uint64_t g = splitmix(h);
        x = with_sign(h, float_in(g, 0x30000000u, 0x4f000000u));
        const int shift = static_cast<int>((g >> 32) % 81) - 40;
        const float ratio = crmath_bits::float_from_bits(ONE + (static_cast<uint32_t>(g >> 40) & 0x7fffffu));
        y = with_sign(g, ratio * x * crmath_bits::float_from_bits(static_cast<uint32_t>(127 + shift) << 23));
        cr_atan2f(y, x);
        return true;
    }, true);
}
