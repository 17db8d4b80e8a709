// The choice of the lane path (place_lanes.h) and the calls through it.
#include "model/lanes/place_lanes.h"
#include "lane_entry_points.h"

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#if defined(IONO_LANES_X86)
#include <cpuid.h>
#endif

// Routes each lane call to one of several builds of the same kernel, picked at run time. Every
// path has a constant table of function pointers, and the public functions forward their arguments
// through the table currently chosen. The choice is made on first use from the processor's
// abilities and the environment, or set explicitly by `set_lane_path`; both ways publish it
// through two atomics, the path number first and the table pointer last. Outside x86 builds the
// portable table is the sole one, and the other paths report as unsupported.
LANE_PATH_ENTRY_POINTS(lanes_portable)
#if defined(IONO_LANES_X86)
LANE_PATH_ENTRY_POINTS(lanes_sse2)
LANE_PATH_ENTRY_POINTS(lanes_avx2)
LANE_PATH_ENTRY_POINTS(lanes_avx512)
#endif

namespace {

struct LaneKernels {
    uint32_t (*compute_places)(const PreparedMap&, const float*, const float*, PlaceSumsLanes&);
    uint32_t (*compute_places_of_record)(const float (*)[MAX_FOURIER_TERMS], const int32_t (&)[ORDER_LIMIT_ENTRIES],
                                         int32_t, const float*, const float*, PlaceSumsLanes&);
    uint32_t (*compute_places_pair)(const PreparedMap&, const PreparedMap&, const float*, const float*, PlaceSumsLanes&,
                                    PlaceSumsLanes&, float*);
    void (*evaluate_series)(const PlaceSumsLanes&, const SeriesAngles&, float*);
    void (*evaluate_series_at)(const PlaceSumsLanes&, const float*, float*);
    void (*evaluate_series_row)(const PlaceSumsLanes*, std::size_t, const SeriesAngles&, float*);
    uint32_t (*sincosf)(const float*, float*, float*);
    uint32_t (*atanf)(const float*, float*);
    void (*point_sums)(const float (*)[SUM_LANES], int32_t, const float*, float*);
    void (*point_place)(const PreparedMap&, float, float, float, float, float*);
    uint32_t (*sincosf_multiples)(float, int32_t, float*, float*);
};

// The initialiser is positional, so its order must be that of the fields of `LaneKernels`. No two
// fields share a pointer type, so a swapped pair fails to compile; a name left off the end,
// however, would silently become a null pointer.
#define LANE_KERNELS(ns) \
    {ns::compute_places,      ns::compute_places_of_record, ns::compute_places_pair, ns::evaluate_series,        \
     ns::evaluate_series_at,  ns::evaluate_series_row,      ns::sincosf,             ns::atanf,                  \
     ns::point_sums,          ns::point_place,              ns::sincosf_multiples}
constexpr LaneKernels PORTABLE = LANE_KERNELS(lanes_portable);
#if defined(IONO_LANES_X86)
constexpr LaneKernels SSE2 = LANE_KERNELS(lanes_sse2);
constexpr LaneKernels AVX2 = LANE_KERNELS(lanes_avx2);
constexpr LaneKernels AVX512 = LANE_KERNELS(lanes_avx512);
#endif

const LaneKernels& kernels_of(LanePath path) {
#if defined(IONO_LANES_X86)
    switch (path) {
        case LanePath::sse2: return SSE2;
        case LanePath::avx2: return AVX2;
        case LanePath::avx512: return AVX512;
        case LanePath::portable: break;
    }
#else
    (void)path;
#endif
    return PORTABLE;
}

// The widest path the processor runs, or the one IONOPLAN_LANES names.
LanePath initial_path() {
    LanePath best = LanePath::portable;
#if defined(IONO_LANES_X86)
    best = LanePath::sse2;
    // The tests run from narrow to wide and a later success overwrites an earlier one, so the
    // widest supported path remains.
    if (lane_path_supported(LanePath::avx2)) best = LanePath::avx2;
    if (lane_path_supported(LanePath::avx512)) best = LanePath::avx512;
#endif
    if (const char* asked = std::getenv("IONOPLAN_LANES")) {
        for (LanePath path : {LanePath::portable, LanePath::sse2, LanePath::avx2, LanePath::avx512}) {
            // The name must match exactly and the path must be supported, otherwise the detected
            // choice stands: with "avx512" asked on a processor that has only AVX2, the strings
            // match but the support test fails, and `best` stays avx2.
            if (std::strcmp(asked, lane_path_name(path)) == 0 && lane_path_supported(path)) best = path;
        }
    }
    return best;
}

std::atomic<int> chosen_path{-1};
// A null pointer means that no path has been chosen yet. Tables have static storage, so a
// reference obtained from here stays valid after the choice changes.
std::atomic<const LaneKernels*> chosen_kernels{nullptr};

const LaneKernels& kernels() {
    // The acquire load pairs with the release stores of the pointer: whoever sees a table also
    // sees the path number stored before it. That is why `chosen_path` itself needs only relaxed
    // order.
    const LaneKernels* current = chosen_kernels.load(std::memory_order_acquire);
    if (current != nullptr) return *current;
    const LanePath path = initial_path();
    chosen_path.store(static_cast<int>(path), std::memory_order_relaxed);
    chosen_kernels.store(&kernels_of(path), std::memory_order_release);
    return kernels_of(path);
}

}  // namespace

