// The committed constants and tables of the correctly rounded functions
// against what the generator computes with MPFR, bit for bit: a table edited
// by hand or a generator changed without the tables fails here. The tables
// live in the families' internal headers, read here directly.
#include "model/crmath/atan_kernel.h"
#include "model/crmath/exp_kernel.h"
#include "model/crmath/log_kernel.h"
#include "model/crmath/trig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <span>

#include "tests/crmath/crmath_table_values.h"

namespace {

std::vector<double> flat(std::span<const double> values) { return {values.begin(), values.end()}; }
// Reads an array of structs as doubles in memory order, so the members of each entry must be
// declared in the order the generator appends them: an ATAN_CELLS entry is the midpoint, hi and lo
// of its arctangent, then nine coefficients, 12 doubles in all.
template <typename Entry>
std::vector<double> flat_entries(std::span<const Entry> entries) {
    // With a remainder, the division below would round down and leave the last bytes out of the
    // comparison.
    static_assert(sizeof(Entry) % sizeof(double) == 0);
    std::vector<double> values(entries.size() * sizeof(Entry) / sizeof(double));
    std::memcpy(values.data(), entries.data(), values.size() * sizeof(double));
    return values;
}

// The keys must equal the generator's Table names exactly, as the test pairs the two sides by name
// alone; a key with ".." gathers several separate constants, in order, into one list.
std::map<std::string, std::vector<double>> committed() {
    const double pio2[] = {PIO2_1, PIO2_2, PIO2_3, PIO2_4};
    const double ln2_32[] = {LN2_32_1, LN2_32_2, LN2_32_3};
    const double pio64[] = {PIO64_1, PIO64_2, PIO64_3};
    return {
        {"TWO_OVER_PI", {TWO_OVER_PI}},
        {"PIO2_1..PIO2_4", flat(pio2)},
        {"PIO2", {PIO2.hi, PIO2.lo}},
        {"PI", {PI.hi, PI.lo}},
        {"LN2_32_1..LN2_32_3", flat(ln2_32)},
        {"INV_LN2_32", {INV_LN2_32}},
        {"LN2", {LN2.hi, LN2.lo}},
        {"EXP2_TABLE", flat_entries(std::span<const DD>(EXP2_TABLE))},
        {"ATAN_TABLE", flat_entries(std::span<const DD>(ATAN_TABLE))},
        {"ATAN_CELLS", flat_entries(std::span<const AtanCell>(ATAN_CELLS))},
        {"LOG_TABLE", flat_entries(std::span<const LogEntry>(LOG_TABLE))},
        {"SIXTY_FOUR_OVER_PI", {SIXTY_FOUR_OVER_PI}},
        {"PIO64_1..PIO64_3", flat(pio64)},
        {"SINCOS_TABLE", flat_entries(std::span<const SinCosEntry>(SINCOS_TABLE))},
    };
}

// Comparing bits tells -0 from +0, which == on doubles would not: LOG_TABLE entry 0 must hold +0.
uint64_t bits_of(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

TEST(CrMathTables, EqualTheirGeneratorsOutput) {
    ionoplan::crmath_tables::Generator generator;
    const auto words = generator.two_over_pi_bits();
    // Nine words are expected, the leading zero word and eight of fraction bits; a different size
    // stops the test before the loop can index past the array.
    ASSERT_EQ(words.size(), std::size(TWO_OVER_PI_BITS));
    for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(words[i], TWO_OVER_PI_BITS[i]) << "TWO_OVER_PI_BITS[" << i << "]";

    auto tables = committed();
    for (const auto& table : generator.tables()) {
        const auto found = tables.find(table.name);
        ASSERT_NE(found, tables.end()) << table.name << " is generated but not compared";
        const std::vector<double>& have = found->second;
        ASSERT_EQ(have.size(), table.values.size()) << table.name;
        for (std::size_t i = 0; i < have.size(); ++i) {
            EXPECT_EQ(bits_of(have[i]), bits_of(table.values[i]))
                << table.name << " value " << i << ": committed " << std::hexfloat << have[i] << ", generated "
                << table.values[i];
        }
        // Erasing marks the table as matched and ends the life of `have`; a name generated twice
        // would fail the lookup above.
        tables.erase(found);
    }
    for (const auto& [name, values] : tables) ADD_FAILURE() << name << " is compared but not generated";
}

}  // namespace
