// Exhaustive check of model/crmath: every float of a range of bit patterns,
// in parallel threads. Not run by ctest; build target crmath_exhaustive, then
//   crmath_exhaustive sin                  every float (2^32 patterns; NaNs too)
//   crmath_exhaustive asin 0 0x3f800000    +0 .. 1 (bit patterns, inclusive)
//   crmath_exhaustive cbrt                 every float (glibc cbrt for the two tiers)
//   crmath_exhaustive pow1.2 0 0x3f800000  x^1.2 for x in +0 .. 1
//   crmath_exhaustive powrandom 0 999999999  10^9 pseudo-random pairs (the
//       index hashed): x in (0, 1], y the model's exponent ranges or any
//       float of magnitude below 64
//   crmath_exhaustive powunit1.2 0 0x3f800000, powunitrandom ...  the same
//       through cr_powf_unit_base
//   crmath_exhaustive sincosmultiples      cr_sincosf_multiples(t, 12, ...)
//       against cr_sincosf of each static_cast<float>(i) * t, every float t
//       (exhaustive cr_sincosf is the reference; no MPFR)
//   crmath_exhaustive atansin              cr_atan_sinf(w) against cr_atanf(w)
//       and cr_sinf of that, every float w (no MPFR)
// Arguments after the range: threads (default 6), then "mpfr" to compare
// every float with MPFR (about 1-4 us a float: sin over all floats takes
// 20 minutes on 6 threads).
//
// The default is two-tier and some 30 times faster. The C library's double
// function (glibc: sin, cos, tan, asin, acos, atan, exp, pow are documented
// within 1-2 ulp of binary64, 2^-51 relative) gives d; when d lies farther
// than 2^-40 |d| from every float rounding boundary, the correctly rounded
// float is the float nearest d (a margin of 2^11 over the library's bound),
// and the result must equal it. Every other float (about one in 2^15) is
// compared with MPFR. Results that are NaN, infinite or zero are always
// compared with MPFR.
//
// Prints the floats checked, how many went to MPFR, the mismatches (the
// first 20 in full) and the time taken.
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <cmath>

#include "model/crmath.h"
#include "tests/crmath/mpfr_reference.h"

