// The run date from SOURCE_DATE_EPOCH: the UTC calendar date, as gmtime
// gives it, for every kind of day (month and year ends, leap days, century
// years) and at the edges of the span counted without gmtime.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "platform/run_date.h"

using namespace ionoplan;

TEST(RunDate, EpochGivesTheUtcDateOfGmtime) {
    std::vector<long long> epochs = {0, 1, 86399, 86400, 762825600, 951782400 /* 2000-02-29 */, 951868800,
                                     4107542399 /* 2100-02-28 23:59:59 */, 4107542400, 253402300799LL,
                                     253402300800LL, 253402300800LL * 4, -1, -86401, -2208988800LL};
    // Midnight and the last second of days across four centuries.
    std::mt19937_64 random(20261225);
    std::uniform_int_distribution<long long> day(0, 2932896);  // up to 9999-12-31
    for (int k = 0; k < 4000; ++k) {
        const long long start = day(random) * 86400;
        epochs.push_back(start);
        epochs.push_back(start + 86399);
    }
    const char* saved = std::getenv("SOURCE_DATE_EPOCH");
    const std::string kept = saved != nullptr ? saved : "";
    int mismatches = 0;
    for (long long epoch : epochs) {
        setenv("SOURCE_DATE_EPOCH", std::to_string(epoch).c_str(), 1);
        const RunDate got = current_run_date();
        const std::time_t t = static_cast<std::time_t>(epoch);
        std::tm parts{};
        gmtime_r(&t, &parts);
        const bool same = got.day == parts.tm_mday && got.month == parts.tm_mon + 1 &&
                          got.year == static_cast<int16_t>((parts.tm_year + 1900) % 100);
        if (!same && ++mismatches <= 10) {
            ADD_FAILURE() << "epoch " << epoch << ": " << got.day << "/" << got.month << "/" << got.year << ", want "
                          << parts.tm_mday << "/" << parts.tm_mon + 1 << "/" << (parts.tm_year + 1900) % 100;
        }
    }
    if (saved != nullptr) {
        setenv("SOURCE_DATE_EPOCH", kept.c_str(), 1);
    } else {
        unsetenv("SOURCE_DATE_EPOCH");
    }
    EXPECT_EQ(mismatches, 0);
}
