// The rules of the characteristic table that the reports and the CSV rows
// read: the statistic of each page, the working characteristic of a request
// and the list of the numbers in the messages.
#include <gtest/gtest.h>

#include <string>

#include "model/characteristic_table.h"

namespace {

TEST(CharacteristicTable, PageStatisticByRequestAndPage) {
    struct Case {
        int32_t requested;
        int page;
        const char* want;
    };
    const Case cases[] = {
        {1, 0, "median"},        {3, 0, "median"},        {7, 0, "median"},
        {9, 0, "lower decile"},  {11, 0, "upper decile"}, {15, 0, "median"},
        {2, 0, "median"},        {2, 1, "lower decile"},  {2, 2, "upper decile"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(page_statistic(*find_characteristic(c.requested), c.page)), c.want)
            << "characteristic " << c.requested << ", page " << c.page;
    }
}

TEST(CharacteristicTable, WorkingCharacteristicAndNumberLists) {
    // 2 is foF2 computed and labelled as 1; every other one is itself.
    for (const CharacteristicEntry& entry : CHARACTERISTIC_TABLE) {
        const int32_t want = entry.number == 2 ? 1 : entry.number;
        EXPECT_EQ(working_characteristic(entry).number, want) << "characteristic " << entry.number;
    }
    EXPECT_EQ(characteristic_numbers(" ", " "), "1 2 3 4 5 6 7 9 11 15 17");
    EXPECT_EQ(characteristic_numbers(", ", " and "), "1, 2, 3, 4, 5, 6, 7, 9, 11, 15 and 17");
}

}  // namespace
