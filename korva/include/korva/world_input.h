// Run parameters of a world-map run: the grid block and the month record of
// the input data file, read in fixed columns.
//
// Units: latitudes and longitudes in degrees (north and east positive, west
// may be given negative); hours are universal time in whole hours.
#pragma once

#include <cstdint>

#include "korva/month_spec.h"
#include "recordio/input_file.h"
#include "reportkit/rejection.h"

namespace ionoplan {

inline constexpr const char* DEFAULT_INPUT_NAME = "KORVA.DAT";
inline constexpr int MAX_LATITUDES = 37;
inline constexpr int MAX_LONGITUDES = 13;
inline constexpr int RUN_END_CODE = 44;

struct WorldGrid {
    int16_t latitude_count;           // as read (0 or less: no latitude)
    int16_t longitude_count;          // as read (0 or less: no longitude)
    float latitudes[MAX_LATITUDES];   // degrees, rows of every map in this order
    float longitudes[MAX_LONGITUDES]; // degrees as read, passed to the model
    float east_longitudes[MAX_LONGITUDES];  // the same reduced to 0..360 degrees
    int32_t first_hour;
    int32_t last_hour;
    int32_t hour_step;
};

// read_world_grid
// Given: input. Reads the counts record, the latitude and longitude records
// and the hour record.
// Returns: grid (replaced whole, east_longitudes computed), or a rejection
// with its console message.
// Notes: rejects more than MAX_LATITUDES latitudes or MAX_LONGITUDES
// longitudes (right after the counts record, before any list is read) and
// an hour step of 0. A field that is not a number or a missing record ends
// the run (input/output failure). Counts record: columns 1-5 latitudes, 6-10
// longitudes (11-15 not read); list records: F10.1 fields, eight a record;
// hour record: 1-5 first hour, 6-10 last hour, 11-15 step.
ReadOutcome read_world_grid(InputDataFile& input, WorldGrid& grid);

// read_month_spec
// Given: input. Reads the month record: columns 1-5 month, 6 not read, 7-10
// year text (as it stands), 11-20 R12 (F10.1), 21-30 FLUX (F10.1).
// Returns: spec.month, year_text, r12 and flux (spec replaced whole;
// index_kind and index_value are set by settle_solar_index), or a rejection.
// Notes: month 0 is rejected with its note on standard error and no console
// message; with a message: any other month outside 1..12, an R12 or FLUX
// that is not finite, and a given FLUX (R12 field 0) below -95524/1123, for
// which no R12 can be derived. Writes nothing of the shared records.
ReadOutcome read_month_spec(InputDataFile& input, MonthSpec& spec);

// east_longitude_of
// Given: a longitude in degrees as read. Returns: rem(longitude + 360, 360),
// the longitude printed in the LONG row.
// Notes: rem keeps the sign of the sum, so longitudes below -360 stay
// negative.
float east_longitude_of(float longitude_deg);

}  // namespace ionoplan
