// The fields of korva's input data file, declared once for its reader
// (world_input.cpp) and its check (world_check.cpp).
//
//   grid counts  latitude count 1-5, longitude count 6-10
//   lists        latitudes, then longitudes: eight F10.1 a record from column 1
//   hours        first hour 1-5, last hour 6-10, step 11-15
//   month        month 1-5, year text 7-10, R12 11-20, FLUX 21-30
//   request      characteristic 1-5, continuation 6-10 (reportkit/map_request.h)
#pragma once

#include "recordio/input_file.h"

namespace ionoplan::world_columns {

inline constexpr InputField LATITUDE_COUNT{1, 5, 0, "latitude count"};
inline constexpr InputField LONGITUDE_COUNT{6, 5, 0, "longitude count"};

// Values per list record and the field of one list value (F10.1).
inline constexpr int LIST_VALUES_PER_RECORD = 8;
inline constexpr int LIST_FIELD_WIDTH = 10;
constexpr InputField list_value(int position_in_record) {
    return {1 + position_in_record * LIST_FIELD_WIDTH, LIST_FIELD_WIDTH, 1, "list value"};
}

inline constexpr InputField FIRST_HOUR{1, 5, 0, "first hour"};
inline constexpr InputField LAST_HOUR{6, 5, 0, "last hour"};
inline constexpr InputField HOUR_STEP{11, 5, 0, "hour step"};

inline constexpr InputField MONTH{1, 5, 0, "month"};
inline constexpr InputField YEAR_TEXT{7, 4, 0, "year text"};
inline constexpr InputField R12{11, 10, 1, "R12"};
inline constexpr InputField FLUX{21, 10, 1, "FLUX"};

}  // namespace ionoplan::world_columns
