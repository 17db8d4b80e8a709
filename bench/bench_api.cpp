// Speed of the ionoplan library and of the model core under it:
//   - foF2 at one place and time, the field step included, one thread
//     (MonthlyMap::evaluate) and the same without the field step (the
//     modified dip given: geographic functions, sums, series);
//   - each further UT value of a place already computed, series plus
//     deciles (characteristic 2), as a grid makes it and through
//     PlaceSeries::at;
//   - a 1-degree world grid (181 x 360) x 24 hours x 12 months of foF2
//     (18.8 million values) through CoefficientSet::evaluate_grid on 1, 2,
//     4, 8 threads and on every core, with the peak memory of the process,
//     and the speed-up from one thread to 8 measured side by side, beside
//     the machine's own ceiling for that work (no pool, a band of
//     latitudes a thread).
// Synthetic coefficient files of the real record shapes and realistic
// headers are written to a temporary folder, one per month. Every
// allocation made while evaluating is counted (counter "allocations"; the
// benchmark is marked as an error if it is not 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/synthetic_coefficients.h"
#include "ionoplan/ionoplan.h"
#include "model/coefficient_file.h"
#include "model/deciles.h"
#include "model/map_core.h"
#include "model/records.h"
#include "model/characteristic_table.h"

namespace bench_support = ionoplan::bench_support;

