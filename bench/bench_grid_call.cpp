// foF2 on a 1-degree world grid (181 latitudes x 360 longitudes) x 24 hours
// through one CoefficientSet::evaluate_grid call per iteration, the
// preparation of the month's map included: the C++ side of
// bench/python_grid.py, which times the same call from Python
// (CoefficientSet.grid) and compares the two.
//
// The coefficient files are the real ones built from the public ITS set
// (kvdtool build --from-its ...), in IONO_COEFF_DIR or else the build tree's
// coeff folder. Argument: threads of the set (0: every core).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ionoplan/ionoplan.h"

namespace {

std::filesystem::path coefficient_folder() {
    const char* given = std::getenv("IONO_COEFF_DIR");
    return given != nullptr && *given != '\0' ? given : GRID_CALL_COEFF_DIR;
}

void BM_WorldGridDay(benchmark::State& state) {
    const ionoplan::CoefficientSet set(coefficient_folder(), static_cast<unsigned>(state.range(0)));
    std::vector<float> ut, lat, lon;
    for (int h = 0; h < 24; ++h) ut.push_back(static_cast<float>(h));
    for (int d = -90; d <= 90; ++d) lat.push_back(static_cast<float>(d));
    for (int d = -180; d < 180; ++d) lon.push_back(static_cast<float>(d));
    const ionoplan::GridAxes axes{ut, lat, lon};
    std::vector<float> values(axes.size());
    const ionoplan::SolarIndex index = ionoplan::settle_solar_index(100.0f, 0.0f);
    try {
        set.evaluate_grid(ionoplan::CharacteristicId::fof2, 1, index, axes, {values, {}, {}});  // the month's file read before the timing
    } catch (const ionoplan::Error& error) {
        state.SkipWithError(error.what());
        return;
    }
    for (auto _ : state) {
        set.evaluate_grid(ionoplan::CharacteristicId::fof2, 1, index, axes, {values, {}, {}});
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = static_cast<double>(set.thread_count());
    state.counters["values"] = benchmark::Counter(static_cast<double>(axes.size()) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldGridDay)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
