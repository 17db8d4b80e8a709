// Characteristics by name: every name of the table both ways, the numbers as
// text, what is neither, and the calls that no longer take a bare number
// where a month could stand. Linked against the library alone (ionoplan and
// the model core it brings), as another project links it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "ionoplan/ionoplan.h"

namespace {

using ionoplan::CharacteristicId;

struct Named {
    CharacteristicId id;
    int number;
    std::string_view name;
    std::string_view mixed_case;  // as a user may type it
};

constexpr Named NAMES[] = {
    {CharacteristicId::fof2, 1, "fof2", "foF2"},
    {CharacteristicId::fof2_deciles, 2, "fof2_deciles", "foF2_Deciles"},
    {CharacteristicId::m3000f2, 3, "m3000f2", "M3000F2"},
    {CharacteristicId::record7, 4, "record7", "Record7"},
    {CharacteristicId::hpf2, 5, "hpf2", "hpF2"},
    {CharacteristicId::hpf_f2, 6, "hpf_f2", "HPF_F2"},
    {CharacteristicId::foes, 7, "foes", "foEs"},
    {CharacteristicId::foes_lower, 9, "foes_lower", "foEs_lower"},
    {CharacteristicId::foes_upper, 11, "foes_upper", "foEs_UPPER"},
    {CharacteristicId::foe, 15, "foe", "foE"},
    {CharacteristicId::fof1, 17, "fof1", "foF1"},
};

TEST(CharacteristicNames, EveryNameBothWaysAndItsNumber) {
    for (const Named& n : NAMES) {
        SCOPED_TRACE(std::string(n.name));
        EXPECT_EQ(ionoplan::number(n.id), n.number);
        EXPECT_EQ(ionoplan::characteristic_name(n.id), n.name);
        EXPECT_EQ(ionoplan::parse_characteristic(n.name), n.id);
        EXPECT_EQ(ionoplan::parse_characteristic(n.mixed_case), n.id);
        EXPECT_EQ(ionoplan::parse_characteristic(std::to_string(n.number)), n.id);
        EXPECT_EQ(ionoplan::characteristic_id(n.number), n.id);
        EXPECT_EQ(ionoplan::characteristic_id(n.name), n.id);
        const ionoplan::Characteristic& row = ionoplan::characteristic(n.id);
        EXPECT_EQ(row.number, n.number);
        EXPECT_EQ(row.id, n.id);
        EXPECT_EQ(row.key, n.name);
    }
    // Every row of the table has its name here: a row added without one
    // shows.
    EXPECT_EQ(ionoplan::characteristics().size(), std::size(NAMES));
}

TEST(CharacteristicNames, TextThatIsNeitherNameNorNumber) {
    for (std::string_view text : {"", "8", "0", "16", "-1", "+1", "1000", "1.0", " fof2", "fof2 ", "fof3", "fo",
                                  "fof2_decile", "muf", "fof2\n"}) {
        EXPECT_EQ(ionoplan::parse_characteristic(text), std::nullopt) << "'" << text << "'";
    }
    try {
        (void)ionoplan::characteristic_id(std::string_view("fo\x01" "f2"));
        ADD_FAILURE() << "no error for an unknown name";
    } catch (const ionoplan::Error& error) {
        EXPECT_EQ(error.kind(), ionoplan::ErrorKind::Argument);
        EXPECT_EQ(std::string(error.condition()),
                  "'fo\\x01f2' is neither the name nor the number of a characteristic (fof2 1, fof2_deciles 2, "
                  "m3000f2 3, record7 4, hpf2 5, hpf_f2 6, foes 7, foes_lower 9, foes_upper 11, foe 15, fof1 17)");
    }
    EXPECT_THROW((void)ionoplan::characteristic_id(8), ionoplan::Error);
    EXPECT_EQ(ionoplan::characteristic_name(CharacteristicId{8}), "");
    EXPECT_EQ(ionoplan::find_characteristic(number(CharacteristicId{8})), nullptr);
}

// The calls that take a characteristic beside a month take a
// CharacteristicId: characteristic and month swapped, or two bare numbers,
// do not compile.
template <typename Characteristic, typename Month>
concept EvaluatesWith = requires(const ionoplan::CoefficientSet& set, Characteristic c, Month m,
                                 const ionoplan::SolarIndex& i, const ionoplan::GridAxes& axes,
                                 const ionoplan::GridOutput& out) {
    set.evaluate(c, m, 12.0f, 0.0f, 0.0f, i);
    set.map(c, m, i);
    set.evaluate_grid(c, m, i, axes, out);
};
static_assert(EvaluatesWith<CharacteristicId, int>);
static_assert(!EvaluatesWith<int, int>);
static_assert(!EvaluatesWith<int, CharacteristicId>);

}  // namespace
