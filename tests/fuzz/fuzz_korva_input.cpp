// Fuzz target: the korva input data file, read in the order the run reads
// it: grid block, month record, characteristic record with the solar index
// settled, then the continuation code choosing the next block, until the
// run ends, a request is rejected or a failure ends it.
//
// The input bytes become KORVA.DAT in the work folder. Whatever the readers
// accept must be within what the maps can hold; a failure must name the
// file. Where the driver is built, each accepted request is also prepared
// and its first and last hour computed (synthetic coefficient files), so
// that the values read reach the model.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "input_file.h"
#include "map_request.h"
#include "month_spec.h"
#include "records.h"
#include "world_input.h"
#include "coefficient_file.h"
#include "world_driver.h"

namespace {

constexpr std::size_t MAX_INPUT_BYTES = 64 * 1024;

void check_grid(const WorldGrid& grid) {
    fuzz::require(grid.latitude_count <= MAX_LATITUDES && grid.longitude_count <= MAX_LONGITUDES,
                  "an accepted grid is larger than the maps");
    fuzz::require(grid.hour_step != 0, "an accepted grid has hour step 0");
    for (int i = 0; i < grid.longitude_count; ++i) {
        const float east = grid.east_longitudes[i];
        fuzz::require(std::isfinite(grid.longitudes[i]) && east > -360.0f && east < 360.0f,
                      "an east longitude is outside (-360, 360)", std::to_string(east));
    }
    for (int j = 0; j < grid.latitude_count; ++j) {
        fuzz::require(std::isfinite(grid.latitudes[j]), "a latitude read is not finite");
    }
}

void check_rejection(const ReadOutcome& outcome, const std::string& path, bool month_zero) {
    if (month_zero) {
        fuzz::require(outcome.message.empty(), "month 0 ends the run without a message", outcome.message);
        return;
    }
    fuzz::require(outcome.message.find(path) != std::string::npos, "a rejection does not name the file",
                  outcome.message);
}

// The request's first and last hour, computed as the run would.
void compute_request(const WorldGrid& grid, const MapRequest& request, const MonthSpec& spec) {
    static WorldMaps maps;
    RequestFlags flags;
    if (!prepare_characteristic(request, spec, flags)) return;
    const int64_t trips = hour_trip_count(grid.first_hour, grid.last_hour, grid.hour_step);
    if (trips <= 0) return;
    for (int64_t k : {int64_t{0}, trips - 1}) {
        const int32_t hour = static_cast<int32_t>(grid.first_hour + k * grid.hour_step);
        run_state.ut = static_cast<float>(hour);
        compute_hour_maps(grid, hour, flags, maps);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_INPUT_BYTES) return 0;
    static const bool ready = [] {
        fuzz::install_hooks("korva");
        set_coefficient_directory(fuzz::synthetic_coefficient_dir());
        return true;
    }();
    (void)ready;
    const std::string path = fuzz::write_work_file("KORVA.DAT", data, size);

    InputDataFile input;
    std::string error;
    fuzz::require(input.open(path, error), "the input file cannot be opened", error);
    static WorldGrid grid;
    static MonthSpec spec;
    static MapRequest request;
    try {
        Continuation next = Continuation::NewGrid;
        for (;;) {
            if (next == Continuation::NewGrid) {
                const ReadOutcome outcome = read_world_grid(input, grid);
                if (!outcome.accepted) {
                    check_rejection(outcome, path, false);
                    return 0;
                }
                check_grid(grid);
            }
            if (next == Continuation::NewGrid || next == Continuation::NewMonth) {
                const ReadOutcome outcome = read_month_spec(input, spec);
                if (!outcome.accepted) {
                    check_rejection(outcome, path, spec.month == 0);
                    return 0;
                }
                fuzz::require(spec.month >= 1 && spec.month <= 12, "an accepted month outside 1..12");
            }
            const long before = input.record_number();
            read_map_request(input, request);
            fuzz::require(input.record_number() == before + 1, "a characteristic record is not one record");
            settle_solar_index(spec);
            fuzz::require(spec.index_kind == 1 || spec.index_kind == 2, "the index kind is neither R12 nor FLUX");
            fuzz::require(!std::isnan(spec.r12), "the settled R12 is not a number");
            run_state.month = spec.month;
            compute_request(grid, request, spec);
            next = continuation_of(request.continuation);
            if (next == Continuation::EndOfRun) return 0;
        }
    } catch (const fuzz::RunEnded& ended) {
        fuzz::require_failure_names(ended, path);
    }
    return 0;
}
