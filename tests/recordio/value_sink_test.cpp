// The statistic column of the CSV rows, by characteristic and page.
#include <gtest/gtest.h>

#include <string>

#include "recordio/value_sink.h"

namespace {

// Checks the wording chosen for a characteristic and page. Characteristic 2 takes its statistic
// from the page, 0 to 2, while 9 and 11 are deciles already on page 0. Comparing as std::string
// compares text, not pointers.
TEST(PageStatistic, ByCharacteristicAndPage) {
    struct Case {
        int32_t characteristic;
        int page;
        const char* want;
    };
    const Case cases[] = {
        {1, 0, "median"},        {3, 0, "median"},        {7, 0, "median"},
        {9, 0, "lower decile"},  {11, 0, "upper decile"}, {15, 0, "median"},
        {2, 0, "median"},        {2, 1, "lower decile"},  {2, 2, "upper decile"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(page_statistic(c.characteristic, c.page)), c.want)
            << "characteristic " << c.characteristic << ", page " << c.page;
    }
}

}  // namespace
