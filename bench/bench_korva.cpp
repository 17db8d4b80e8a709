// The largest world-map request: a 37 x 13 grid, 24 hours (0..23), foF2 with
// deciles (characteristic 2: three pages per hour), through the driver
// (prepare_characteristic, run_hour_loop) and the report writer into a disk
// file, each iteration a whole report: the file replaced, written and
// closed. The coefficient file is synthetic (written to a temporary directory);
// set KORVA_BENCH_COEFF_DIR to a directory of built files to use those.
//
// BM_NumberWriter times one F6.1 field of the number writer alone.
//
// Counters: allocations made inside the hour loop of every timed request
// (must be 0; the benchmark reports an error otherwise), those of the first
// request of the run (the channel's and the record's buffers are allocated
// when the file is opened, so this too is 0), report bytes, peak resident
// memory of the process (kB), grid points per second.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "korva/month_spec.h"
#include "korva/world_driver.h"
#include "korva/world_input.h"
#include "korva/world_report.h"
#include "kvdlib/framing.h"
#include "model/coefficient_file.h"
#include "platform/channels.h"
#include "recordio/devices.h"
#include "recordio/fields.h"
#include "reportkit/map_request.h"

#include "bench/allocation_counter.h"

using namespace ionoplan;


namespace {

// A framed foF2 record (record 4, 13 x 76) with small smooth coefficients,
// preceded by three 4-byte records that the loader passes over.
void write_synthetic_january(const std::filesystem::path& dir) {
    kvd::MapRecord map;
    const int32_t header[10] = {9, 27, 43, 55, 63, 69, 71, 73, 75, 6};
    for (int i = 0; i < 10; ++i) map.header[static_cast<size_t>(i)] = header[i];
    map.fourier_terms = 13;
    map.geo_functions = 76;
    for (int level = 0; level < 2; ++level) {
        for (int j = 0; j < 76; ++j) {
            for (int i = 0; i < 13; ++i) {
                map.values.push_back((j == 0 && i == 0) ? 6.0f + 4.0f * level
                                                        : 0.05f / static_cast<float>(1 + i + j));
            }
        }
    }
    const kvd::Bytes placeholder(kvd::PLACEHOLDER_RECORD_BYTES, 0);
    const kvd::Bytes records[4] = {placeholder, placeholder, placeholder, kvd::encode_map_record(map)};
    const kvd::PendingFile file{dir / coefficient_file_name(1), kvd::frame_file(records)};
    kvd::write_files_atomically({&file, 1}, "writing the benchmark coefficient file");
}

long peak_memory_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

WorldGrid largest_grid() {
    WorldGrid grid{};
    grid.latitude_count = MAX_LATITUDES;
    grid.longitude_count = MAX_LONGITUDES;
    for (int j = 0; j < MAX_LATITUDES; ++j) grid.latitudes[j] = 90.0f - 5.0f * static_cast<float>(j);
    for (int i = 0; i < MAX_LONGITUDES; ++i) {
        grid.longitudes[i] = -180.0f + 30.0f * static_cast<float>(i);
        grid.east_longitudes[i] = east_longitude_of(grid.longitudes[i]);
    }
    grid.first_hour = 0;
    grid.last_hour = 23;
    grid.hour_step = 1;
    return grid;
}

WorldMaps maps;

void BM_LargestRequest(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("korva_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    if (const char* coeff = std::getenv("KORVA_BENCH_COEFF_DIR")) {
        set_coefficient_directory(coeff);
    } else {
        write_synthetic_january(dir);
        set_coefficient_directory(dir.string());
    }
    const std::string report_path = (dir / "BENCH.TXT").string();

    const WorldGrid grid = largest_grid();
    MonthSpec spec{1, {'1', '9', '9', '4'}, 100.0f, 0.0f, 0, 0.0f};
    settle_solar_index(spec);
    const MapRequest request{2, 0};

    // Each iteration is one run's report as korva makes it: the file
    // created or replaced (truncated), the run header, the request, and the
    // close, so that every iteration pays what a run pays for its file.
    RequestFlags flags;
    std::string error;
    uint64_t first_request_allocations = 0;
    uint64_t loop_allocations = 0;
    uint64_t report_bytes = 0;
    auto one_run = [&](uint64_t& allocations) {
        auto channel = open_file_channel(report_path, false, error);
        if (!channel) return false;
        RecordDevice report(DeviceKind::DiskFile, std::move(channel), "BENCH.TXT");
        write_run_header(report, RunDate{5, 3, 94});
        prepare_characteristic(request, spec, flags);
        const uint64_t before = allocation_count.load();
        run_hour_loop(report, run_value_sink(), grid, spec, flags, maps);
        allocations += allocation_count.load() - before;
        report.finish();
        return true;
    };
    // The first run apart: it creates the file that every timed run
    // replaces, and its hour loop would show any allocation made only once.
    if (!one_run(first_request_allocations)) {
        state.SkipWithError(("cannot open " + report_path + ": " + error).c_str());
        return;
    }
    report_bytes = std::filesystem::file_size(report_path);
    for (auto _ : state) {
        if (!one_run(loop_allocations)) {
            state.SkipWithError(("cannot open " + report_path + ": " + error).c_str());
            break;
        }
        benchmark::DoNotOptimize(maps.median[0][0]);
    }
    state.counters["first_request_allocations"] = static_cast<double>(first_request_allocations);
    state.counters["report_bytes"] = static_cast<double>(report_bytes);
    state.counters["allocations_in_hour_loop"] = static_cast<double>(loop_allocations);
    state.counters["peak_memory_kB"] = static_cast<double>(peak_memory_kb());
    state.counters["grid_points_per_s"] =
        benchmark::Counter(static_cast<double>(MAX_LATITUDES * MAX_LONGITUDES * 24) *
                               static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    if (loop_allocations != 0) state.SkipWithError("the hour loop allocated");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LargestRequest)->Unit(benchmark::kMillisecond);

// The number writer alone: one F6.1 field of a map value (foF2-like values
// 0.0 .. 20.0 MHz, and some negative), appended to a record of 13 values as
// a longitude row is, in the record buffer the report devices build their
// records in; the record is emptied after each row.
void BM_NumberWriter(benchmark::State& state) {
    float values[256];
    for (int k = 0; k < 256; ++k) values[k] = static_cast<float>(k * 37 % 201) * 0.0999f - (k % 17 == 0 ? 3.0f : 0.0f);
    RecordText record(160);
    int k = 0;
    int column = 0;
    for (auto _ : state) {
        append_fixed(record, values[k], 6, 1);
        k = (k + 1) & 255;
        if (++column == 13) {
            benchmark::DoNotOptimize(record.data());
            record.clear();
            column = 0;
        }
    }
}
BENCHMARK(BM_NumberWriter);

}  // namespace

BENCHMARK_MAIN();
