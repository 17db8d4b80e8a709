// The hour-month computation driver: the run, the records of each request,
// the check of its characteristic and the twelve months of its tables.
//
// Notation: m month 1-12, h row 1-24 (the position of an hour in the hour
// list), R the sunspot number R12 in effect for a month, FLUX the 10.7 cm
// solar radio flux (solar flux units), UT universal time in hours, angles of
// the model arguments in radians (latitude north and longitude east positive).
#pragma once

#include "peldor/table_input.h"
#include "reportkit/map_request.h"
#include "reportkit/rejection.h"

namespace ionoplan {

// What the continuation code of a characteristic record says comes next
// (the values are the codes; see continuation_of).
enum class TableContinuation { NewPlace = 1, NewSolarIndex = 2, NewCharacteristic = 3, EndOfRun = 4 };

// The values of one request, [month 1-12][row 1-24] counted from 0 here,
// with the solar index each month was computed with.
struct HourMonthTables {
    float median[TABLE_MONTHS][MAX_TABLE_HOURS];
    float lower[TABLE_MONTHS][MAX_TABLE_HOURS];   // foF2 lower decile (with_deciles)
    float upper[TABLE_MONTHS][MAX_TABLE_HOURS];   // foF2 upper decile (with_deciles)
    float sunspot_number[TABLE_MONTHS];           // R12 the model computed with (foF2: at most 150)
    float flux[TABLE_MONTHS];                     // 10.7 cm flux in effect
    bool with_deciles;
};

// run_hour_month_report
// Given: the dialogue answers (or their preset values).
// Does: the whole run: dialogue, header, the requests in the order the
// continuation codes select, their pages and CSV rows, the closing record.
// Notes: ends the process with 4 (normal end), 66 (rejected request) or,
// through the failure path, 255.
[[noreturn]] void run_hour_month_report();

// read_request_block
// Given: input and what the previous characteristic record said comes next
// (NewPlace for the first request).
// Returns: the records that block holds: the place group (NewPlace), the
// solar-index group (NewPlace, NewSolarIndex) and the characteristic record,
// its characteristic checked (check_characteristic); or a rejection, at the
// first group that rejects the request.
ReadOutcome read_request_block(InputDataFile& input, TableContinuation next, TablePlace& place, MonthlyIndex& index,
                               MapRequest& request, HourMonthTables& tables);

// check_characteristic
// Given: input (at the characteristic record, for the note), request.
// Returns: tables.with_deciles (request.characteristic stays as read: 2 is
// computed as 1, see working_characteristic); or a rejection, with its note
// on standard error and no console message, for a number the characteristic
// table does not give.
ReadOutcome check_characteristic(const InputDataFile& input, const MapRequest& request, HourMonthTables& tables);

// compute_hour_month_tables
// Given: place (lat_rad, long_rad, hour_count, hours), index, request (its
// characteristic checked).
// Returns: tables (values, and the R12 and flux of each month).
// Notes: writes run_state (month, sunspot_number, ut) and solar_state (flux,
// declination); the map routines fill month_coefficients. place.lat_rad may
// be replaced by +-1.57 by compute_foe beyond the poles' limit and stays so
// for the rest of the place.
void compute_hour_month_tables(TablePlace& place, const MonthlyIndex& index, const MapRequest& request,
                               HourMonthTables& tables);

}  // namespace ionoplan
