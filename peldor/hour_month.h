// The hour-month table program: one place, twelve months across, up to 24
// universal-time hours down, for one characteristic per request (three
// tables for foF2 with its deciles).
//
// Input data file groups (fixed columns, one implied decimal in real fields):
//   place       title 1-20, latitude 21-30, longitude 31-40 (degrees)
//   hour count  1-3; then the hours, twelve a record in 4-75 (6 columns each)
//   index       year text 2-5, index code 6-10 (0 R12, otherwise 10.7 cm flux)
//   values      the twelve monthly indices in 4-75 (6 columns each)
//   request     characteristic 1-5, continuation 6-10
#pragma once

#include <cstdint>

#include "devices.h"
#include "dialogue.h"
#include "input_file.h"
#include "map_request.h"
#include "run_date.h"

inline constexpr const char* HOUR_MONTH_DEFAULT_INPUT = "PELDOR.DAT";
inline constexpr int MAX_TABLE_HOURS = 24;
inline constexpr int TABLE_MONTHS = 12;
inline constexpr int HOUR_MONTH_END_CODE = 4;

// The place group: where the tables are computed and which hours form the rows.
struct TablePlace {
    char title_text[20];            // printed as it stands
    float latitude;                 // degrees, north positive, as read
    float longitude;                // degrees, east positive, as read (not reduced)
    float lat_rad;                  // model argument; compute_foe may replace it by +-1.57
    float long_rad;                 // model argument
    int32_t hour_count;             // rows of every table (0 or less: none)
    float hours[MAX_TABLE_HOURS];   // universal times, hours, in the order read
};

// The solar-index group: one value per month.
struct MonthlyIndex {
    char year_text[4];              // printed at the end of the place line
    int32_t index_code;             // 0: R12; any other value: 10.7 cm flux
    float index_values[TABLE_MONTHS];  // January first, printed as read
};

// The values of one request, [month 1-12][row 1-24] counted from 0 here.
struct HourMonthTables {
    float median[TABLE_MONTHS][MAX_TABLE_HOURS];
    float lower[TABLE_MONTHS][MAX_TABLE_HOURS];   // foF2 lower decile (with_deciles)
    float upper[TABLE_MONTHS][MAX_TABLE_HOURS];   // foF2 upper decile (with_deciles)
    bool with_deciles;
};

// Reads the place group from files.input and computes lat_rad and long_rad.
// An hour count above MAX_TABLE_HOURS ends the run with return code 66 and a
// console message, before any hour record is read.
void read_table_place(RunFiles& files, TablePlace& place);

// Reads the solar-index group from files.input. A flux below -85 (index code
// other than 0), which gives no R12, ends the run with return code 66 and a
// console message, before any model call.
void read_monthly_index(RunFiles& files, MonthlyIndex& index);

// Settles the characteristic of a request: 2 becomes 1 with the decile tables
// marked in `tables`; a number the characteristic table does not give ends
// the run with return code 66 and nothing more in the report.
void check_characteristic(RunFiles& files, MapRequest& request, HourMonthTables& tables);

// Computes the twelve months of the request (characteristic already checked).
// Writes run_state and solar_state; place.lat_rad may be replaced by
// compute_foe and keeps the replaced value.
void compute_hour_month_tables(TablePlace& place, const MonthlyIndex& index, const MapRequest& request,
                               HourMonthTables& tables);

// The two records of the run header.
void write_hour_month_header(RecordDevice& report, const RunDate& date);

// The page of the request, and the two decile pages when tables.with_deciles.
void write_hour_month_tables(RecordDevice& report, const TablePlace& place, const MonthlyIndex& index,
                             const MapRequest& request, const HourMonthTables& tables);

// The whole run: dialogue, header, the requests in the order the continuation
// codes select, and the end with return code 4 (66 at a rejected request).
[[noreturn]] void run_hour_month_report();