namespace {

struct SyntheticFolder {
    std::filesystem::path dir;
    SyntheticFolder() {
        dir = std::filesystem::temp_directory_path() / ("bench-api-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (int month = 1; month <= 12; ++month) bench_support::write_synthetic_month(dir, month, month);
    }
    ~SyntheticFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

SyntheticFolder& folder() {
    static SyntheticFolder instance;
    return instance;
}

void report_allocations(benchmark::State& state, uint64_t before) {
    const uint64_t made = allocation_count.load() - before;
    state.counters["allocations"] = static_cast<double>(made);
    if (made != 0) state.SkipWithError("allocations during evaluation");
}

const ionoplan::SolarIndex INDEX = ionoplan::index_from_r12(80.0f);

// January's foF2 map (record 4) of the synthetic set, prepared at R12 80 for
// the characteristic given (1 the median, 2 with the deciles); on the heap,
// which the caller frees.
PreparedMap& prepared_january_fof2(int characteristic) {
    PreparedMap& map = *new PreparedMap;
    LoadedMap& loaded = *new LoadedMap;
    LoadFailure failure;
    const std::string path = (folder().dir / "DISKBJAN.KVD").string();
    read_map_record_file(path.c_str(), 4, loaded.coefficients, loaded.header, loaded.fourier_term_count,
                         loaded.geo_function_count, failure);
    prepare_map(loaded.coefficients, loaded.header, loaded.fourier_term_count, loaded.geo_function_count,
                *find_characteristic(characteristic), 80.0f, map);
    delete &loaded;
    return map;
}

// foF2 at one place and time, field included: places walk a 5-degree world
// grid and the hours of the day.
void BM_Fof2Point(benchmark::State& state) {
    const ionoplan::CoefficientSet set(folder().dir, 1);
    const ionoplan::MonthlyMap map = set.map(ionoplan::CharacteristicId::fof2, 1, INDEX);
    int lat_step = 0, lon_step = 0, hour = 0;
    const uint64_t before = allocation_count.load();
    for (auto _ : state) {
        const ionoplan::Value value = map.evaluate(static_cast<float>(hour), static_cast<float>(-90 + 5 * lat_step),
                                                   static_cast<float>(-180 + 5 * lon_step));
        benchmark::DoNotOptimize(value.median);
        if (++lon_step == 72) {
            lon_step = 0;
            if (++lat_step == 37) lat_step = 0;
        }
        if (++hour == 24) hour = 0;
    }
    report_allocations(state, before);
}
BENCHMARK(BM_Fof2Point);

// The same points (the 5-degree world grid, each at its own hour) through
// MonthlyMap::evaluate_points, 2,664 points a call, as the Python module's
// arrays evaluate them; the time is that of one point.
void BM_Fof2PointsAtOnce(benchmark::State& state) {
    const ionoplan::CoefficientSet set(folder().dir, 1);
    const ionoplan::MonthlyMap map = set.map(ionoplan::CharacteristicId::fof2, 1, INDEX);
    std::vector<float> ut, lat, lon;
    for (int a = 0; a < 37; ++a)
        for (int b = 0; b < 72; ++b) {
            ut.push_back(static_cast<float>((a * 72 + b) % 24));
            lat.push_back(static_cast<float>(-90 + 5 * a));
            lon.push_back(static_cast<float>(-180 + 5 * b));
        }
    std::vector<ionoplan::Value> values(ut.size());
    const uint64_t before = allocation_count.load();
    for (auto _ : state) {
        map.evaluate_points(ut, lat, lon, values);
        benchmark::ClobberMemory();
    }
    report_allocations(state, before);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ut.size()));
    state.counters["ns_per_point"] = benchmark::Counter(static_cast<double>(ut.size()) * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Fof2PointsAtOnce);

// The same without the field step: the modified dip of each place is given
// (computed before the timing), then geographic functions, sums and series
// as a point makes them (compute_place after its field step).
void BM_Fof2PointWithoutField(benchmark::State& state) {
    PreparedMap& map = prepared_january_fof2(1);
    const float deg = model_constants.DEG_TO_RAD;
    float modip[37][72];
    for (int a = 0; a < 37; ++a)
        for (int b = 0; b < 72; ++b)
            modip[a][b] = place_modip(static_cast<float>(-90 + 5 * a) * deg, static_cast<float>(-180 + 5 * b) * deg);
    int lat_step = 0, lon_step = 0, hour = 0;
    const uint64_t before = allocation_count.load();
    for (auto _ : state) {
        const float lat_rad = static_cast<float>(-90 + 5 * lat_step) * deg;
        const float lon_rad = static_cast<float>(-180 + 5 * lon_step) * deg;
        // In the order of MonthlyMap::evaluate: the time's angles first.
        SeriesAngles angles;
        compute_series_angles(static_cast<float>(hour), map.order_limit[9], angles);
        PlaceSums sums;
        compute_place_of_modip(map, modip[lat_step][lon_step], lat_rad, lon_rad, sums);
        float value = evaluate_series(sums, angles);
        benchmark::DoNotOptimize(value);
        if (++lon_step == 72) {
            lon_step = 0;
            if (++lat_step == 37) lat_step = 0;
        }
        if (++hour == 24) hour = 0;
    }
    report_allocations(state, before);
    delete &map;
}
BENCHMARK(BM_Fof2PointWithoutField);

// Each further UT value of a place already computed, as a grid makes it:
// the series and the deciles (characteristic 2) from the place's sums, the
// cosines and sines of each time made once beforehand (a grid makes them
// once per time for a whole block of places). The times of a day in quarter
// hours.
void BM_FurtherUtOfAPlace(benchmark::State& state) {
    PreparedMap& map = prepared_january_fof2(2);
    const float deg = model_constants.DEG_TO_RAD;
    const float lat_rad = 51.5f * deg;
    const float lon_rad = -0.1f * deg;
    PlaceSums sums;
    compute_place(map, lat_rad, lon_rad, sums);
    constexpr int QUARTERS = 96;
    static SeriesAngles angles[QUARTERS];
    for (int q = 0; q < QUARTERS; ++q) compute_series_angles(0.25f * static_cast<float>(q), sums.harmonic_count, angles[q]);
    int quarter = 0;
    const uint64_t before = allocation_count.load();
    for (auto _ : state) {
        const float ut = 0.25f * static_cast<float>(quarter);
        const float median = evaluate_series(sums, angles[quarter]);
        float upper_ratio = 0.0f;
        float lower_ratio = 0.0f;
        look_up_fof2_decile_ratios_at(lat_rad, lon_rad, 1, ut, 80.0f, upper_ratio, lower_ratio);
        float lower = 0.0f;
        float upper = 0.0f;
        fof2_decile_values(median, upper_ratio, lower_ratio, lower, upper);
        benchmark::DoNotOptimize(lower);
        benchmark::DoNotOptimize(upper);
        if (++quarter == QUARTERS) quarter = 0;
    }
    report_allocations(state, before);
    delete &map;
}
BENCHMARK(BM_FurtherUtOfAPlace);

// The same through PlaceSeries::at, which makes the cosines and sines of its
// time on every call.
void BM_PlaceSeriesAt(benchmark::State& state) {
    const ionoplan::CoefficientSet set(folder().dir, 1);
    const ionoplan::MonthlyMap map = set.map(ionoplan::CharacteristicId::fof2_deciles, 1, INDEX);
    const ionoplan::PlaceSeries place = map.place(51.5f, -0.1f);
    int quarter = 0;
    const uint64_t before = allocation_count.load();
    for (auto _ : state) {
        const ionoplan::Value value = place.at(0.25f * static_cast<float>(quarter));
        benchmark::DoNotOptimize(value.lower);
        if (++quarter == 96) quarter = 0;
    }
    report_allocations(state, before);
}
BENCHMARK(BM_PlaceSeriesAt);

// On a grid: one block of 256 places (one latitude), characteristic 2 with
// its deciles, state.range(0) times. The cost of each further UT value of a
// place already computed is (time at 97 times - time at 1 time) / (96 x 256);
// the counter ns_per_value is the whole time per value.
void BM_GridTimesOfOnePlaceBlock(benchmark::State& state) {
    const ionoplan::CoefficientSet set(folder().dir, 1);
    const ionoplan::MonthlyMap map = set.map(ionoplan::CharacteristicId::fof2_deciles, 1, INDEX);
    std::vector<float> ut, lon;
    for (int k = 0; k < state.range(0); ++k) ut.push_back(0.25f * static_cast<float>(k));
    for (int k = 0; k < 256; ++k) lon.push_back(-180.0f + 1.4f * static_cast<float>(k));
    const std::vector<float> lat = {51.5f};
    const ionoplan::GridAxes axes{ut, lat, lon};
    std::vector<float> median(axes.size()), lower(axes.size()), upper(axes.size());
    const uint64_t before = allocation_count.load();
    for (auto _ : state) {
        map.evaluate_grid(axes, {median, lower, upper});
        benchmark::ClobberMemory();
    }
    report_allocations(state, before);
    state.counters["ns_per_value"] = benchmark::Counter(static_cast<double>(axes.size()) * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GridTimesOfOnePlaceBlock)->ArgName("times")->Arg(1)->Arg(97);

long peak_memory_kb() {
    struct rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The 1-degree world grid, 24 hours, 12 months of foF2 (18.8 million
// values): its axes and the twelve months' maps of a set.
struct WorldYear {
    std::vector<float> ut, lat, lon;
    std::vector<float> values;
    std::vector<ionoplan::MonthlyMap> maps;

    explicit WorldYear(const ionoplan::CoefficientSet& set) {
        for (int h = 0; h < 24; ++h) ut.push_back(static_cast<float>(h));
        for (int d = -90; d <= 90; ++d) lat.push_back(static_cast<float>(d));
        for (int d = -180; d < 180; ++d) lon.push_back(static_cast<float>(d));
        values.resize(axes().size());
        for (int month = 1; month <= 12; ++month) maps.push_back(set.map(ionoplan::CharacteristicId::fof2, month, INDEX));
    }
    ionoplan::GridAxes axes() const { return {ut, lat, lon}; }
    double value_count() const { return 12.0 * static_cast<double>(axes().size()); }
    void run() {
        for (const ionoplan::MonthlyMap& map : maps) {
            map.evaluate_grid(axes(), {values, {}, {}});
            benchmark::ClobberMemory();
        }
    }
};

// The year on state.range(0) threads (0: every core the process may run
// on). The maps of the twelve months are prepared before the timing; the
// time is that of the twelve grid calls; "ns_per_value" is the wall time of
// one value.
void BM_WorldGridYear(benchmark::State& state) {
    const unsigned threads = static_cast<unsigned>(state.range(0));
    const ionoplan::CoefficientSet set(folder().dir, threads);
    WorldYear year(set);
    const uint64_t before = allocation_count.load();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        year.run();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report_allocations(state, before);
    state.counters["threads"] = static_cast<double>(set.thread_count());
    state.counters["values"] =
        benchmark::Counter(year.value_count() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ns_per_value"] = seconds * 1e9 / (year.value_count() * static_cast<double>(state.iterations()));
    state.counters["peak_rss_MB"] = static_cast<double>(peak_memory_kb()) / 1024.0;
}
BENCHMARK(BM_WorldGridYear)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scaling to state.range(0) threads: every iteration runs the year on
// one thread and then on the threads, alternately, so that both see the
// same load of the machine; the time is that of the threads' runs, and
// "speedup" the ratio of the one-thread time to it summed over the
// iterations, "efficiency" that ratio over the thread count (1: linear).
// Pin the process to at least that many idle cores (taskset) for a figure.
void BM_WorldGridScaling(benchmark::State& state) {
    const unsigned threads = static_cast<unsigned>(state.range(0));
    const ionoplan::CoefficientSet one(folder().dir, 1);
    const ionoplan::CoefficientSet many(folder().dir, threads);
    WorldYear year_one(one);
    WorldYear year_many(many);
    double one_seconds = 0.0;
    double many_seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        year_one.run();
        const auto middle = std::chrono::steady_clock::now();
        year_many.run();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - middle).count();
        one_seconds += std::chrono::duration<double>(middle - start).count();
        many_seconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["threads"] = static_cast<double>(many.thread_count());
    state.counters["speedup"] = one_seconds / many_seconds;
    state.counters["efficiency"] = one_seconds / many_seconds / static_cast<double>(many.thread_count());
}
BENCHMARK(BM_WorldGridScaling)->ArgName("threads")->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();

// The machine's own ceiling for the year on state.range(0) threads: the
// same values with no pool and no wake-up, each thread a band of latitudes
// (the rows split as evenly as they go) through a set of its own on one
// thread, all of them started together once every thread is awake. Every
// iteration first runs the bands one after the other on one thread, then
// all at once. "efficiency" is the one-thread time over the threads' time
// (the last one's end) over the thread count: a fixed split's ceiling;
// "core_speed" is the mean over the threads of a band's time alone over its
// time beside the others: what a core of this machine gives with 8 of them
// busy (their clock, the shared caches, the host's own load), the ceiling
// of a split that follows the threads' speeds, which is the figure
// BM_WorldGridScaling's efficiency is set against.
void BM_WorldGridCeiling(benchmark::State& state) {
    const unsigned threads = static_cast<unsigned>(state.range(0));
    std::vector<float> ut, lon;
    for (int h = 0; h < 24; ++h) ut.push_back(static_cast<float>(h));
    for (int d = -180; d < 180; ++d) lon.push_back(static_cast<float>(d));
    struct Band {
        std::unique_ptr<ionoplan::CoefficientSet> set;
        std::vector<float> lat, values;
        std::vector<ionoplan::MonthlyMap> maps;
    };
    std::vector<Band> bands(threads);
    for (unsigned k = 0; k < threads; ++k) {
        Band& band = bands[k];
        band.set = std::make_unique<ionoplan::CoefficientSet>(folder().dir, 1);
        for (unsigned row = 181 * k / threads; row < 181 * (k + 1) / threads; ++row) band.lat.push_back(-90.0f + static_cast<float>(row));
        band.values.resize(ut.size() * band.lat.size() * lon.size());
        for (int month = 1; month <= 12; ++month) band.maps.push_back(band.set->map(ionoplan::CharacteristicId::fof2, month, INDEX));
    }
    auto run = [&](Band& band) {
        for (const ionoplan::MonthlyMap& map : band.maps) {
            map.evaluate_grid({ut, band.lat, lon}, {band.values, {}, {}});
            benchmark::ClobberMemory();
        }
    };
    // A round: the workers are woken (wake), say they are awake (awake),
    // watch go, run their band and count themselves out (done).
    std::atomic<unsigned> wake{0}, go{0}, awake{0}, done{0};
    std::atomic<bool> stop{false};
    std::vector<std::chrono::steady_clock::time_point> ends(threads);
    std::vector<double> alone_seconds(threads, 0.0), beside_seconds(threads, 0.0);
    std::vector<std::thread> workers;
    for (unsigned k = 1; k < threads; ++k) {
        workers.emplace_back([&, k] {
            for (unsigned round = 1;; ++round) {
                wake.wait(round - 1);
                if (stop.load()) return;
                awake.fetch_add(1);
                while (go.load() != round) {
                }
                run(bands[k]);
                ends[k] = std::chrono::steady_clock::now();
                done.fetch_add(1);
            }
        });
    }
    double one_seconds = 0.0;
    double many_seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto band_start = start;
        for (unsigned k = 0; k < threads; ++k) {
            run(bands[k]);
            const auto band_end = std::chrono::steady_clock::now();
            alone_seconds[k] += std::chrono::duration<double>(band_end - band_start).count();
            band_start = band_end;
        }
        const auto alone = band_start;
        awake.store(0);
        done.store(0);
        wake.fetch_add(1);
        wake.notify_all();
        while (awake.load() != threads - 1) {
        }
        const auto middle = std::chrono::steady_clock::now();
        go.fetch_add(1);
        run(bands[0]);
        ends[0] = std::chrono::steady_clock::now();
        while (done.load() != threads - 1) {
        }
        const auto end = std::chrono::steady_clock::now();
        for (unsigned k = 0; k < threads; ++k) beside_seconds[k] += std::chrono::duration<double>(ends[k] - middle).count();
        const double seconds = std::chrono::duration<double>(end - middle).count();
        one_seconds += std::chrono::duration<double>(alone - start).count();
        many_seconds += seconds;
        state.SetIterationTime(seconds);
    }
    stop.store(true);
    wake.fetch_add(1);
    wake.notify_all();
    for (std::thread& worker : workers) worker.join();
    state.counters["threads"] = static_cast<double>(threads);
    state.counters["speedup"] = one_seconds / many_seconds;
    state.counters["efficiency"] = one_seconds / many_seconds / static_cast<double>(threads);
    double core_speed = 0.0;
    for (unsigned k = 0; k < threads; ++k) core_speed += alone_seconds[k] / beside_seconds[k] / static_cast<double>(threads);
    state.counters["core_speed"] = core_speed;
}
BENCHMARK(BM_WorldGridCeiling)->ArgName("threads")->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
BENCHMARK_MAIN();
