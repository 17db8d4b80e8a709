// The fields of peldor's input data file, declared once for its reader
// (table_input.cpp) and its check (table_check.cpp).
//
//   place       station name 1-20, latitude 21-30, longitude 31-40 (degrees)
//   hour count  1-3; then the hours, twelve a record in 4-75 (6 columns each)
//   index       year text 2-5, index code 6-10 (0 R12, otherwise 10.7 cm flux)
//   values      the twelve monthly indices in 4-75 (6 columns each)
//   request     characteristic 1-5, continuation 6-10 (reportkit/map_request.h)
#pragma once

#include "recordio/input_file.h"

namespace ionoplan::table_columns {

inline constexpr InputField STATION_NAME{1, 20, 0, "station name"};
inline constexpr InputField LATITUDE{21, 10, 1, "latitude"};
inline constexpr InputField LONGITUDE{31, 10, 1, "longitude"};

inline constexpr InputField HOUR_COUNT{1, 3, 0, "hour count"};

// Hours and index values: twelve 6-column fields a record from column 4,
// one implied decimal.
inline constexpr int VALUES_PER_RECORD = 12;
inline constexpr int FIRST_VALUE_COLUMN = 4;
inline constexpr int VALUE_FIELD_WIDTH = 6;
// The field of the value at `position` of a list (0 first; a record holds
// VALUES_PER_RECORD of them).
constexpr InputField list_value(int position) {
    return {FIRST_VALUE_COLUMN + VALUE_FIELD_WIDTH * (position % VALUES_PER_RECORD), VALUE_FIELD_WIDTH, 1,
            "list value"};
}
inline constexpr int LIST_RECORD_END = FIRST_VALUE_COLUMN + VALUE_FIELD_WIDTH * VALUES_PER_RECORD - 1;

inline constexpr InputField YEAR_TEXT{2, 4, 0, "year text"};
inline constexpr InputField INDEX_CODE{6, 5, 0, "index code"};

}  // namespace ionoplan::table_columns
