// Speed of the numerical maps: one point of each map shape (place steps and
// series), the series alone, and a whole load of record 9 (eight records
// passed over). Synthetic coefficient files are written to a temporary
// directory. Every allocation made while evaluating is counted and reported
// (counter "allocations"; the benchmark is marked as an error if it is not 0).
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

#include "coefficient_file.h"
#include "maps.h"
#include "records.h"

#include "allocation_counter.h"


namespace {

// Headers of realistic layout for each record (entries 1..9: last function
// of longitude order 0..8 counted from 0; entry 10: harmonics).
constexpr int32_t HEADERS[9][10] = {
    {10, 34, 46, 52, 54, 54, 54, 54, 54, 2},  // 1: foEs upper decile, 5 x 55
    {10, 36, 50, 56, 58, 60, 60, 60, 60, 3},  // 2: foEs median, 7 x 61 (order-5 pair)
    {10, 36, 50, 52, 54, 54, 54, 54, 54, 2},  // 3: foEs lower decile, 5 x 55
    {11, 35, 53, 63, 67, 69, 71, 73, 75, 6},  // 4: foF2, 13 x 76
    {6, 22, 34, 40, 44, 46, 48, 48, 48, 4},   // 5: M(3000)F2, 9 x 49
    {5, 11, 21, 21, 21, 21, 21, 21, 21, 4},   // 6: 9 x 22
    {12, 16, 20, 24, 28, 28, 28, 28, 28, 6},  // 7: 13 x 29
    {12, 20, 28, 32, 36, 36, 36, 36, 36, 4},  // 8: h'F2, 9 x 37
    {10, 34, 46, 52, 54, 54, 54, 54, 54, 4},  // 9: h'F,F2, 9 x 55
};

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Frames one record: full 0x81 blocks, then a final block of 1..128 bytes.
void frame(std::vector<uint8_t>& file, const std::vector<uint8_t>& data) {
    size_t position = 0;
    while (data.size() - position > 128) {
        file.push_back(CONTINUED_BLOCK);
        file.insert(file.end(), data.begin() + static_cast<long>(position),
                    data.begin() + static_cast<long>(position + 128));
        file.push_back(CONTINUED_BLOCK);
        position += 128;
    }
    const auto left = static_cast<uint8_t>(data.size() - position);
    file.push_back(left);
    file.insert(file.end(), data.begin() + static_cast<long>(position), data.end());
    file.push_back(left);
}

// The temporary directory with one file of nine synthetic records (January).
struct SyntheticFiles {
    std::filesystem::path dir;
    SyntheticFiles() {
        dir = std::filesystem::temp_directory_path() / ("bench-maps-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::vector<uint8_t> file{FILE_MARK};
        for (int record = 1; record <= 9; ++record) {
            const MapRecordShape shape = MAP_RECORD_SHAPE[record - 1];
            std::vector<uint8_t> data;
            for (int entry = 0; entry < 20; ++entry) {
                put_u32(data, entry < 10 ? static_cast<uint32_t>(HEADERS[record - 1][entry]) : 0u);
            }
            for (int l = 1; l <= 2; ++l)
                for (int j = 1; j <= shape.geo_function_count; ++j)
                    for (int i = 1; i <= shape.fourier_term_count; ++i) {
                        float value = (j == 1 && i == 1) ? 5.0f * static_cast<float>(l)
                                                         : 0.01f * static_cast<float>((i * 7 + j * 3 + l) % 17 - 8);
                        uint32_t bits;
                        std::memcpy(&bits, &value, sizeof bits);
                        put_u32(data, bits);
                    }
            frame(file, data);
        }
        file.push_back(END_OF_FILE_MARK);
        std::ofstream out(dir / std::string(coefficient_file_name(1)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        out.close();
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

// The composed evaluation: every call prepares the map (a load of the
// month's file) and runs the place steps and the series, so that its value
// depends on its arguments alone.
void BM_EvaluateMapCharacteristic(benchmark::State& state) {
    files();
    run_state.month = 1;
    const float deg = model_constants.DEG_TO_RAD;
    evaluate_map_characteristic(1, deg, deg, 0.0f, 80.0f);  // prepares once, outside the timing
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
BENCHMARK(BM_EvaluateMapCharacteristic);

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
