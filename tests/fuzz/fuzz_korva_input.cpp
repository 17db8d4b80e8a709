// Fuzz target: the korva input data file, read block by block by the
// driver's own read_request_block (grid block, month record, characteristic
// record with the solar index settled and the characteristic prepared), the
// continuation code choosing the next block, until the run ends, a request
// is rejected or a failure ends it.
//
// The input bytes become KORVA.DAT in the work folder. Whatever the readers
// accept must be within what the maps can hold; a rejection and a failure
// must name the file. Each accepted request has its first and last hour
// computed (synthetic coefficient files), so that the values read reach the
// model.
#include <cmath>
#include <string>

#include "korva/month_spec.h"
#include "korva/world_driver.h"
#include "korva/world_input.h"
#include "model/coefficient_file.h"
#include "model/records.h"
#include "model/characteristic_table.h"
#include "recordio/input_file.h"
#include "reportkit/map_request.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ionoplan;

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

// A rejection with a console message names the file; one without (month 0,
// a characteristic not in the table) says why on standard error, naming it.
void check_rejection(const ReadOutcome& outcome, const std::string& path) {
    if (outcome.message.empty()) {
        fuzz::require(outcome.note.find(path) != std::string::npos, "a silent rejection's note does not name the file",
                      outcome.note);
        return;
    }
    fuzz::require(outcome.message.find(path) != std::string::npos, "a rejection does not name the file",
                  outcome.message);
}

// The request's first and last hour, computed as the run would.
void compute_request(const WorldGrid& grid, const RequestFlags& flags) {
    static WorldMaps maps;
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
    RequestFlags flags;
    try {
        WorldContinuation next = WorldContinuation::NewGrid;
        while (next != WorldContinuation::EndOfRun) {
            const long before = input.record_number();
            const ReadOutcome outcome = read_request_block(input, next, grid, spec, request, flags);
            if (!outcome.accepted) {
                check_rejection(outcome, path);
                return 0;
            }
            check_grid(grid);
            fuzz::require(spec.month >= 1 && spec.month <= 12, "an accepted month outside 1..12");
            fuzz::require(next != WorldContinuation::NewCharacteristic || input.record_number() == before + 1,
                          "a characteristic record is not one record");
            fuzz::require(spec.index_kind == R12_GIVEN_CODE || spec.index_kind == FLUX_GIVEN_CODE,
                          "the index kind is neither R12 nor FLUX");
            fuzz::require(!std::isnan(spec.r12), "the settled R12 is not a number");
            fuzz::require(find_characteristic(flags.characteristic) != nullptr,
                          "an accepted characteristic is not in the table");
            compute_request(grid, flags);
            next = continuation_of<WorldContinuation>(request.continuation);
        }
    } catch (const fuzz::RunEnded& ended) {
        fuzz::require_failure_names(ended, path);
    }
    return 0;
}
