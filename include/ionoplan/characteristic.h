// The characteristics the model gives, with every rule that belongs to one
// characteristic: how it is computed (numerical map or closed form), its map
// record and activity levels, the sunspot limit, the rounding after the
// series, the deciles and the print form of the report programs.
//
// Characteristic numbers (the numbers of the report programs' input files):
//    1  median foF2, MHz                 7  median foEs, MHz
//    2  median foF2 with its deciles     9  lower decile of foEs, MHz
//    3  M(3000)F2 (to 0.05)             11  upper decile of foEs, MHz
//    4  the map of record 7             15  foE by the Muggleton method, MHz
//    5  h'F2, km                        17  foF1, MHz
//    6  h'F,F2, km
// Every other number is not given.
//
// The library's calls take a characteristic as a CharacteristicId, by name
// (CharacteristicId::fof2), so that a characteristic and a month can never
// change places unnoticed; a table number read from a file or a command line
// is turned into one explicitly: characteristic_id(2) checks it at once,
// CharacteristicId{2} leaves the check to the call that takes it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ionoplan {

// A characteristic by name; its value is the table's number. The names are
// also those of parse_characteristic and characteristic_name.
enum class CharacteristicId : int {
    fof2 = 1,           // median foF2, MHz
    fof2_deciles = 2,   // median foF2 with its lower and upper deciles, MHz
    m3000f2 = 3,        // M(3000)F2, rounded to 0.05
    record7 = 4,        // the map of record 7
    hpf2 = 5,           // h'F2, km
    hpf_f2 = 6,         // h'F,F2, km
    foes = 7,           // median foEs, MHz
    foes_lower = 9,     // lower decile of foEs, MHz
    foes_upper = 11,    // upper decile of foEs, MHz
    foe = 15,           // foE by the Muggleton method, MHz
    fof1 = 17,          // foF1, MHz
};

// The table number of a characteristic.
constexpr int number(CharacteristicId id) noexcept { return static_cast<int>(id); }

// How a value is computed.
enum class Method {
    Map,   // a numerical map of the monthly coefficient file
    Foe,   // foE in closed form from the solar zenith angle
    Fof1,  // foF1 in closed form from the solar zenith angle
};

// How the report programs print one value (6 columns).
enum class PrintForm {
    F6_1,        // real, one decimal
    F6_2,        // real, two decimals
    I6_NEAREST,  // nearest integer, halves away from zero
};

struct Characteristic {
    int number;                  // characteristic number
    std::string_view label;      // heading label of the reports, 14 characters, blanks kept
    std::string_view name;       // plain name, e.g. "median foF2"
    std::string_view unit;       // "MHz", "km" or "" (M(3000)F2 and the map of record 7)
    Method method;
    int map_record;              // coefficient record 1..9 of a map, 0 otherwise
    int max_order;               // highest longitude order of the geographic functions (maps)
    float level_low_r12;         // R12 of the map's lower activity level (maps)
    float level_high_r12;        // R12 of the map's higher activity level (maps)
    bool sunspot_limited;        // the map is evaluated at min(R12, 150)
    bool rounded_to_twentieth;   // the value is rounded to the nearest 0.05 after the series
    bool with_deciles;           // the lower and upper deciles of foF2 come with the median
    PrintForm print_form;
    CharacteristicId id;         // number as a CharacteristicId
    std::string_view key;        // its name as parse_characteristic takes it, e.g. "fof2"
};

// The sunspot number above which the foF2 maps are not extrapolated.
inline constexpr float FOF2_SUNSPOT_LIMIT = 150.0f;

// Every characteristic given, in increasing number.
std::span<const Characteristic> characteristics() noexcept;

// The numbers of every characteristic given, in increasing order, separated
// by blanks ("1 2 3 ... 15 17"), as the messages list them.
std::string characteristic_numbers();

// The characteristic of a number, or nullptr when the number is not given.
const Characteristic* find_characteristic(int number) noexcept;

// The characteristic of a number; throws Error when the number is not given.
const Characteristic& characteristic(int number);
const Characteristic& characteristic(CharacteristicId id);

// The CharacteristicId of a table number; throws Error (ErrorKind::Argument)
// when the number is not given.
CharacteristicId characteristic_id(int number);

// parse_characteristic
// Given: a name of the table ("fof2", "m3000f2", "foe", ...; upper or lower
// case alike, "foF2" too) or a table number written in decimal ("2").
// Returns: its CharacteristicId, or nothing when the text is neither.
std::optional<CharacteristicId> parse_characteristic(std::string_view text) noexcept;

// The same; throws Error (ErrorKind::Argument), listing every name with its
// number, when the text is neither a name nor a number of the table.
CharacteristicId characteristic_id(std::string_view text);

// The name of a characteristic ("fof2"); empty for a value that is not in
// the table.
std::string_view characteristic_name(CharacteristicId id) noexcept;

// The sunspot number a characteristic's map is evaluated at:
// min(r12, 150) for foF2 (1 and 2), r12 unchanged for every other one.
float effective_sunspot_number(const Characteristic& characteristic, float r12) noexcept;

}  // namespace ionoplan
