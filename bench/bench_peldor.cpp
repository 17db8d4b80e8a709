// The largest hour-month request: foF2 with its deciles (characteristic 2),
// 24 hours by 12 months, from the monthly coefficient files (twelve loads),
// and the three pages it prints.
//
// The coefficient files are read from IONO_COEFF_DIR (the environment, or
// the folder the tests build them in); without them the benchmark is skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

#include "channels.h"
#include "coefficient_file.h"
#include "devices.h"
#include "peldor/table_driver.h"
#include "peldor/table_input.h"
#include "peldor/table_report.h"
#include "records.h"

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

}  // namespace

BENCHMARK_MAIN();
