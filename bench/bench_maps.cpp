// Speed of the numerical maps: one point of each map shape (place steps and
// series), the series alone, the composed call with its load, and a whole
// load of record 9 (eight records passed over). Synthetic coefficient files
// are written to a temporary directory. Every allocation made while
// evaluating is counted and reported (counter "allocations"; the benchmark
// is marked as an error if it is not 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/coefficient_file.h"
#include "model/maps.h"
#include "model/records.h"
#include "model/characteristic_table.h"

#include "bench/allocation_counter.h"
#include "bench/synthetic_coefficients.h"

using namespace ionoplan;


namespace {

// The temporary directory with one synthetic file (January).
struct SyntheticFiles {
    std::filesystem::path dir;
    SyntheticFiles() {
        dir = std::filesystem::temp_directory_path() / ("bench-maps-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        bench_support::write_synthetic_month(dir, 1, 0);
        set_coefficient_directory(dir.string());
    }
    ~SyntheticFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

SyntheticFiles& files() {
    static SyntheticFiles instance;
    return instance;
}

void report_allocations(benchmark::State& state, uint64_t before) {
    const uint64_t made = allocation_count.load() - before;
    state.counters["allocations"] = static_cast<double>(made);
    if (made != 0) state.SkipWithError("allocations during evaluation");
}

// One point of the map of `characteristic`: place steps and the series,
// walking a 5 x 5 degree world grid and the hours of the day.
void BM_MapPoint(benchmark::State& state) {
    files();
    const auto characteristic = static_cast<int32_t>(state.range(0));
    const CharacteristicEntry& entry = *find_characteristic(characteristic);
    const int32_t month = 1;
    prepare_month_map(characteristic, month, 80.0f);
    const float deg = model_constants.DEG_TO_RAD;
    int lat_step = 0;
    int long_step = 0;
    int hour = 0;
    const uint64_t before = allocation_count.load();
    for (auto _ : state) {
        const float lat_rad = static_cast<float>(-90 + 5 * lat_step) * deg;
        const float long_rad = static_cast<float>(-180 + 5 * long_step) * deg;
        const float ut = static_cast<float>(hour);
        compute_geographic_functions(lat_rad, long_rad, entry.max_order);
        compute_harmonic_sums();
        float value = evaluate_time_series(ut);
        benchmark::DoNotOptimize(value);
        if (++long_step == 72) {
            long_step = 0;
            if (++lat_step == 37) lat_step = 0;
        }
        if (++hour == 24) hour = 0;
    }
    report_allocations(state, before);
    state.SetLabel(std::string("record ") + std::to_string(entry.record));
}
BENCHMARK(BM_MapPoint)->ArgName("characteristic")->Arg(1)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(7)->Arg(9)->Arg(11);

// The series alone (six harmonics, the foF2 map), as the hour-month program
// runs it for every hour at a fixed place.
void BM_SeriesOnly(benchmark::State& state) {
    files();
    prepare_month_map(1, 1, 80.0f);
    compute_geographic_functions(0.7f, -1.3f, 8);
    compute_harmonic_sums();
    float ut = 0.0f;
    const uint64_t before = allocation_count.load();
    for (auto _ : state) {
        float value = evaluate_time_series(ut);
        benchmark::DoNotOptimize(value);
        ut = ut >= 23.0f ? 0.0f : ut + 1.0f;
    }
    report_allocations(state, before);
}
BENCHMARK(BM_SeriesOnly);

// The composed evaluation, whose value depends on its arguments alone: every
// call loads the month's record from its file again (open, pass over three
// records, read, close), prepares it, and then evaluates one point. Nearly
// all of its time is that load; BM_MapPoint times the point alone. The first
// call, before the timing, brings the file into the page cache.
void BM_EvaluateMapCharacteristicLoadIncluded(benchmark::State& state) {
    files();
    run_state.month = 1;
    const float deg = model_constants.DEG_TO_RAD;
    evaluate_map_characteristic(1, deg, deg, 0.0f, 80.0f);
    int lat_step = 0;
    int long_step = 0;
    const uint64_t before = allocation_count.load();
    for (auto _ : state) {
        const float lat_rad = static_cast<float>(-90 + 5 * lat_step) * deg;
        const float long_rad = static_cast<float>(-180 + 30 * long_step) * deg;
        float value = evaluate_map_characteristic(1, lat_rad, long_rad, 12.0f, 80.0f);
        benchmark::DoNotOptimize(value);
        if (++long_step == 13) {
            long_step = 0;
            if (++lat_step == 37) lat_step = 0;
        }
    }
    report_allocations(state, before);
}
BENCHMARK(BM_EvaluateMapCharacteristicLoadIncluded);

// A whole load of record 9: open, pass over eight records, read 9 x 55 x 2
// values, close.
void BM_LoadRecord9(benchmark::State& state) {
    files();
    const int32_t month = 1;
    const int32_t record = 9;
    const uint64_t before = allocation_count.load();
    for (auto _ : state) {
        load_month_coefficients(month, record);
        benchmark::DoNotOptimize(month_coefficients.coefficients[1][54][8]);
    }
    report_allocations(state, before);
}
BENCHMARK(BM_LoadRecord9);

}  // namespace

BENCHMARK_MAIN();
