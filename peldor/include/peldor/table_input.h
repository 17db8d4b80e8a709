// Run parameters of an hour-month run: the place group and the solar-index
// group of the input data file, read in fixed columns.
//
// The fields of each record are those of table_columns.h.
#pragma once

#include <cstdint>

#include "model/characteristic_table.h"
#include "recordio/input_file.h"
#include "reportkit/rejection.h"

namespace ionoplan {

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
    int32_t index_code;             // as read: 0 R12, any other value 10.7 cm flux (see table_index)
    float index_values[TABLE_MONTHS];  // January first, printed as read
};

// table_index
// Given: a solar-index group. Returns: what its values are: R12 for index
// code 0, the 10.7 cm flux for every other code (labelled PHI).
inline SolarIndexKind table_index(const MonthlyIndex& index) {
    return index.index_code == 0 ? SolarIndexKind::R12 : SolarIndexKind::Flux;
}

// read_table_place
// Given: input. Reads the place record, the hour-count record and the hour
// records.
// Returns: place (lat_rad and long_rad computed), or a rejection with its
// console message.
// Notes: an hour count above MAX_TABLE_HOURS is rejected before any hour
// record is read. The hour list starts on a new record and takes at least
// one record, so a count of 0 or less still consumes one.
ReadOutcome read_table_place(InputDataFile& input, TablePlace& place);

// read_monthly_index
// Given: input. Reads the solar-index record and the index-values record.
// Returns: index, or a rejection with its console message.
// Notes: a flux below -85.06 (index code other than 0), for which
// R12 = sqrt(1123 FLUX + 95524) - 408.8 has no value, is rejected before
// any model call; the months before it are already stored.
ReadOutcome read_monthly_index(InputDataFile& input, MonthlyIndex& index);

}  // namespace ionoplan
