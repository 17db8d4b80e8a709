/*
 * Finds characteristics by number in a table and applies the adjustments an entry's flags ask for.
 * A requested entry leads through evaluated_as to the working entry. The other functions supply
 * text for output.
 */
#include "model/characteristic_table.h"

#include <cstdint>
#include <string>

#include "model/maps.h"
#include "model/numeric.h"

const CharacteristicEntry* find_characteristic(int32_t number) {
    for (const CharacteristicEntry& entry : CHARACTERISTIC_TABLE) {
        if (entry.number == number) return &entry;
    }
    return nullptr;
}

const CharacteristicEntry& working_characteristic(const CharacteristicEntry& requested) {
    // evaluated_as must be a number present in the table, because the lookup result is
    // dereferenced directly.
    return *find_characteristic(requested.evaluated_as);
}

float effective_sunspot_number(const CharacteristicEntry& entry, float r12) {
    return entry.sunspot_limited ? min_real(r12, FOF2_SUNSPOT_LIMIT) : r12;
}

float value_after_series(const CharacteristicEntry& entry, float value) {
    return entry.rounded_to_twentieth ? round_to_twentieth(value) : value;
}

const char* page_statistic(const CharacteristicEntry& requested, int page) {
    if (page == 1) return LOWER_DECILE_STATISTIC;
    if (page == 2) return UPPER_DECILE_STATISTIC;
    return requested.statistic;
}

std::string characteristic_numbers(std::string_view separator, std::string_view last_separator) {
    std::string text;
    for (int k = 0; k < CHARACTERISTIC_COUNT; ++k) {
        // Numbers 1, 2, 3 with separators ", " and " or " would give "1, 2 or 3"; a single entry
        // gets no separator.
        if (k > 0) text += k + 1 == CHARACTERISTIC_COUNT ? last_separator : separator;
        text += std::to_string(CHARACTERISTIC_TABLE[k].number);
    }
    return text;
}

const char* solar_index_name(SolarIndexKind kind) { return kind == SolarIndexKind::Flux ? "FLUX" : "R12"; }
