// The date of the run: the system clock, or SOURCE_DATE_EPOCH (seconds since
// 1970, the reproducible-output convention) when that is set, so that reports
// can be reproduced and compared.
#pragma once

#include <cstdint>
#include <string>

namespace ionoplan {

struct RunDate {
    int16_t day;    // 1..31
    int16_t month;  // 1..12
    int16_t year;   // last two digits (year modulo 100)
};

// current_run_date
// Returns: today's date (UTC) from SOURCE_DATE_EPOCH when that is set,
// else from the system clock.
RunDate current_run_date();

// run_timestamp_utc
// Returns: the time of the run in UTC as ISO 8601, "2026-12-25T10:29:22Z",
// from SOURCE_DATE_EPOCH when that is set, else from the system clock.
std::string run_timestamp_utc();

}  // namespace ionoplan