LanePath lane_path() {
    // Called for its side effect: it makes the first choice if there is none, so the -1 that
    // `chosen_path` starts with is not cast to a path.
    kernels();
    return static_cast<LanePath>(chosen_path.load(std::memory_order_relaxed));
}

#if defined(IONO_LANES_X86)
namespace {

// The instruction sets the processor has and the system saves the
// registers of, asked once (cpuid, and xgetbv for the saved register
// state) when a path is first wanted: not through __builtin_cpu_supports,
// whose support library surveys the processor in a constructor of every
// program that links it, before main, lanes used or not (a dozen cpuid
// instructions, each a trap to the hypervisor in a virtual machine).
struct X86Lanes {
    bool avx2;
    bool avx512;  // F, DQ and VL
};

X86Lanes x86_lanes() {
    // A function-local static is initialised once even when several threads arrive together; later
    // calls just read the result.
    static const X86Lanes found = [] {
        X86Lanes lanes{false, false};
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid(1, &a, &b, &c, &d) == 0) return lanes;
        const bool os_saves_state = ((c >> 27) & 1) != 0;  // OSXSAVE: xgetbv may be used
        const bool avx = ((c >> 28) & 1) != 0;
        // This must come before xgetbv, which is an invalid instruction unless the system has
        // enabled it (OSXSAVE).
        if (!os_saves_state || !avx) return lanes;
        uint32_t state_low = 0, state_high = 0;
        __asm__ volatile("xgetbv" : "=a"(state_low), "=d"(state_high) : "c"(0));
        // Both masks must match in full. A state of 0x7 gives 0x7 & 0x6 = 0x6, so YMM is saved,
        // but 0x7 & 0xE6 = 0x6 is not 0xE6, so AVX-512 stays off even if the processor has it.
        const bool ymm_saved = (state_low & 0x6) == 0x6;    // XMM and the upper YMM halves
        const bool zmm_saved = (state_low & 0xE6) == 0xE6;  // and the mask, ZMM upper and high-16 registers
        if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return lanes;
        lanes.avx2 = ymm_saved && ((b >> 5) & 1) != 0;
        // Bits 16, 17 and 31 are F, DQ and VL, the three sets the AVX-512 unit is compiled with;
        // lacking one of them rules the path out.
        lanes.avx512 = zmm_saved && ((b >> 16) & 1) != 0 && ((b >> 17) & 1) != 0 && ((b >> 31) & 1) != 0;
        return lanes;
    }();
    return found;
}

}  // namespace
#endif

