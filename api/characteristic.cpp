// The public characteristic table: a view of the model's table, which holds
// every rule once.
#include "ionoplan/characteristic.h"

#include <array>
#include <string>

#include "ionoplan/error.h"
#include "model/characteristic_table.h"

namespace ionoplan {

// The public constant is the table's own.
static_assert(FOF2_SUNSPOT_LIMIT == ::FOF2_SUNSPOT_LIMIT, "one sunspot limit of foF2");

namespace {

// Maps case by case, so the two enums need not share numeric values. A value outside the three
// cases comes out as Map, so a new enumerator needs its own case here.
Method method_of(CharacteristicMethod method) {
    switch (method) {
        case CharacteristicMethod::Map: return Method::Map;
        case CharacteristicMethod::Foe: return Method::Foe;
        case CharacteristicMethod::Fof1: return Method::Fof1;
    }
    return Method::Map;
}

PrintForm form_of(::PrintForm form) {
    switch (form) {
        case ::PrintForm::F6_1: return PrintForm::F6_1;
        case ::PrintForm::F6_2: return PrintForm::F6_2;
        case ::PrintForm::I6_NEAREST: return PrintForm::I6_NEAREST;
    }
    // Reached only by a value that none of the cases names, which is then given as F6_1.
    return PrintForm::F6_1;
}

std::array<Characteristic, CHARACTERISTIC_COUNT> make_table() {
    std::array<Characteristic, CHARACTERISTIC_COUNT> table{};
    for (int k = 0; k < CHARACTERISTIC_COUNT; ++k) {
        const CharacteristicEntry& e = CHARACTERISTIC_TABLE[k];
        // The initialisers are positional and must keep the order of Characteristic's members. The
        // id is cast from the entry's number, so the enumerators of CharacteristicId have to equal
        // the table numbers.
        table[static_cast<std::size_t>(k)] =
            Characteristic{e.number,          e.label,         e.name,       e.unit,
                           method_of(e.method), e.record,      e.max_order,  e.level_low,
                           e.level_high,      e.sunspot_limited, e.rounded_to_twentieth, e.with_deciles,
                           form_of(e.print_form), static_cast<CharacteristicId>(e.number), e.key};
    }
    return table;
}

// The lookups below hand out pointers, references and a span into this array; it is const and
// static, so they stay valid and unchanged while the program runs.
const std::array<Characteristic, CHARACTERISTIC_COUNT> TABLE = make_table();

}  // namespace

std::span<const Characteristic> characteristics() noexcept { return TABLE; }

std::string characteristic_numbers() { return ::characteristic_numbers(" ", " "); }

// A linear scan that reports an unknown number as nullptr, which lets the noexcept callers use it;
// characteristic(int) turns the same result into an Error.
const Characteristic* find_characteristic(int number) noexcept {
    for (const Characteristic& entry : TABLE) {
        if (entry.number == number) return &entry;
    }
    return nullptr;
}

const Characteristic& characteristic(int number) {
    const Characteristic* entry = find_characteristic(number);
    if (entry == nullptr) {
        throw Error(ErrorKind::Argument, "looking up a characteristic", "",
                    "characteristic " + std::to_string(number) + " is not given (" + characteristic_numbers() + ")");
    }
    return *entry;
}

const Characteristic& characteristic(CharacteristicId id) { return characteristic(number(id)); }

CharacteristicId characteristic_id(int number) { return characteristic(number).id; }

// Tries the keys first, then a table number. Only the input is folded to lower case (ASCII
// letters, whatever the locale), so a key in the table must itself be lower case to match.
std::optional<CharacteristicId> parse_characteristic(std::string_view text) noexcept {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const Characteristic& entry : TABLE) {
        // Equal lengths are required before the loop below, which indexes both strings with the
        // same k.
        if (entry.key.size() != text.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < text.size() && same; ++k) same = lower(text[k]) == entry.key[k];
        if (same) return entry.id;
    }
    // A table number: decimal digits alone, no sign, no blanks; at most
    // three digits hold every number of the table (and cannot overflow).
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // "012" goes 0, 1, 12, so leading zeros are accepted and give the same entry as "12".
        value = value * 10 + (c - '0');
    }
    const Characteristic* entry = find_characteristic(value);
    if (entry == nullptr) return std::nullopt;
    return entry->id;
}

// The throwing form of parse_characteristic; the list of keys with their numbers is put together
// only after the parse has failed.
CharacteristicId characteristic_id(std::string_view text) {
    if (const std::optional<CharacteristicId> id = parse_characteristic(text)) return *id;
    std::string given;
    for (const Characteristic& each : TABLE) {
        given += (given.empty() ? "" : ", ") + std::string(each.key) + " " + std::to_string(each.number);
    }
    std::string shown;
    for (char c : text) {
        if (c >= ' ' && c <= '~') {
            shown += c;
        } else {
            // Bytes outside printable ASCII are written as \x and two hex digits, high half first:
            // a newline, byte 0x0a, becomes \x0a, which keeps the message on one line.
            static constexpr char HEX[] = "0123456789abcdef";
            shown += "\\x";
            shown += HEX[(static_cast<unsigned char>(c) >> 4) & 0xf];
            shown += HEX[static_cast<unsigned char>(c) & 0xf];
        }
    }
    throw Error(ErrorKind::Argument, "looking up a characteristic", "",
                "'" + shown + "' is neither the name nor the number of a characteristic (" + given + ")");
}

// Being noexcept, it answers an id that is not in the table with an empty view rather than an
// Error.
std::string_view characteristic_name(CharacteristicId id) noexcept {
    const Characteristic* entry = find_characteristic(number(id));
    return entry == nullptr ? std::string_view() : entry->key;
}

// The number must be one the model's table holds, since the lookup's result is dereferenced
// directly; entries of TABLE copy theirs from it.
float effective_sunspot_number(const Characteristic& characteristic, float r12) noexcept {
    return ::effective_sunspot_number(*::find_characteristic(characteristic.number), r12);
}

}  // namespace ionoplan
