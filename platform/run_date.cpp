#include "platform/run_date.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

RunDate current_run_date() {
    std::time_t now = std::time(nullptr);
    bool from_epoch = false;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && epoch[0] != '\0') {
        char* end = nullptr;
        errno = 0;
        long long seconds = std::strtoll(epoch, &end, 10);
        if (errno == 0 && end != epoch && *end == '\0') {
            now = static_cast<std::time_t>(seconds);
            from_epoch = true;
        }
    }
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
