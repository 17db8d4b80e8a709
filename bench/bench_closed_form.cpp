// Cost of the closed-form model routines, one place per iteration, so the
// time per iteration is the time per point: foE with the solar geometry it
// needs (as the report programs call them), foF1 with its solar geometry and
// alone, the geomagnetic field (modified dip) and the foF2 decile look-up.
// The places cycle over a world grid (37 longitudes x 13 latitudes) and the
// hours of a day.
//
// Counter "allocations": operator new calls made by the routines (must be 0;
// the benchmark reports an error otherwise).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "model/deciles.h"
#include "model/foe.h"
#include "model/fof1.h"
#include "model/geomagnetic.h"
#include "model/records.h"
#include "model/solar.h"

#include "bench/allocation_counter.h"


namespace {

struct Place {
    float lat_deg;
    float long_deg;
    float lat_rad;
    float long_rad;
    float ut;
};

constexpr int LONGITUDES = 37;
constexpr int LATITUDES = 13;
constexpr int HOURS = 24;
constexpr int PLACE_COUNT = LONGITUDES * LATITUDES * HOURS;

const std::array<Place, PLACE_COUNT>& places() {
    static const std::array<Place, PLACE_COUNT> table = [] {
        std::array<Place, PLACE_COUNT> out{};
        int k = 0;
        for (int h = 0; h < HOURS; ++h) {
            for (int i = 0; i < LONGITUDES; ++i) {
                for (int j = 0; j < LATITUDES; ++j) {
                    Place& p = out[k++];
                    p.lat_deg = -90.0f + 15.0f * static_cast<float>(j);
                    p.long_deg = -180.0f + 10.0f * static_cast<float>(i);
                    p.lat_rad = p.lat_deg * model_constants.DEG_TO_RAD;
                    p.long_rad = p.long_deg * model_constants.DEG_TO_RAD;
                    p.ut = static_cast<float>(h);
                }
            }
        }
        return out;
    }();
    return table;
}

void set_up_run(float r12) {
    run_state.month = 6;
    run_state.sunspot_number = r12;
    solar_state.flux = flux_from_r12(r12);
}

void check_no_allocation(benchmark::State& state, uint64_t before) {
    const uint64_t made = allocation_count.load(std::memory_order_relaxed) - before;
    state.counters["allocations"] = static_cast<double>(made);
    if (made != 0) state.SkipWithError("a closed-form routine allocated memory");
}

void BM_FoeWithSolarGeometry(benchmark::State& state) {
    const auto& table = places();
    set_up_run(100.0f);
    std::size_t k = 0;
    const uint64_t before = allocation_count.load(std::memory_order_relaxed);
    for (auto _ : state) {
        const Place& p = table[k];
        k = k + 1 == table.size() ? 0 : k + 1;
        run_state.ut = p.ut;
        float lat = p.lat_rad;
        float zenith, noon_zenith, eot, foe;
        compute_solar_geometry(lat, p.long_rad, run_state.ut, zenith, noon_zenith, solar_state.declination, eot);
        compute_foe(lat, p.long_rad, zenith, noon_zenith, foe, eot);
        benchmark::DoNotOptimize(foe);
    }
    check_no_allocation(state, before);
}
BENCHMARK(BM_FoeWithSolarGeometry);

void BM_Fof1WithSolarGeometry(benchmark::State& state) {
    const auto& table = places();
    set_up_run(100.0f);
    std::size_t k = 0;
    const uint64_t before = allocation_count.load(std::memory_order_relaxed);
    for (auto _ : state) {
        const Place& p = table[k];
        k = k + 1 == table.size() ? 0 : k + 1;
        run_state.ut = p.ut;
        float zenith, noon_zenith, declination, eot, fof1;
        compute_solar_geometry(p.lat_rad, p.long_rad, run_state.ut, zenith, noon_zenith, declination, eot);
        compute_fof1(p.lat_rad, p.long_rad, zenith, fof1);
        benchmark::DoNotOptimize(fof1);
    }
    check_no_allocation(state, before);
}
BENCHMARK(BM_Fof1WithSolarGeometry);

void BM_Fof1Alone(benchmark::State& state) {
    const auto& table = places();
    set_up_run(100.0f);
    std::size_t k = 0;
    const uint64_t before = allocation_count.load(std::memory_order_relaxed);
    for (auto _ : state) {
        const Place& p = table[k];
        k = k + 1 == table.size() ? 0 : k + 1;
        // A daytime zenith angle varying with the place, so that most points
        // take the full formula.
        const float zenith = 0.9f * static_cast<float>(k % 97) / 97.0f;
        float fof1;
        compute_fof1(p.lat_rad, p.long_rad, zenith, fof1);
        benchmark::DoNotOptimize(fof1);
    }
    check_no_allocation(state, before);
}
BENCHMARK(BM_Fof1Alone);

void BM_GeomagneticField(benchmark::State& state) {
    const auto& table = places();
    const float height_km = 300.0f;
    std::size_t k = 0;
    const uint64_t before = allocation_count.load(std::memory_order_relaxed);
    for (auto _ : state) {
        const Place& p = table[k];
        k = k + 1 == table.size() ? 0 : k + 1;
        float modip;
        compute_geomagnetic_field(height_km, p.lat_deg, p.long_deg, modip);
        benchmark::DoNotOptimize(modip);
    }
    check_no_allocation(state, before);
}
BENCHMARK(BM_GeomagneticField);

void BM_DecileLookUp(benchmark::State& state) {
    const auto& table = places();
    set_up_run(80.0f);
    std::size_t k = 0;
    const uint64_t before = allocation_count.load(std::memory_order_relaxed);
    for (auto _ : state) {
        const Place& p = table[k];
        k = k + 1 == table.size() ? 0 : k + 1;
        run_state.ut = p.ut;
        float upper, lower;
        look_up_fof2_decile_ratios(p.lat_rad, p.long_rad, upper, lower);
        benchmark::DoNotOptimize(upper);
        benchmark::DoNotOptimize(lower);
    }
    check_no_allocation(state, before);
}
BENCHMARK(BM_DecileLookUp);

}  // namespace

BENCHMARK_MAIN();
