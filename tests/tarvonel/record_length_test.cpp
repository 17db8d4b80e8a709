// The record length field: three columns, comma, sign, blanks as zeros, and
// the bad characters with their recovery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvonel/record_length.h"

using namespace ionoplan;

namespace {

struct LengthCase {
    std::string typed;
    int32_t want;
    std::vector<std::size_t> bad_columns;  // each bad character, skipped in turn
};

const LengthCase LENGTH_CASES[] = {
    {"80", 80, {}},
    {"136", 136, {}},
    {"999", 999, {}},
    {"1000", 100, {}},  // only three columns are read
    {"7", 7, {}},
    {"", 0, {}},
    {"   ", 0, {}},
    {"  5", 5, {}},
    {"\t\t5", 5, {}},
    {"8 ", 80, {}},  // a blank after the first digit is a zero
    {"1 1", 101, {}},
    {"-5", -5, {}},
    {" -5", -5, {}},
    {"+12", 12, {}},
    {"- 5", -5, {}},
    {"-", 0, {}},
    {"0", 0, {}},
    {"5,9", 5, {}},
    {",99", 0, {}},
    {"1,", 1, {}},
    {"8x", 8, {1}},
    {"1x2", 12, {1}},
    {"x12", 12, {0}},
    {"x-5", -5, {0}},  // the skipped character is as if it were not there
    {"--5", -5, {1}},  // one sign only: the second is a bad character
    {"5-", 5, {1}},
    {"5\t", 5, {1}},   // tabs are skipped only before the number
    {"a.b", 0, {0, 1, 2}},
    {"129x", 129, {}},  // the fourth column is not read
};

TEST(RecordLength, FieldRules) {
    for (const LengthCase& c : LENGTH_CASES) {
        RecordLengthField field(c.typed);
        std::vector<std::size_t> bad;
        while (field.scan() == RecordLengthField::Step::bad_character) {
            bad.push_back(field.bad_column());
            ASSERT_LT(bad.size(), 4u) << "typed '" << c.typed << "': the scan does not move on";
            field.skip_bad_character();
        }
        EXPECT_EQ(field.value(), c.want) << "typed '" << c.typed << "'";
        EXPECT_EQ(bad, c.bad_columns) << "typed '" << c.typed << "'";
    }
}

TEST(RecordLength, BadCharacterIsReportedBeforeItIsSkipped) {
    RecordLengthField field("4?");
    ASSERT_EQ(field.scan(), RecordLengthField::Step::bad_character);
    EXPECT_EQ(field.bad_character(), '?');
    EXPECT_EQ(field.value(), 4);
    // Scanning again without skipping stops at the same character.
    EXPECT_EQ(field.scan(), RecordLengthField::Step::bad_character);
    EXPECT_EQ(field.bad_column(), 1u);
}

}  // namespace
