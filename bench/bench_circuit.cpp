// HF circuits (include/ionoplan/circuit.h) on the real coefficient files
// built from the public ITS set (IONO_COEFF_DIR, else the build tree's coeff
// folder):
//   BM_PathDay         one path, 24 hours, everything (control points,
//                      modes, deciles, OPMUF, FOT, HPF): target at most
//                      30 us on one thread;
//   BM_WorldReceivers  one transmitter to every node of a 1-degree world
//                      grid (181 x 360 = 65,160 receivers), 24 hours, the
//                      BMUF kept: target at most 1.5 s on one thread and at
//                      least 0.75 x linear speed-up to 8 threads. The
//                      receivers are split over the threads in blocks, the
//                      month's maps prepared once (CircuitMonth).
//   BM_AreaMap         an area map, one transmitter (London) to every node
//                      of a 3-degree world grid (61 x 120 = 7,320
//                      receivers), 24 hours each, on one thread: one
//                      Circuit at a time (batch 0) against CircuitBatch
//                      (batch 1), whose control points share the vector
//                      lanes across circuits; circuit_day is the time of
//                      one receiver's day.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "ionoplan/ionoplan.h"

namespace {

std::filesystem::path coefficient_folder() {
    const char* given = std::getenv("IONO_COEFF_DIR");
    return given != nullptr && *given != '\0' ? given : CIRCUIT_BENCH_COEFF_DIR;
}

void BM_PathDay(benchmark::State& state) {
    const ionoplan::CoefficientSet set(coefficient_folder(), 1);
    const bool long_path = state.range(0) != 0;
    // London - New York (2F2 by control points), or Sydney - Birmingham (the long-path method).
    const ionoplan::Path path = long_path ? ionoplan::Path({-33.87f, 151.21f}, {52.48f, -1.90f})
                                          : ionoplan::Path({51.51f, -0.13f}, {40.71f, -74.01f});
    try {
        const ionoplan::CircuitMonth month(set, 3, ionoplan::index_from_r12(100.0f));
        ionoplan::CircuitHour hours[24];
        for (auto _ : state) {
            const ionoplan::Circuit circuit(month, path);
            circuit.evaluate_day(hours);
            benchmark::DoNotOptimize(hours);
            benchmark::ClobberMemory();
        }
    } catch (const ionoplan::Error& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["path_hours"] = benchmark::Counter(24.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PathDay)->ArgName("long")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

constexpr int BLOCK = 64;

void BM_WorldReceivers(benchmark::State& state) {
    const ionoplan::CoefficientSet set(coefficient_folder(), 1);
    const int threads = static_cast<int>(state.range(0));
    std::vector<ionoplan::GeoPoint> receivers;
    for (int lat = -90; lat <= 90; ++lat) {
        for (int lon = -180; lon < 180; ++lon) receivers.push_back({static_cast<float>(lat), static_cast<float>(lon)});
    }
    const int count = static_cast<int>(receivers.size());
    std::vector<float> bmuf(receivers.size() * 24);
    const ionoplan::GeoPoint tx{51.51f, -0.13f};
    std::optional<ionoplan::CircuitMonth> month;
    try {
        month.emplace(set, 3, ionoplan::index_from_r12(100.0f));
    } catch (const ionoplan::Error& error) {
        state.SkipWithError(error.what());
        return;
    }
    auto work = [&](std::atomic<int>& next) {
        ionoplan::CircuitHour hours[24];
        for (;;) {
            const int first = next.fetch_add(BLOCK);
            if (first >= count) return;
            const int last = first + BLOCK < count ? first + BLOCK : count;
            for (int r = first; r < last; ++r) {
                try {
                    const ionoplan::Circuit circuit(*month, ionoplan::Path(tx, receivers[r]));
                    circuit.evaluate_day(hours);
                    for (int h = 0; h < 24; ++h) bmuf[static_cast<std::size_t>(r) * 24 + h] = hours[h].bmuf;
                } catch (const ionoplan::Error&) {
                    // No great circle to this node (the transmitter's own place, its antipode).
                }
            }
        }
    };
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(work, std::ref(next));
        work(next);
        for (std::thread& t : pool) t.join();
        benchmark::ClobberMemory();
    }
    state.counters["receivers"] = static_cast<double>(count);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_WorldReceivers)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AreaMap(benchmark::State& state) {
    const ionoplan::CoefficientSet set(coefficient_folder(), 1);
    const bool batched = state.range(0) != 0;
    const ionoplan::GeoPoint tx{51.51f, -0.13f};
    std::vector<ionoplan::Path> paths;
    for (int lat = -90; lat <= 90; lat += 3) {
        for (int lon = -180; lon < 180; lon += 3) {
            try {
                paths.emplace_back(tx, ionoplan::GeoPoint{static_cast<float>(lat), static_cast<float>(lon)});
            } catch (const ionoplan::Error&) {
                // No great circle to this node.
            }
        }
    }
    try {
        const ionoplan::CircuitMonth month(set, 3, ionoplan::index_from_r12(100.0f));
        ionoplan::CircuitBatch batch(month);
        std::vector<ionoplan::CircuitHour> hours(paths.size() * 24);
        for (auto _ : state) {
            if (batched) {
                batch.evaluate_day(paths, hours);
            } else {
                for (std::size_t p = 0; p < paths.size(); ++p) {
                    const ionoplan::Circuit circuit(month, paths[p]);
                    circuit.evaluate_day(std::span<ionoplan::CircuitHour, 24>(hours.data() + 24 * p, 24));
                }
            }
            benchmark::DoNotOptimize(hours.data());
            benchmark::ClobberMemory();
        }
    } catch (const ionoplan::Error& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["receivers"] = static_cast<double>(paths.size());
    state.counters["circuit_day"] = benchmark::Counter(static_cast<double>(paths.size()) * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AreaMap)->ArgName("batch")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
