#include "platform/run_date.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

namespace ionoplan {

namespace {

// The time of the run: SOURCE_DATE_EPOCH when it is set to a number of
// seconds, else the system clock.
std::time_t run_time(bool& from_epoch) {
    std::time_t now = std::time(nullptr);
    from_epoch = false;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && epoch[0] != '\0') {
        char* end = nullptr;
        errno = 0;
        long long seconds = std::strtoll(epoch, &end, 10);
        if (errno == 0 && end != epoch && *end == '\0') {
            now = static_cast<std::time_t>(seconds);
            from_epoch = true;
        }
    }
    return now;
}

// The UTC calendar date of a time from 1970 on up to the year 9999, from
// the count of days alone (the proleptic Gregorian calendar, as gmtime
// counts it), so that a reproducible run does not load the time-zone
// rules that gmtime reads first (the C library sets up its zone on the
// first conversion of either kind). False outside that span.
bool utc_date_of(std::time_t seconds, std::tm& parts) {
    constexpr long long LAST = 253402300799LL;  // 9999-12-31 23:59:59
    if (seconds < 0 || static_cast<long long>(seconds) > LAST) return false;
    // Days since 1970-01-01, then the date of the day counted from
    // 0000-03-01 in eras of 400 years (146097 days).
    const long long z = static_cast<long long>(seconds) / 86400 + 719468;
    const long long era = z / 146097;
    const long long day_of_era = z - era * 146097;
    const long long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long long shifted_month = (5 * day_of_year + 2) / 153;  // March is 0
    const long long day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    const long long month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    const long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    parts.tm_mday = static_cast<int>(day);
    parts.tm_mon = static_cast<int>(month - 1);
    parts.tm_year = static_cast<int>(year - 1900);
    return true;
}

}  // namespace

std::string run_timestamp_utc() {
    bool from_epoch = false;
    const std::time_t now = run_time(from_epoch);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0) return "unknown time";
    return text;
}

RunDate current_run_date() {
    bool from_epoch = false;
    std::time_t now = run_time(from_epoch);
    std::tm parts{};
    // A reproducible date is taken in UTC, as the convention asks.
    if (from_epoch) {
        if (!utc_date_of(now, parts)) gmtime_r(&now, &parts);
    } else {
        localtime_r(&now, &parts);
    }
    RunDate date;
    date.day = static_cast<int16_t>(parts.tm_mday);
    date.month = static_cast<int16_t>(parts.tm_mon + 1);
    date.year = static_cast<int16_t>((parts.tm_year + 1900) % 100);
    return date;
}

}  // namespace ionoplan