bool lane_path_supported(LanePath path) {
    switch (path) {
        case LanePath::portable: return true;
#if defined(IONO_LANES_X86)
        case LanePath::sse2: return true;
        case LanePath::avx2: return x86_lanes().avx2;
        case LanePath::avx512: return x86_lanes().avx512;
#endif
        default: return false;
    }
}

bool set_lane_path(LanePath path) {
    // A refusal leaves the current choice untouched. A path set before first use also means
    // `initial_path` is not consulted, so IONOPLAN_LANES then has no effect.
    if (!lane_path_supported(path)) return false;
    chosen_path.store(static_cast<int>(path), std::memory_order_relaxed);
    chosen_kernels.store(&kernels_of(path), std::memory_order_release);
    return true;
}

const char* lane_path_name(LanePath path) {
    switch (path) {
        // These strings are also the values IONOPLAN_LANES is compared with, so renaming one
        // changes what users must set.
        case LanePath::portable: return "portable";
        case LanePath::sse2: return "sse2";
        case LanePath::avx2: return "avx2";
        case LanePath::avx512: return "avx512";
    }
    return "portable";
}

uint32_t compute_places(const PreparedMap& map, const float* lat_rad, const float* long_rad, PlaceSumsLanes& sums) {
    return kernels().compute_places(map, lat_rad, long_rad, sums);
}

// Rows here are 13 floats apart, not the 16 of a `PreparedMap`: the third function starts at float
// 26 instead of 32. The limits and top order are passed separately because there is no map to
// carry them.
uint32_t compute_places_of_record(const float (*rows)[MAX_FOURIER_TERMS], const int32_t (&order_limit)[ORDER_LIMIT_ENTRIES],
                                  int32_t top_order, const float* lat_rad, const float* long_rad, PlaceSumsLanes& sums) {
    return kernels().compute_places_of_record(rows, order_limit, top_order, lat_rad, long_rad, sums);
}

uint32_t compute_places_pair(const PreparedMap& first, const PreparedMap& second, const float* lat_rad,
                             const float* long_rad, PlaceSumsLanes& first_sums, PlaceSumsLanes& second_sums,
                             float* intensity) {
    return kernels().compute_places_pair(first, second, lat_rad, long_rad, first_sums, second_sums, intensity);
}

void evaluate_series_lanes(const PlaceSumsLanes& sums, const SeriesAngles& angles, float* values) {
    kernels().evaluate_series(sums, angles, values);
}

void evaluate_series_lanes_at(const PlaceSumsLanes& sums, const float* ut, float* values) {
    kernels().evaluate_series_at(sums, ut, values);
}

void evaluate_series_row(const PlaceSumsLanes* sums, std::size_t count, const SeriesAngles& angles, float* values) {
    kernels().evaluate_series_row(sums, count, angles, values);
}

void place_sums_of_lane(const PlaceSumsLanes& sums, int lane, PlaceSums& place) {
    place.mean_sum = sums.mean_sum[lane];
    place.harmonic_count = sums.harmonic_count;
    // Only the first `harmonic_count` entries are written; later ones in `place` keep their old
    // contents, so readers must stop at the count.
    for (int32_t i = 0; i < sums.harmonic_count; ++i) {
        place.cos_sum[i] = sums.cos_sum[i][lane];
        place.sin_sum[i] = sums.sin_sum[i][lane];
    }
}

uint32_t lane_sincosf(const float* x, float* s, float* c) { return kernels().sincosf(x, s, c); }
uint32_t lane_atanf(const float* x, float* y) { return kernels().atanf(x, y); }

void point_sums_lanes(const float (*rows)[SUM_LANES], int32_t function_count, const float* geo_function, float* lanes) {
    kernels().point_sums(rows, function_count, geo_function, lanes);
}

void point_place_lanes(const PreparedMap& map, float sin_modip, float cos_lat, float sin_long, float cos_long,
                       float* lanes) {
    kernels().point_place(map, sin_modip, cos_lat, sin_long, cos_long, lanes);
}

uint32_t lane_sincosf_multiples(float t, int32_t count, float* s, float* c) {
    return kernels().sincosf_multiples(t, count, s, c);
}
