// Field editing: exact output text and the values read from input fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "recordio/fields.h"

using namespace ionoplan;

namespace {

struct FixedCase {
    float value;
    int width;
    int decimals;
    const char* want;
};

// Each line guards one rule of Fw.d output.
const FixedCase FIXED_CASES[] = {
    {72.5f, 5, 1, " 72.5"},          // a flux value as the headings print it
    {0.25f, 4, 1, " 0.3"},           // exact binary tie: away from zero, not to even
    {-0.25f, 4, 1, "-0.3"},          // the same tie below zero
    {0.75f, 6, 1, "   0.8"},         // tie rounding up to even would agree; still away
    {2.5f, 4, 0, "  3."},            // tie at zero decimals
    {0.35f, 6, 1, "   0.3"},         // 0.35f is 0.34999999..., not a tie
    {0.45f, 6, 1, "   0.4"},         // 0.45f is 0.44999998807..., below the half
    {63 * 0.05f, 6, 2, "  3.15"},    // the float product is 3.1500001...
    {3.15f, 6, 2, "  3.15"},         // 3.15f is 3.1500000954
    {1.005f, 6, 2, "  1.00"},        // 1.005f is 1.00499999523
    {0.05f, 6, 2, "  0.05"},         // "0" before the point below 1
    {0.0f, 6, 1, "   0.0"},
    {-0.0f, 6, 1, "  -0.0"},         // negative zero keeps its sign
    {-0.04f, 6, 1, "  -0.0"},        // negative rounding to zero keeps its sign
    {-0.05f, 6, 1, "  -0.1"},        // -0.05f is -0.0500000007: away from zero
    {-12.34f, 6, 1, " -12.3"},
    {9.96f, 6, 1, "  10.0"},         // carry into a new integer digit
    {99.95f, 5, 1, " 99.9"},         // 99.95f is 99.9499969: no carry
    {999.96f, 6, 1, "1000.0"},       // carry that exactly fills the field
    {1234.5f, 6, 1, "1234.5"},       // exactly fills the field
    {12345.6f, 6, 1, "******"},      // one column too wide
    {1000.0f, 5, 1, "*****"},
    {-999.9f, 6, 1, "-999.9"},
    {-1000.0f, 6, 1, "******"},      // the minus sign needs its column
    {std::numeric_limits<float>::infinity(), 6, 1, "******"},
    {-std::numeric_limits<float>::infinity(), 6, 1, "******"},
    {std::numeric_limits<float>::quiet_NaN(), 6, 2, "******"},
    {1.0e-45f, 6, 1, "   0.0"},      // smallest subnormal: exact expansion is long
    {3.0e38f, 6, 1, "******"},
    {16777216.0f, 12, 1, "  16777216.0"},
    {0.125f, 6, 2, "  0.13"},        // tie at two decimals
    {-0.125f, 6, 2, " -0.13"},
    {0.5f, 3, 0, " 1."},
    {1.0e9f, 10, 0, "**********"},             // ten digits and the point: too wide
    {1.0e9f, 11, 0, "1000000000."},            // the same in a wider field
    {-1.0e10f, 15, 2, "-10000000000.00"},
    {0.1f, 12, 9, " 0.100000001"},             // beyond six decimals: 0.100000001490116...
    {-2.5f, 40, 1, "                                    -2.5"},  // a field wider than any report's
    {0.05f, 6, 6, "******"},                   // decimals fill the field
    {0.05f, 0, 0, ""},                         // no columns, nothing written
};

// Each case is checked for the writer the reports use and for the exact
// expansion it is compared with elsewhere, so the reference itself is pinned.
TEST(FixedOutput, EditsEachValueExactly) {
    for (const FixedCase& c : FIXED_CASES) {
        std::string got;
        std::string reference;
        append_fixed(got, c.value, c.width, c.decimals);
        append_fixed_by_expansion(reference, c.value, c.width, c.decimals);
        EXPECT_EQ(got, c.want) << "F" << c.width << "." << c.decimals << " of " << c.value
                               << " (exact " << std::scientific << static_cast<double>(c.value) << ")";
        EXPECT_EQ(reference, c.want) << "by expansion, F" << c.width << "." << c.decimals << " of " << c.value;
    }
}

// Fields after fields, in a std::string and in a record that outgrows its
// buffer several times (each field's block of blanks reaches past its end).
TEST(FixedOutput, AppendsAfterExistingText) {
    std::string text = " LAT";
    RecordText record(3);
    record += " LAT";
    auto both = [&](auto append) {
        append(text);
        append(record);
    };
    both([](auto& r) { append_fixed(r, -60.0f, 6, 1); });
    both([](auto& r) { append_blanks(r, 2); });
    both([](auto& r) { append_fixed(r, 0.5f, 5, 2); });
    both([](auto& r) { append_text(r, "JAN", 5); });
    both([](auto& r) { append_integer(r, -7, 3); });
    both([](auto& r) { append_fixed(r, 1.0e10f, 20, 1); });
    both([](auto& r) { append_nearest_integer(r, 2.5f, 2); });
    EXPECT_EQ(text, " LAT -60.0   0.50JAN   -7       10000000000.0 3");
    EXPECT_EQ(record.view(), text);
}

struct IntegerCase {
    int64_t value;
    int width;
    const char* want;
};

const IntegerCase INTEGER_CASES[] = {
    {0, 6, "     0"},
    {270, 6, "   270"},
    {-45, 4, " -45"},
    {999999, 6, "999999"},
    {1000000, 6, "******"},
    {-99999, 6, "-99999"},
    {-100000, 6, "******"},
    {7, 1, "7"},
    {-7, 1, "*"},
    {INT64_MIN, 20, "-9223372036854775808"},
    {INT64_MIN, 19, "*******************"},
    {INT64_MAX, 19, "9223372036854775807"},
    {-1, 36, "                                  -1"},  // wider than the digit buffer
    {12, 0, ""},
    {12, -3, ""},
};

TEST(IntegerOutput, EditsEachValueExactly) {
    for (const IntegerCase& c : INTEGER_CASES) {
        std::string got;
        append_integer(got, c.value, c.width);
        EXPECT_EQ(got, c.want) << "I" << c.width << " of " << c.value;
    }
}

// The integer maps print the nearest integer of a real, halves away from
// zero; what cannot be an I6 value prints as asterisks, never converted.
TEST(IntegerOutput, NearestIntegerOfARealRoundsHalvesAwayFromZero) {
    struct Case {
        float value;
        const char* want;
    };
    const Case cases[] = {
        {31.5f, "    32"},     {-0.5f, "    -1"},    {24.5f, "    25"},  {-24.5f, "   -25"},
        {0.49999997f, "     0"}, {-0.4f, "     0"}, {999999.4f, "999999"}, {999999.5f, "******"},
        {-99999.5f, "******"}, {1.0e30f, "******"}, {-1.0e30f, "******"},
        {std::numeric_limits<float>::infinity(), "******"}, {std::numeric_limits<float>::quiet_NaN(), "******"},
    };
    for (const Case& c : cases) {
        std::string got;
        append_nearest_integer(got, c.value, 6);
        EXPECT_EQ(got, c.want) << "nearest integer of " << c.value;
    }
}

TEST(TextOutput, CutsOrPadsToTheWidth) {
    std::string record;
    append_text(record, "JAN ", 4);
    append_text(record, "1995XYZ", 4);
    append_text(record, "R", 3);
    append_blanks(record, 0);
    append_blanks(record, -2);
    append_blanks(record, 1);
    EXPECT_EQ(record, "JAN 1995R   ");
}

TEST(FieldText, ReadsColumnsAndStopsAtTheRecordEnd) {
    std::string_view record = "    5    4   12";
    EXPECT_EQ(field_text(record, 1, 5), "    5");
    EXPECT_EQ(field_text(record, 6, 5), "    4");
    EXPECT_EQ(field_text(record, 11, 10), "   12");  // shorter: the record ends
    EXPECT_EQ(field_text(record, 16, 5), "");
    EXPECT_EQ(field_text(record, 40, 5), "");
}

struct RealCase {
    const char* text;
    int implied;
    float want;
};

// The wanted values are float literals: the nearest float to the decimal.
const RealCase REAL_CASES[] = {
    {"      45.0", 1, 45.0f},
    {"       45.", 1, 45.0f},
    {"       450", 1, 45.0f},       // one implied decimal
    {"      -600", 1, -60.0f},
    {"     +1234", 2, 12.34f},
    {"    4 5 .5", 1, 45.5f},       // blanks anywhere are ignored
    {"  -  9 0 ", 1, -9.0f},
    {"          ", 1, 0.0f},        // empty field
    {"", 1, 0.0f},
    {"        .5", 1, 0.5f},
    {"     1.5E2", 1, 150.0f},      // exponent with a typed point
    {"      15E1", 1, 15.0f},       // implied decimal applies before the exponent
    {"    1.5e-1", 1, 0.15f},
    {"    2.5D+1", 1, 25.0f},
    {"       0.1", 3, 0.1f},        // typed point overrides three implied decimals
    {"         1", 3, 0.001f},
    {" 72.5", 1, 72.5f},
    {"  725", 1, 72.5f},
    {"16777217.0", 1, 16777216.0f}, // nearest float (a tie, to even)
    {"1.00000006", 1, 1.0000001f},  // 1 + 2^-24 is nearer to 1 + 2^-23
    {"      -0.0", 1, -0.0f},
    {"1.0E-50", 1, 0.0f},           // below the float range: the nearest float is 0
};

TEST(RealInput, ReadsTheNearestFloat) {
    for (const RealCase& c : REAL_CASES) {
        float got = -123.0f;
        ASSERT_TRUE(parse_real_field(c.text, c.implied, got)) << "'" << c.text << "'";
        EXPECT_EQ(got, c.want) << "'" << c.text << "' with " << c.implied << " implied decimals: want "
                               << c.want << ", got " << got << ", difference " << got - c.want;
        EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << "'" << c.text << "'";
    }
}

TEST(RealInput, RejectsWhatIsNotANumber) {
    const char* bad[] = {"x1.0", "1.0x", "1.2.3", "-", "+", ".", "-.", "1E", "1E+", "E5", "1,5",
                         "12-", "1e400", "--1", "\t5"};
    for (const char* text : bad) {
        float got = 7.0f;
        EXPECT_FALSE(parse_real_field(text, 1, got)) << "'" << text << "' read as " << got;
    }
    float got = 7.0f;
    EXPECT_FALSE(parse_real_field(std::string_view("4\0" "5", 3), 1, got)) << "a NUL inside the field";
}

struct IntegerInputCase {
    const char* text;
    bool ok;
    int32_t want;
};

const IntegerInputCase INTEGER_INPUT_CASES[] = {
    {"    5", true, 5},
    {"   -1", true, -1},
    {"  + 3", true, 3},
    {" 1 2 ", true, 12},
    {"     ", true, 0},
    {"", true, 0},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, INT32_MIN},
    {"2147483648", false, 0},
    {"99999999999999999999", false, 0},
    {"    -", false, 0},
    {"  1.0", false, 0},
    {"   1x", false, 0},
    {" 1-2 ", false, 0},
    {"  1E2", false, 0},
};

