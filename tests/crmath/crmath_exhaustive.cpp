// Exhaustive check of model/crmath against MPFR: every float of a range of
// bit patterns, in parallel threads. Not run by ctest (hours of CPU time);
// build target crmath_exhaustive, then for example
//   crmath_exhaustive sin                  every float (2^32 patterns; NaNs too)
//   crmath_exhaustive asin 0 0x3f800000    +0 .. 1 (bit patterns, inclusive)
//   crmath_exhaustive pow1.2 0 0x3f800000  x^1.2 for x in +0 .. 1
// Options after the range: threads (default 6). Prints the floats checked,
// the mismatches (each of the first 20 in full) and the time taken.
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

#include "crmath.h"
#include "mpfr_reference.h"

namespace {

struct Job {
    CrFunction function;
    float exponent;  // pow only
    bool pow_fixed = false;
};

float evaluate(const Job& job, float x, bool cosine_of_sincos, bool sine_of_sincos) {
    switch (job.function) {
        case CrFunction::Sin: {
            if (sine_of_sincos) {
                float s, c;
                cr_sincosf(x, s, c);
                return s;
            }
            return cr_sinf(x);
        }
        case CrFunction::Cos: {
            if (cosine_of_sincos) {
                float s, c;
                cr_sincosf(x, s, c);
                return c;
            }
            return cr_cosf(x);
        }
        case CrFunction::Tan: return cr_tanf(x);
        case CrFunction::Asin: return cr_asinf(x);
        case CrFunction::Acos: return cr_acosf(x);
        case CrFunction::Atan: return cr_atanf(x);
        case CrFunction::Exp: return cr_expf(x);
        case CrFunction::Pow: return cr_powf(x, job.exponent);
    }
    return 0.0f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s sin|cos|tan|asin|acos|atan|exp|powY [first last] [threads]\n", argv[0]);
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
    else if (name.rfind("pow", 0) == 0) {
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

    std::atomic<uint64_t> next{first};
    std::atomic<uint64_t> checked{0};
    std::atomic<uint64_t> mismatches{0};
    std::mutex print_mutex;
    constexpr uint64_t CHUNK = 1u << 16;
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&]() {
        MpfrReference reference;
        uint64_t local_checked = 0;
        for (;;) {
            const uint64_t begin = next.fetch_add(CHUNK);
            if (begin > last) break;
            const uint64_t end = begin + CHUNK - 1 < last ? begin + CHUNK - 1 : last;
            for (uint64_t b = begin; b <= end; ++b) {
                const float x = float_of(static_cast<uint32_t>(b));
                const float want = reference(job.function, x, job.exponent);
                // sin and cos: also the sincos results (every other float).
                const bool via_sincos = (b & 1) != 0;
                const float got = evaluate(job, x, via_sincos, via_sincos);
                ++local_checked;
                if (!same_float(got, want)) {
                    const uint64_t n = mismatches.fetch_add(1);
                    if (n < 20) {
                        std::lock_guard<std::mutex> lock(print_mutex);
                        std::printf("MISMATCH %s(%a) [0x%08" PRIx32 "]: got %a, MPFR %a\n", name.c_str(), x,
                                    static_cast<uint32_t>(b), got, want);
                    }
                }
            }
        }
        checked += local_checked;
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: range 0x%08" PRIx64 "..0x%08" PRIx64 ", %" PRIu64 " floats checked, %" PRIu64
                " mismatches, %.0f s on %d threads\n",
                name.c_str(), first, last, checked.load(), mismatches.load(), seconds, threads);
    return mismatches.load() == 0 ? 0 : 1;
}