namespace {

struct Job {
    CrFunction function;
    float exponent;       // pow only
    bool random = false;  // powrandom
    bool multiples = false;  // sincosmultiples
    bool atan_sine = false;  // atansin
};

// cr_atan_sinf(w) equals cr_atanf(w) and cr_sinf(cr_atanf(w)).
bool atan_sine_agrees(float w) {
    float angle;
    float sine;
    cr_atan_sinf(w, angle, sine);
    const float want = cr_atanf(w);
    return same_float(angle, want) && same_float(sine, cr_sinf(want));
}

// cr_sincosf_multiples(t, 12, ...) equals cr_sincosf of each multiple.
bool multiples_agree(float t) {
    constexpr int COUNT = 12;
    float s[COUNT];
    float c[COUNT];
    cr_sincosf_multiples(t, COUNT, s, c);
    for (int i = 1; i <= COUNT; ++i) {
        float s0;
        float c0;
        cr_sincosf(static_cast<float>(i) * t, s0, c0);
        if (!same_float(s[i - 1], s0) || !same_float(c[i - 1], c0)) return false;
    }
    return true;
}

uint64_t splitmix(uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The arguments of index b: the float with bits b, or a hashed pair.
void arguments(const Job& job, uint64_t b, float& x, float& y) {
    if (!job.random) {
        x = float_of(static_cast<uint32_t>(b));
        y = job.exponent;
        return;
    }
    const uint64_t h = splitmix(b);
    x = float_of(1u + static_cast<uint32_t>((h & 0xffffffffu) % 0x3f800000u));
    const double u = static_cast<double>(h >> 40) * 0x1p-24;  // [0, 1)
    switch ((h >> 32) & 3) {
        case 0: y = static_cast<float>(-0.31 + 0.42 * u); break;  // seasonal exponent
        case 1: y = static_cast<float>(-0.03 + 0.33 * u); break;  // foF1 exponent
        case 2: y = static_cast<float>(-1.0 + 3.0 * u); break;
        default: {
            // Any float below 64 in magnitude: the exponent field taken modulo 133.
            const uint32_t bits = static_cast<uint32_t>(splitmix(h));
            y = float_of((bits & 0x807fffffu) | ((((bits >> 23) & 0xffu) % 133u) << 23));
        }
    }
}

float evaluate(const Job& job, float x, float y, bool cosine_of_sincos, bool sine_of_sincos) {
    if ((job.function == CrFunction::Sin && sine_of_sincos) || (job.function == CrFunction::Cos && cosine_of_sincos)) {
        float s, c;
        cr_sincosf(x, s, c);
        return job.function == CrFunction::Sin ? s : c;
    }
    return cr_evaluate(job.function, x, y);
}

// The C library's double function at x (y for pow).
double library_double(const Job& job, double x, double y) {
    switch (job.function) {
        case CrFunction::Sin: return std::sin(x);
        case CrFunction::Cos: return std::cos(x);
        case CrFunction::Tan: return std::tan(x);
        case CrFunction::Asin: return std::asin(x);
        case CrFunction::Acos: return std::acos(x);
        case CrFunction::Atan: return std::atan(x);
        case CrFunction::Exp: return std::exp(x);
        case CrFunction::Pow:
        case CrFunction::PowUnitBase: return std::pow(x, y);
        case CrFunction::Atan2: return std::atan2(x, y);
        case CrFunction::Cbrt: return std::cbrt(x);
    }
    return 0.0;
}

// The float nearest d when that is certain for any value within 2^-40 |d|
// of d; otherwise false.
bool certain_rounding(double d, float& nearest) {
    if (!std::isfinite(d) || d == 0.0) return false;
    const double a = std::fabs(d);
    if (a >= 0x1.fffffep127) return false;
    const float f = static_cast<float>(a);
    const uint32_t b = bits_of(f);
    const double df = f;
    const double margin = a * 0x1p-40;
    const double below = 0.5 * (df + static_cast<double>(float_of(b - (b > 0 ? 1 : 0))));
    const double above = 0.5 * (df + static_cast<double>(float_of(b + 1)));
    if (b == 0 || a - below <= margin || above - a <= margin) return false;
    nearest = d < 0.0 ? -f : f;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s sin|cos|tan|asin|acos|atan|exp|cbrt|powY|powunitY|powrandom|powunitrandom|sincosmultiples|atansin [first last] [threads]\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    Job job{CrFunction::Sin, 0.0f};
    if (name == "sin") job.function = CrFunction::Sin;
    else if (name == "cos") job.function = CrFunction::Cos;
    else if (name == "tan") job.function = CrFunction::Tan;
    else if (name == "asin") job.function = CrFunction::Asin;
    else if (name == "acos") job.function = CrFunction::Acos;
    else if (name == "atan") job.function = CrFunction::Atan;
    else if (name == "exp") job.function = CrFunction::Exp;
    else if (name == "cbrt") job.function = CrFunction::Cbrt;
    else if (name == "sincosmultiples") job.multiples = true;
    else if (name == "atansin") job.atan_sine = true;
    else if (name == "powrandom" || name == "powunitrandom") {
        job.function = name == "powrandom" ? CrFunction::Pow : CrFunction::PowUnitBase;
        job.random = true;
    } else if (name.rfind("powunit", 0) == 0) {
        job.function = CrFunction::PowUnitBase;
        job.exponent = std::strtof(name.c_str() + 7, nullptr);
    } else if (name.rfind("pow", 0) == 0) {
        job.function = CrFunction::Pow;
        job.exponent = std::strtof(name.c_str() + 3, nullptr);
    } else {
        std::fprintf(stderr, "unknown function %s\n", name.c_str());
        return 2;
    }
    uint64_t first = 0;
    uint64_t last = 0xffffffffull;
    if (argc >= 4) {
        first = std::strtoull(argv[2], nullptr, 0);
        last = std::strtoull(argv[3], nullptr, 0);
    }
    const int threads = argc >= 5 ? std::atoi(argv[4]) : 6;
    const bool all_mpfr = argc >= 6 && std::string(argv[5]) == "mpfr";

    std::atomic<uint64_t> next{first};
    std::atomic<uint64_t> checked{0};
    std::atomic<uint64_t> mismatches{0};
    std::atomic<uint64_t> to_mpfr{0};
    std::mutex print_mutex;
    constexpr uint64_t CHUNK = 1u << 16;
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&]() {
        MpfrReference reference;
        uint64_t local_checked = 0;
        uint64_t local_mpfr = 0;
        for (;;) {
            const uint64_t begin = next.fetch_add(CHUNK);
            if (begin > last) break;
            const uint64_t end = begin + CHUNK - 1 < last ? begin + CHUNK - 1 : last;
            for (uint64_t b = begin; b <= end; ++b) {
                if (job.multiples || job.atan_sine) {
                    const float t = float_of(static_cast<uint32_t>(b));
                    ++local_checked;
                    if (!(job.multiples ? multiples_agree(t) : atan_sine_agrees(t))) {
                        const uint64_t n = mismatches.fetch_add(1);
                        std::lock_guard<std::mutex> lock(print_mutex);
                        if (n < 20) std::printf("MISMATCH %s(%a)\n", name.c_str(), t);
                    }
                    continue;
                }
                float x;
                float y;
                arguments(job, b, x, y);
                // sin and cos: also the sincos results (every other float).
                const bool via_sincos = (b & 1) != 0;
                const float got = evaluate(job, x, y, via_sincos, via_sincos);
                float want;
                if (all_mpfr || !certain_rounding(library_double(job, static_cast<double>(x), static_cast<double>(y)), want)) {
                    want = reference(job.function, x, y);
                    ++local_mpfr;
                }
                ++local_checked;
                if (!same_float(got, want)) {
                    const uint64_t n = mismatches.fetch_add(1);
                    if (n < 20) {
                        std::lock_guard<std::mutex> lock(print_mutex);
                        std::printf("MISMATCH %s(%a, %a) [index 0x%08" PRIx64 "]: got %a, correctly rounded %a\n",
                                    name.c_str(), x, y, b, got, want);
                    }
                }
            }
        }
        checked += local_checked;
        to_mpfr += local_mpfr;
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: range 0x%08" PRIx64 "..0x%08" PRIx64 ", %" PRIu64 " floats checked (%" PRIu64
                " against MPFR), %" PRIu64 " mismatches, %.0f s on %d threads\n",
                name.c_str(), first, last, checked.load(), to_mpfr.load(), mismatches.load(), seconds, threads);
    return mismatches.load() == 0 ? 0 : 1;
}
