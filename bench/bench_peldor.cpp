// The largest hour-month request: foF2 with its deciles (characteristic 2),
// 24 hours by 12 months, from the monthly coefficient files (twelve loads),
// and the three pages it prints.
//
// The coefficient files are read from IONO_COEFF_DIR (the environment, or
// the folder the tests build them in); without them the benchmark is skipped.
//
// BM_LargestRequest is one run's report each iteration, as peldor makes it:
// the report file replaced (staged, then put in place over the previous
// one), the run header, the twelve month loads, the three pages and the
// close; its counter allocations_in_report_write (must be 0) counts what the
// page writer allocated.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "model/coefficient_file.h"
#include "model/records.h"
#include "peldor/table_driver.h"
#include "peldor/table_input.h"
#include "peldor/table_report.h"
#include "platform/channels.h"
#include "recordio/devices.h"

#include "bench/allocation_counter.h"

using namespace ionoplan;

#ifndef PELDOR_BENCH_COEFF_DIR
#define PELDOR_BENCH_COEFF_DIR "coeff"
#endif

namespace {

TablePlace place;
MonthlyIndex index;
HourMonthTables tables;

bool set_up() {
    const char* env = std::getenv("IONO_COEFF_DIR");
    const std::string dir = env != nullptr && env[0] != '\0' ? env : PELDOR_BENCH_COEFF_DIR;
    if (!std::filesystem::exists(std::filesystem::path(dir) / "DISKBJAN.KVD")) return false;
    set_coefficient_directory(dir);
    const char title[] = "BENCH PLACE         ";
    for (int i = 0; i < 20; ++i) place.title_text[i] = title[i];
    place.latitude = 40.0f;
    place.longitude = -105.3f;
    place.lat_rad = place.latitude * model_constants.DEG_TO_RAD;
    place.long_rad = place.longitude * model_constants.DEG_TO_RAD;
    place.hour_count = MAX_TABLE_HOURS;
    for (int h = 0; h < MAX_TABLE_HOURS; ++h) place.hours[h] = static_cast<float>(h);
    const char year[] = "1995";
    for (int i = 0; i < 4; ++i) index.year_text[i] = year[i];
    index.index_code = 0;
    for (int m = 0; m < TABLE_MONTHS; ++m) index.index_values[m] = 10.0f * static_cast<float>(m + 1);
    return true;
}

void report_memory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kB"] = static_cast<double>(usage.ru_maxrss);
    state.counters["tables_bytes"] = static_cast<double>(sizeof(HourMonthTables));
    state.counters["map_bytes"] = static_cast<double>(sizeof(MonthCoefficients));
}

void BM_ComputeDecileTables24x12(benchmark::State& state) {
    if (!set_up()) {
        state.SkipWithError("no coefficient files (set IONO_COEFF_DIR)");
        return;
    }
    MapRequest request{1, 0};
    tables.with_deciles = true;
    for (auto _ : state) {
        compute_hour_month_tables(place, index, request, tables);
        benchmark::DoNotOptimize(tables.upper[11][23]);
    }
    state.SetItemsProcessed(state.iterations() * TABLE_MONTHS * MAX_TABLE_HOURS);
    report_memory(state);
}
BENCHMARK(BM_ComputeDecileTables24x12)->Unit(benchmark::kMicrosecond);

void BM_ComputeAndWriteDecilePages(benchmark::State& state) {
    if (!set_up()) {
        state.SkipWithError("no coefficient files (set IONO_COEFF_DIR)");
        return;
    }
    std::string error;
    RecordDevice report(DeviceKind::DiskFile, open_file_channel("/dev/null", false, error), "/dev/null");
    MapRequest request{1, 0};
    tables.with_deciles = true;
    for (auto _ : state) {
        compute_hour_month_tables(place, index, request, tables);
        write_hour_month_tables(report, place, index, request, tables);
    }
    report.flush();
    report_memory(state);
}
BENCHMARK(BM_ComputeAndWriteDecilePages)->Unit(benchmark::kMicrosecond);

void BM_LargestRequest(benchmark::State& state) {
    if (!set_up()) {
        state.SkipWithError("no coefficient files (set IONO_COEFF_DIR)");
        return;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("peldor_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string report_path = (dir / "BENCH.TXT").string();
    MapRequest request{1, 0};
    tables.with_deciles = true;
    std::string error;
    uint64_t write_allocations = 0;
    auto one_run = [&] {
        auto channel = open_file_channel(report_path, false, error);
        if (!channel) return false;
        RecordDevice report(DeviceKind::DiskFile, std::move(channel), "BENCH.TXT");
        write_hour_month_header(report, RunDate{5, 3, 94});
        compute_hour_month_tables(place, index, request, tables);
        const uint64_t before = allocation_count.load();
        write_hour_month_tables(report, place, index, request, tables);
        write_hour_month_final_page(report);
        write_allocations += allocation_count.load() - before;
        report.finish();
        return true;
    };
    if (!one_run()) {  // the first run creates the file; every timed one replaces it
        state.SkipWithError(("cannot open " + report_path + ": " + error).c_str());
        return;
    }
    write_allocations = 0;
    for (auto _ : state) {
        if (!one_run()) {
            state.SkipWithError(("cannot open " + report_path + ": " + error).c_str());
            break;
        }
    }
    state.counters["report_bytes"] = static_cast<double>(std::filesystem::file_size(report_path));
    state.counters["allocations_in_report_write"] = static_cast<double>(write_allocations);
    if (write_allocations != 0) state.SkipWithError("the report write allocated");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LargestRequest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
