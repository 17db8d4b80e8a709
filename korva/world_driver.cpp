#include "korva/world_driver.h"

#include <cmath>
#include <limits>

#include "korva/world_report.h"
#include "korva/world_values.h"
#include "model/deciles.h"
#include "model/maps.h"
#include "model/records.h"
#include "model/characteristic_table.h"
#include "model/solar_layers.h"
#include "reportkit/dialogue.h"
#include "reportkit/plain_words.h"
#include "reportkit/request_blocks.h"

namespace ionoplan {

namespace {

// The single instance of the hour maps (kept out of the stack: 5.8 kB).
WorldMaps world_maps;

}  // namespace

int64_t hour_trip_count(int32_t first_hour, int32_t last_hour, int32_t hour_step) {
    if (hour_step == 0) return 0;
    // Wide arithmetic: the difference of two 32-bit hours may not fit 32 bits.
    const int64_t trips = (static_cast<int64_t>(last_hour) - first_hour + hour_step) / hour_step;
    return trips > 0 ? trips : 0;
}

int32_t local_mean_time(float east_longitude_deg, int32_t hour) {
    const float sum = east_longitude_deg / 15.0f + static_cast<float>(hour);
    // Truncation toward zero; the bounds keep the conversion defined for any
    // hour a 32-bit field can hold.
    const float bound = 9.0e18f;
    int64_t t = 0;
    if (std::isfinite(sum)) t = static_cast<int64_t>(sum < -bound ? -bound : (sum > bound ? bound : sum));
    if (t >= 24) t -= 24;
    if (t > std::numeric_limits<int32_t>::max()) t = std::numeric_limits<int32_t>::max();
    if (t < std::numeric_limits<int32_t>::min()) t = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

bool prepare_characteristic(const MapRequest& request, const MonthSpec& spec, RequestFlags& flags) {
    const CharacteristicEntry* requested = find_characteristic(request.characteristic);
    run_state.sunspot_number = requested != nullptr ? effective_sunspot_number(*requested, spec.r12) : spec.r12;
    run_state.month = spec.month;
    flags.with_deciles = requested != nullptr && requested->with_deciles;
    flags.requested = request.characteristic;
    flags.characteristic = requested != nullptr ? requested->evaluated_as : request.characteristic;
    flags.sunspot_number = run_state.sunspot_number;
    flags.flux = solar_state.flux;

    if (requested == nullptr) return false;
    const CharacteristicEntry& working = working_characteristic(*requested);
    if (is_map_characteristic(working)) prepare_month_map(working.number, run_state.month, run_state.sunspot_number);
    return true;
}

namespace {

// The kept place of longitude i, latitude j of the grid.
int32_t kept_place(int i, int j) { return i * MAX_LATITUDES + j; }
static_assert(MAX_LONGITUDES * MAX_LATITUDES <= KEPT_PLACE_CAPACITY, "every grid point has a kept place");

// The time-independent steps of every grid point of a map characteristic
// (modified dip, geographic functions, harmonic sums), made once per
// request and used by every hour; nothing for a closed form.
void keep_grid_places(const WorldGrid& grid, const RequestFlags& flags) {
    const CharacteristicEntry* entry = find_characteristic(flags.characteristic);
    if (entry == nullptr || !is_map_characteristic(*entry)) return;
    // One longitude's latitudes at a time: the shell makes their steps
    // several places at once.
    for (int i = 0; i < grid.longitude_count; ++i) {
        const float long_rad = grid.longitudes[i] * model_constants.DEG_TO_RAD;
        float lat_rad[MAX_LATITUDES];
        for (int j = 0; j < grid.latitude_count; ++j) lat_rad[j] = grid.latitudes[j] * model_constants.DEG_TO_RAD;
        keep_column_place_steps(kept_place(i, 0), grid.latitude_count, lat_rad, long_rad, entry->max_order);
    }
}

// The maps of one hour from the kept places.
void compute_hour_maps_from_kept_places(const WorldGrid& grid, int32_t hour, const RequestFlags& flags,
                                        WorldMaps& maps) {
    const CharacteristicEntry& entry = *find_characteristic(flags.characteristic);
    const bool map_characteristic = is_map_characteristic(entry);
    // The cosines and sines of the series depend on the hour alone.
    if (map_characteristic) start_kept_series(run_state.ut);
    if (flags.with_deciles) {
        // The ratios of every point at once (each latitude's and each
        // longitude's classes found once), on the run state the per-point
        // look-up reads.
        float lat_rad[MAX_LATITUDES];
        float long_rad[MAX_LONGITUDES];
        for (int j = 0; j < grid.latitude_count; ++j) lat_rad[j] = grid.latitudes[j] * model_constants.DEG_TO_RAD;
        for (int i = 0; i < grid.longitude_count; ++i) long_rad[i] = grid.longitudes[i] * model_constants.DEG_TO_RAD;
        look_up_fof2_decile_ratios_of_grid(lat_rad, grid.latitude_count, long_rad, grid.longitude_count, run_state.month,
                                           run_state.ut, run_state.sunspot_number,
                                           // the whole array, a row of MAX_LATITUDES for each longitude
                                           reinterpret_cast<float*>(&maps.upper), reinterpret_cast<float*>(&maps.lower),
                                           MAX_LATITUDES);
    }
    for (int i = 0; i < grid.longitude_count; ++i) {
        const float long_rad = grid.longitudes[i] * model_constants.DEG_TO_RAD;
        maps.local_times[i] = local_mean_time(grid.east_longitudes[i], hour);
        for (int j = 0; j < grid.latitude_count; ++j) {
            const float lat_rad = grid.latitudes[j] * model_constants.DEG_TO_RAD;
            float value = 0.0f;
            if (map_characteristic) {
                value = value_after_series(entry, evaluate_kept_place(kept_place(i, j)));
            } else {
                // compute_foe may limit its latitude: a fresh copy per point.
                float lat_work = lat_rad;
                compute_solar_layer(entry.number, lat_work, long_rad, value);
            }
            maps.median[i][j] = value;
        }
    }
    if (flags.with_deciles) {
        for (int i = 0; i < grid.longitude_count; ++i) {
            for (int j = 0; j < grid.latitude_count; ++j) {
                fof2_decile_values(maps.median[i][j], maps.upper[i][j], maps.lower[i][j], maps.lower[i][j],
                                   maps.upper[i][j]);
            }
        }
    }
}

}  // namespace

void compute_hour_maps(const WorldGrid& grid, int32_t hour, const RequestFlags& flags, WorldMaps& maps) {
    keep_grid_places(grid, flags);
    compute_hour_maps_from_kept_places(grid, hour, flags, maps);
}

void run_hour_loop(RecordDevice& report, ValueSink& values, const WorldGrid& grid, const MonthSpec& spec, const RequestFlags& flags,
                   WorldMaps& maps) {
    const int64_t trips = hour_trip_count(grid.first_hour, grid.last_hour, grid.hour_step);
    // Nothing in the place steps depends on the hour: once per request.
    if (trips > 0) keep_grid_places(grid, flags);
    const int64_t pages_per_hour = flags.with_deciles ? 3 : 1;
    start_page_progress(trips * pages_per_hour);
    for (int64_t k = 0; k < trips; ++k) {
        const int32_t hour = static_cast<int32_t>(grid.first_hour + k * grid.hour_step);
        run_state.ut = static_cast<float>(hour);
        compute_hour_maps_from_kept_places(grid, hour, flags, maps);
        write_map_pages(report, hour, grid, spec, flags, maps);
        emit_hour_values(values, hour, grid, spec, flags, maps);
        pages_written(pages_per_hour);
    }
    end_page_progress();
}

ReadOutcome read_request_block(InputDataFile& input, WorldContinuation next, WorldGrid& grid, MonthSpec& spec,
                               MapRequest& request, RequestFlags& flags) {
    if (next == WorldContinuation::NewGrid) {
        const ReadOutcome outcome = read_world_grid(input, grid);
        if (!outcome.accepted) return outcome;
    }
    if (next == WorldContinuation::NewGrid || next == WorldContinuation::NewMonth) {
        const ReadOutcome outcome = read_month_spec(input, spec);
        if (!outcome.accepted) return outcome;
    }
    read_map_request(input, request);
    settle_solar_index(spec);
    if (!prepare_characteristic(request, spec, flags)) {
        return rejected_request({}, unavailable_characteristic_note(input, request.characteristic));
    }
    return {};
}

void run_world_map_report() {
    // Static: the run's records live for the whole run, like the model's.
    static RunFiles files;
    static WorldGrid grid;
    static MonthSpec spec;
    static MapRequest request;
    RequestFlags flags;

    ask_file_names(DEFAULT_INPUT_NAME, files);
    RecordDevice& report = *files.report;
    write_run_header(report, files.date);

    run_request_blocks<WorldContinuation>(
        files, request,
        [&](WorldContinuation next) { return read_request_block(files.input, next, grid, spec, request, flags); },
        [&] { run_hour_loop(report, *files.values, grid, spec, flags, world_maps); });
    write_final_page(report);
    end_run_with_return_code(files, RUN_END_CODE);
}

}  // namespace ionoplan