TEST(IntegerInput, ReadsDigitsWithSignAndBlanks) {
    for (const IntegerInputCase& c : INTEGER_INPUT_CASES) {
        int32_t got = -77;
        bool ok = parse_integer_field(c.text, got);
        EXPECT_EQ(ok, c.ok) << "'" << c.text << "'";
        if (ok && c.ok) {
            EXPECT_EQ(got, c.want) << "'" << c.text << "'";
        }
    }
}

}  // namespace

// Ordinary fields take the scaled path; its text must be that of the exact
// decimal expansion for every value, ties and overflow included.
TEST(FixedField, ScaledPathMatchesTheExactExpansion) {
    struct Shape {
        int width, decimals;
    };
    const Shape shapes[] = {{6, 1}, {6, 2}, {5, 1}, {4, 1}, {6, 0}, {3, 2}, {2, 2}};
    std::vector<float> values = {0.0f,    -0.0f,   0.25f,   -0.25f,  0.05f,    0.15f,   0.35f,  -0.04f,
                                 -0.05f,  0.95f,   9.95f,   99.95f,  999.95f,  1234.5f, 1234.55f, 9999.95f,
                                 12345.6f, 99999.5f, -999.95f, -9999.5f, 63 * 0.05f, 72.5f, 1000.0f, 1.0e30f,
                                 -1.0e30f, 1.0e-30f, std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()};
    // Every multiple of 1/8 in a range holds many exact halves at 1 and 2 decimals.
    for (int k = -20000; k <= 20000; ++k) values.push_back(static_cast<float>(k) / 8.0f);
    std::mt19937 random(1994);
    std::uniform_real_distribution<float> spread(-12000.0f, 12000.0f);
    for (int k = 0; k < 100000; ++k) values.push_back(spread(random));
    for (int k = 0; k < 20000; ++k) values.push_back(spread(random) / 1000.0f);
    int mismatches = 0;
    for (const Shape& shape : shapes) {
        for (float value : values) {
            std::string mine;
            std::string reference;
            append_fixed(mine, value, shape.width, shape.decimals);
            append_fixed_by_expansion(reference, value, shape.width, shape.decimals);
            if (mine != reference && ++mismatches <= 10) {
                ADD_FAILURE() << "F" << shape.width << "." << shape.decimals << " of " << value << ": want '"
                              << reference << "', got '" << mine << "'";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The report fields are written by hand; the exact decimal expansion is the
// reference for every one of them. The values: a table of edges built for
// each decimal count (exact binary ties and their neighbours, the carries
// into a new digit, the largest value each field holds, both signs), the
// extremes, and a seeded random sweep over every float bit pattern, the
// range of the report values and a logarithmic spread of magnitudes.
namespace {

struct FieldShape {
    int width, decimals;
};

// What the reports use (F6.1, F6.2, F5.1, I6 ...) and the neighbours of the
// limits of the hand-written path: six decimals, ten columns for 10^9 and
// above, a field wider than its digit buffer.
// The report's shapes, then every count of columns before the point that
// the short-field writer takes (1 to 7) and wider ones that it does not.
const FieldShape FIXED_SHAPES[] = {{6, 1}, {6, 2}, {5, 1}, {10, 1}, {4, 1}, {6, 0}, {3, 2}, {2, 1}, {3, 1},
                                   {4, 2}, {7, 0}, {8, 1}, {8, 2}, {12, 3}, {14, 6}, {11, 0}, {11, 1}, {20, 4},
                                   {12, 7}, {40, 2}};

float next_up(float v) { return std::nextafter(v, std::numeric_limits<float>::infinity()); }
float next_down(float v) { return std::nextafter(v, -std::numeric_limits<float>::infinity()); }

// v, its neighbours a few steps either way, and the same with both signs.
void add_with_neighbours(std::vector<float>& values, float v) {
    float up = v;
    float down = v;
    for (int step = 0; step < 3; ++step) {
        values.push_back(up);
        values.push_back(-up);
        values.push_back(down);
        values.push_back(-down);
        up = next_up(up);
        down = next_down(down);
    }
}

std::vector<float> edge_values() {
    using limits = std::numeric_limits<float>;
    std::vector<float> values = {0.0f, -0.0f, limits::infinity(), -limits::infinity(), limits::quiet_NaN(),
                                 -limits::quiet_NaN(), limits::signaling_NaN()};
    for (float v : {limits::denorm_min(), limits::min(), next_down(limits::min()), limits::max(), 1.0e9f,
                    1.0e15f, 16777216.0f, 0.5f, 1.0f}) {
        add_with_neighbours(values, v);
    }
    for (int decimals = 0; decimals <= 7; ++decimals) {
        // An exact half at d decimals is an odd multiple of 2^-(d+1): small
        // ones, and ones with many digits before the point.
        const float half_unit = std::ldexp(1.0f, -(decimals + 1));
        for (int odd = 1; odd < 400; odd += 2) add_with_neighbours(values, static_cast<float>(odd) * half_unit);
        for (float whole : {9.0f, 99.0f, 999.0f, 1234.0f, 9999.0f, 99999.0f, 4194303.0f}) {
            add_with_neighbours(values, whole + half_unit);
        }
        // The carries: 10^k less half a unit of the last decimal (9.95,
        // 99.95, ... at one decimal), nearest float and its neighbours; the
        // largest value of each field is among them.
        for (int k = 0; k <= 10; ++k) {
            const double carry = std::pow(10.0, k) - 0.5 * std::pow(10.0, -decimals);
            add_with_neighbours(values, static_cast<float>(carry));
            add_with_neighbours(values, static_cast<float>(std::pow(10.0, k)));
        }
    }
    return values;
}

std::vector<float> random_values() {
    std::mt19937_64 random(19940305);
    std::vector<float> values;
    std::uniform_int_distribution<uint32_t> bits;
    for (int k = 0; k < 60000; ++k) {
        const uint32_t pattern = bits(random);
        float v;
        std::memcpy(&v, &pattern, sizeof v);
        values.push_back(v);
    }
    std::uniform_real_distribution<float> report_range(-12000.0f, 12000.0f);
    for (int k = 0; k < 60000; ++k) values.push_back(report_range(random));
    std::uniform_real_distribution<double> exponent(-10.0, 12.0);
    for (int k = 0; k < 60000; ++k) {
        const float v = static_cast<float>(std::pow(10.0, exponent(random)));
        values.push_back(k % 2 == 0 ? v : -v);
    }
    return values;
}

// Checks every value in every shape; reports the first few differences.
void expect_fixed_matches_expansion(const std::vector<float>& values, const char* which) {
    int mismatches = 0;
    for (const FieldShape& shape : FIXED_SHAPES) {
        for (float value : values) {
            std::string mine = "<";
            std::string reference = "<";
            RecordText record(2);  // grows past its capacity on the way
            record += '<';
            append_fixed(mine, value, shape.width, shape.decimals);
            append_fixed(record, value, shape.width, shape.decimals);
            append_fixed_by_expansion(reference, value, shape.width, shape.decimals);
            if ((mine != reference || record.view() != reference) && ++mismatches <= 10) {
                ADD_FAILURE() << which << ": F" << shape.width << "." << shape.decimals << " of "
                              << std::setprecision(9) << value << ": want '" << reference << "', got '" << mine
                              << "' and in a record '" << record.view() << "'";
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << which;
}

// Iw of the nearest integer, from the exact expansion at zero decimals:
// "-25." gives "-25", and a negative value that rounds to zero has no sign.
std::string nearest_integer_reference(float value, int width) {
    std::string expansion;
    append_fixed_by_expansion(expansion, value, 60, 0);
    if (expansion.find('*') != std::string::npos) return std::string(static_cast<size_t>(width), '*');
    std::string digits = expansion.substr(expansion.find_first_not_of(' '));
    digits.pop_back();  // the point
    if (digits == "-0") digits = "0";
    if (digits.size() > static_cast<size_t>(width)) return std::string(static_cast<size_t>(width), '*');
    return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

}  // namespace

TEST(FixedField, HandWrittenDigitsMatchTheExactExpansionAtTheEdges) {
    expect_fixed_matches_expansion(edge_values(), "edge values");
}

TEST(FixedField, HandWrittenDigitsMatchTheExactExpansionOverRandomFloats) {
    expect_fixed_matches_expansion(random_values(), "random values");
}

TEST(IntegerOutput, NearestIntegerMatchesTheExactExpansion) {
    std::vector<float> values = edge_values();
    const std::vector<float> random = random_values();
    values.insert(values.end(), random.begin(), random.end());
    int mismatches = 0;
    // Every width of the short-field writer (1 to 8), and a wide one; 1e15
    // and above are never converted.
    for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 14}) {
        for (float value : values) {
            std::string mine;
            RecordText record;
            append_nearest_integer(mine, value, width);
            append_nearest_integer(record, value, width);
            const std::string reference = nearest_integer_reference(value, width);
            if ((mine != reference || record.view() != reference) && ++mismatches <= 10) {
                ADD_FAILURE() << "I" << width << " of the nearest integer of " << std::setprecision(9) << value
                              << ": want '" << reference << "', got '" << mine << "'";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(IntegerOutput, MatchesTheStandardConversion) {
    std::vector<int64_t> values = {0, INT64_MIN, INT64_MAX, INT64_MIN + 1};
    int64_t power = 1;
    for (int k = 0; k < 19; ++k) {  // 10^0 .. 10^18, the last below 2^63
        if (k > 0) power *= 10;
        for (int64_t v : {power, power - 1, power + 1}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    std::mt19937_64 random(1995);
    for (int k = 0; k < 20000; ++k) {
        const int64_t wide = static_cast<int64_t>(random());
        values.push_back(wide);
        values.push_back(wide >> (k % 63));  // every size of number
    }
    int mismatches = 0;
    for (int width : {1, 2, 4, 6, 19, 20, 40}) {
        for (int64_t value : values) {
            const std::string digits = std::to_string(value);
            const std::string reference = digits.size() > static_cast<size_t>(width)
                                              ? std::string(static_cast<size_t>(width), '*')
                                              : std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
            std::string mine;
            RecordText record;
            append_integer(mine, value, width);
            append_integer(record, value, width);
            if ((mine != reference || record.view() != reference) && ++mismatches <= 10) {
                ADD_FAILURE() << "I" << width << " of " << value << ": want '" << reference << "', got '" << mine
                              << "'";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}
