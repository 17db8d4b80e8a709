// The world-map computation driver: the run, the records of each request,
// the preparation of each request, the hour loop and the maps of one hour.
//
// Notation: h universal time of the page (whole hours); i longitude index,
// j latitude index (0-based here, in the order of the grid lists); angles
// passed to the model are radians, latitude north and longitude east
// positive (the longitude as read, not reduced to 0..360); local mean time
// in whole hours.
#pragma once

#include <cstdint>

#include "korva/month_spec.h"
#include "korva/world_input.h"
#include "korva/world_maps.h"
#include "recordio/devices.h"
#include "reportkit/value_sink.h"
#include "reportkit/map_request.h"
#include "reportkit/rejection.h"

namespace ionoplan {

// What the continuation code of a characteristic record says comes next
// (the values are the codes; see continuation_of).
enum class WorldContinuation { NewGrid = 1, NewMonth = 2, NewCharacteristic = 3, EndOfRun = 4 };

// run_world_map_report
// Given: the dialogue answers (or their preset values).
// Does: the whole run: dialogue, run header, the blocks of the input file as
// the continuation codes select, the maps and pages of every request, the
// closing record.
// Notes: ends the process with 44 (normal end), 66 (rejected request) or,
// through the failure path, 255.
[[noreturn]] void run_world_map_report();

// read_request_block
// Given: input and what the previous characteristic record said comes next
// (NewGrid for the first request).
// Returns: the records that block holds: the grid block (NewGrid), the month
// record (NewGrid, NewMonth) and the characteristic record, with the solar
// index settled and the characteristic prepared (prepare_characteristic);
// or a rejection, at the first record that rejects the request.
// Notes: a characteristic the table does not give is rejected with its note
// on standard error and no console message, before any model call.
ReadOutcome read_request_block(InputDataFile& input, WorldContinuation next, WorldGrid& grid, MonthSpec& spec,
                               MapRequest& request, RequestFlags& flags);

// prepare_characteristic
// Given: request, spec (settled).
// Returns: flags; true when the characteristic is available.
// Notes: writes run_state.sunspot_number (R12, at most 150 for requests 1
// and 2) and run_state.month, and keeps them with the flux in effect in
// flags; for a map characteristic loads and prepares
// its map (prepare_month_map). Returns false, before any model call, when
// the working number is not available.
bool prepare_characteristic(const MapRequest& request, const MonthSpec& spec, RequestFlags& flags);

// compute_hour_maps
// Given: grid, hour, flags (run_state.ut = hour already set).
// Returns: maps (median; lower/upper with deciles; local_times).
// Notes: reads run_state and solar_state.flux; writes
// solar_state.declination (characteristics 15, 17). Makes the place steps
// itself; run_hour_loop makes them once for all the hours of a request.
void compute_hour_maps(const WorldGrid& grid, int32_t hour, const RequestFlags& flags, WorldMaps& maps);

// hour_trip_count
// Given: the hour record. Returns: the trips of the hour loop,
// (last - first + step) / step truncated toward zero; none when that is 0 or
// negative (or the step is 0).
int64_t hour_trip_count(int32_t first_hour, int32_t last_hour, int32_t hour_step);

// local_mean_time
// Given: an east longitude (degrees) and the universal time h.
// Returns: the local mean time, truncated toward zero, 24 subtracted once
// when it is 24 or more, nothing added below 0.
int32_t local_mean_time(float east_longitude_deg, int32_t hour);

// run_hour_loop
// Given: the report and the CSV, the request's grid, spec and flags.
// Does: for each hour, run_state.ut, the maps and the pages (and their CSV
// rows).
// Notes: nothing is allocated here once the report device exists.
void run_hour_loop(RecordDevice& report, ValueSink& values, const WorldGrid& grid, const MonthSpec& spec, const RequestFlags& flags,
                   WorldMaps& maps);

}  // namespace ionoplan
