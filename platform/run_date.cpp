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
        gmtime_r(&now, &parts);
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
