// The world-map report: run header, the pages of one hour, closing record.
//
// Every record begins with its carriage-control character (" " single
// spacing, "1" new page, "+" print over the previous line); positions below
// count that character as position 1. Longitude k of a row occupies
// positions 6k+1 .. 6k+6, twelve longitudes per record; a thirteenth value
// wraps to a second record (see write_map_pages).
#pragma once

#include <cstdint>
#include <string>

#include "korva/month_spec.h"
#include "korva/world_input.h"
#include "korva/world_maps.h"
#include "platform/run_date.h"
#include "recordio/devices.h"

namespace ionoplan {

inline constexpr int VALUES_PER_ROW_RECORD = 12;

inline constexpr const char* MONTH_NAMES[12] = {"JAN ", "FEB ", "MAR ", "APR ", "MAY ", "JUNE",
                                                "JULY", "AUG ", "SEPT", "OCT ", "NOV ", "DEC "};
inline constexpr const char* INDEX_LABELS[2] = {"R12 ", "FLUX"};
inline constexpr const char* PROGRAM_TITLE_RECORD = "1                  PROGRAM 'TIRPA-KORVA'   VERS-MF FEB 94";

// write_run_header
// Given: date (day, month, two-digit year). Does: writes the two header
// records.
void write_run_header(RecordDevice& report, const RunDate& date);

// write_map_pages
// Given: hour, grid, spec, flags (c, label_number, with_deciles), maps.
// Does: writes the median page and, with deciles, the lower- and
// upper-decile pages, each record built in the device's own record
// (RecordDevice::start_record).
// Notes: the thirteenth value of a value row goes into the first field of a second
// record, the latitude field (F6.1); on the integer maps of characteristics
// 4-6 that field is I6, so the value prints as in its column.
void write_map_pages(RecordDevice& report, int32_t hour, const WorldGrid& grid, const MonthSpec& spec,
                     const RequestFlags& flags, const WorldMaps& maps);

// write_final_page
// Does: writes the closing record "1".
void write_final_page(RecordDevice& report);

// append_map_value
// Given: a value of characteristic c, on a median page or (decile_page) a
// decile page. Returns: record with the value appended: F6.2 for c = 3,
// I6 of the nearest integer (halves away from zero) for c = 4..6, otherwise
// F6.1. A value that does not fit (or is not a number) prints six asterisks.
void append_map_value(RecordText& record, float value, int32_t characteristic, bool decile_page);

}  // namespace ionoplan
