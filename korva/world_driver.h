// The world-map computation driver: the run, the preparation of each
// request, the hour loop and the maps of one hour.
//
// Notation: h universal time of the page (whole hours); i longitude index,
// j latitude index (0-based here, in the order of the grid lists); angles
// passed to the model are radians, latitude north and longitude east
// positive (the longitude as read, not reduced to 0..360); local mean time
// in whole hours.
#pragma once

#include <cstdint>

#include "devices.h"
#include "map_core.h"
#include "map_request.h"
#include "month_spec.h"
#include "world_input.h"

// One hour of maps, overwritten every hour; indexed [longitude][latitude].
struct WorldMaps {
    float median[MAX_LONGITUDES][MAX_LATITUDES];
    float lower[MAX_LONGITUDES][MAX_LATITUDES];  // ratios, then values (deciles only)
    float upper[MAX_LONGITUDES][MAX_LATITUDES];
    int32_t local_times[MAX_LONGITUDES];
};

// Run flags of the current request.
struct RequestFlags {
    bool with_deciles = false;  // request 2: lower and upper decile pages
    int32_t characteristic = 0; // working number c (2 becomes 1)
    int32_t label_number = 0;   // whose label the headings print (= c)
};

// run_world_map_report
// The whole run: dialogue, run header, the blocks of the input file as the
// continuation codes select, the maps and pages of every request, the
// closing record; ends the process with 44 (normal end), 66 (rejected
// request) or, through the failure path, 255.
[[noreturn]] void run_world_map_report();

// prepare_characteristic
// In: request, spec. Out: flags. Writes run_state.sunspot_number (R12, at
// most 150 for requests 1 and 2) and run_state.month; for a map
// characteristic loads and prepares its map (prepare_month_map). Returns
// false, before any model call, when the working number is not available.
bool prepare_characteristic(const MapRequest& request, const MonthSpec& spec, RequestFlags& flags);

// compute_hour_maps
// In: grid, hour, flags (run_state.ut = hour already set). Out: maps
// (median; lower/upper with deciles; local_times). Reads run_state,
// solar_state.flux; writes solar_state.declination (characteristics 15, 17).
void compute_hour_maps(const WorldGrid& grid, int32_t hour, const RequestFlags& flags, WorldMaps& maps);

// The time-independent steps of every grid point of a map characteristic
// (modified dip, geographic functions, harmonic sums), indexed
// [longitude][latitude]; made once per request and used by every hour.
struct GridPlaces {
    PlaceSums sums[MAX_LONGITUDES][MAX_LATITUDES];
};

// In: grid, flags, the map prepared by prepare_characteristic. Out: places.
// Does nothing for a characteristic that is not a map.
void compute_grid_places(const WorldGrid& grid, const RequestFlags& flags, GridPlaces& places);

// compute_hour_maps on the places of compute_grid_places: the same values,
// the place steps not repeated. Reads places only for a map characteristic.
void compute_hour_maps_from_places(const WorldGrid& grid, int32_t hour, const RequestFlags& flags,
                                   const GridPlaces& places, WorldMaps& maps);

// Trips of the hour loop: (last - first + step) / step truncated toward zero,
// none when that is 0 or negative (or the step is 0).
int64_t hour_trip_count(int32_t first_hour, int32_t last_hour, int32_t hour_step);

// Local mean time of an east longitude at universal time h: truncated toward
// zero, 24 subtracted once when it is 24 or more, nothing added below 0.
int32_t local_mean_time(float east_longitude_deg, int32_t hour);

// The hour loop of one request: for each hour, run_state.ut, the maps and
// the pages. Nothing is allocated here once the report writer's record
// buffer exists.
void run_hour_loop(RecordDevice& report, const WorldGrid& grid, const MonthSpec& spec, const RequestFlags& flags,
                   WorldMaps& maps);
