// The characteristic table and the solar-index rules: every rule that
// belongs to one characteristic number or to the solar index, written once
// and read by the model, the report programs, their input check, the CSV
// rows and the public library alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How one value of a characteristic is printed (six columns).
enum class PrintForm { F6_1, F6_2, I6_NEAREST };

// How a characteristic is computed.
enum class CharacteristicMethod {
    Map,   // a numerical map of the monthly coefficient file
    Foe,   // foE by the Muggleton method from the solar geometry
    Fof1,  // foF1 from the solar geometry
};

// One row of the characteristic table.
struct CharacteristicEntry {
    int32_t number;
    const char* label;          // exactly 14 characters, blanks kept
    const char* name;           // plain name
    const char* unit;           // "MHz", "km" or ""
    const char* description;    // what the input check says the number asks for
    CharacteristicMethod method;
    const char* method_words;   // where the values come from, in the report headings
    const char* statistic;      // the statistic of its median page ("median", or which decile)
    int32_t record;             // map record 1..9, 0 when not a map
    int32_t max_order;          // highest longitude order of the geographic functions
    float level_low;            // R12 of activity level 1
    float level_high;           // R12 of activity level 2
    bool sunspot_limited;       // sunspot number limited to FOF2_SUNSPOT_LIMIT
    bool rounded_to_twentieth;  // rounded to the nearest 0.05 after the series (M(3000)F2)
    bool with_deciles;          // the foF2 deciles come with the median (2)
    int32_t evaluated_as;       // the number computed and labelled (2 is computed as 1)
    PrintForm print_form;
    const char* key;            // the name the library and the command lines take ("fof2")
};

// The sunspot number above which the foF2 maps are not extrapolated.
inline constexpr float FOF2_SUNSPOT_LIMIT = 150.0f;

// The words of the headings: the coefficient maps, and the two closed forms.
inline constexpr const char* MAP_METHOD_WORDS = "USING NARVE COEFFICIENTS";
inline constexpr const char* FOE_METHOD_WORDS = "BY THE METHOD OF MUGGLETON";
inline constexpr const char* FOF1_METHOD_WORDS = "NARVE REC. 434";

// The statistics of the CSV rows; the decile pages of foF2 are the lower and
// the upper decile.
inline constexpr const char* MEDIAN_STATISTIC = "median";
inline constexpr const char* LOWER_DECILE_STATISTIC = "lower decile";
inline constexpr const char* UPPER_DECILE_STATISTIC = "upper decile";

inline constexpr int CHARACTERISTIC_COUNT = 11;
inline constexpr CharacteristicEntry CHARACTERISTIC_TABLE[CHARACTERISTIC_COUNT] = {
    {1, "foF2 (MHz)    ", "median foF2", "MHz", "median foF2, MHz", CharacteristicMethod::Map, MAP_METHOD_WORDS,
     MEDIAN_STATISTIC, 4, 8, 0.0f, 100.0f, true, false, false, 1, PrintForm::F6_1, "fof2"},
    {2, "foF2 (MHz)    ", "median foF2 with its deciles", "MHz",
     "foF2 median with lower and upper decile, MHz (three pages)", CharacteristicMethod::Map, MAP_METHOD_WORDS,
     MEDIAN_STATISTIC, 4, 8, 0.0f, 100.0f, true, false, true, 1, PrintForm::F6_1, "fof2_deciles"},
    {3, "M(3000)F2     ", "M(3000)F2", "", "M(3000)F2", CharacteristicMethod::Map, MAP_METHOD_WORDS,
     MEDIAN_STATISTIC, 5, 6, 0.0f, 100.0f, false, true, false, 3, PrintForm::F6_2, "m3000f2"},
    {4, "              ", "the map of record 7", "", "the map of record 7", CharacteristicMethod::Map,
     MAP_METHOD_WORDS, MEDIAN_STATISTIC, 7, 4, 10.0f, 150.0f, false, false, false, 4, PrintForm::I6_NEAREST,
     "record7"},
    {5, "H'F(2) Km     ", "h'F2", "km", "h'F2, km", CharacteristicMethod::Map, MAP_METHOD_WORDS, MEDIAN_STATISTIC,
     8, 4, 10.0f, 150.0f, false, false, false, 5, PrintForm::I6_NEAREST, "hpf2"},
    {6, " H'F,F2 Km    ", "h'F,F2", "km", "h'F,F2, km", CharacteristicMethod::Map, MAP_METHOD_WORDS,
     MEDIAN_STATISTIC, 9, 4, 10.0f, 150.0f, false, false, false, 6, PrintForm::I6_NEAREST, "hpf_f2"},
    {7, "foES MED (MHz)", "median foEs", "MHz", "median foEs, MHz", CharacteristicMethod::Map, MAP_METHOD_WORDS,
     MEDIAN_STATISTIC, 2, 4, 10.0f, 150.0f, false, false, false, 7, PrintForm::F6_1, "foes"},
    {9, "LD foES (MHz) ", "lower decile of foEs", "MHz", "lower decile of foEs, MHz", CharacteristicMethod::Map,
     MAP_METHOD_WORDS, LOWER_DECILE_STATISTIC, 3, 4, 10.0f, 150.0f, false, false, false, 9, PrintForm::F6_1,
     "foes_lower"},
    {11, "UD foES (MHz) ", "upper decile of foEs", "MHz", "upper decile of foEs, MHz", CharacteristicMethod::Map,
     MAP_METHOD_WORDS, UPPER_DECILE_STATISTIC, 1, 4, 10.0f, 150.0f, false, false, false, 11, PrintForm::F6_1,
     "foes_upper"},
    {15, "foE (MHz)     ", "foE", "MHz", "foE (Muggleton), MHz", CharacteristicMethod::Foe, FOE_METHOD_WORDS,
     MEDIAN_STATISTIC, 0, 0, 0.0f, 0.0f, false, false, false, 15, PrintForm::F6_1, "foe"},
    {17, "foF1 (MHz)    ", "foF1", "MHz", "foF1, MHz", CharacteristicMethod::Fof1, FOF1_METHOD_WORDS,
     MEDIAN_STATISTIC, 0, 0, 0.0f, 0.0f, false, false, false, 17, PrintForm::F6_1, "fof1"},
};

// The table entry of a characteristic number, or nullptr when the number is
// not available (0, negative, 8, 10, 12, 13, 14, 16, 18 and above).
const CharacteristicEntry* find_characteristic(int32_t number);

// The entry a characteristic is computed and labelled as (2 is computed as 1).
const CharacteristicEntry& working_characteristic(const CharacteristicEntry& requested);

// True for the numerical-map characteristics (those with a map record).
inline bool is_map_characteristic(const CharacteristicEntry& entry) {
    return entry.method == CharacteristicMethod::Map;
}

// The sunspot number a characteristic is computed with: min(R12, 150) for
// foF2 (1 and 2), R12 unchanged for every other one.
float effective_sunspot_number(const CharacteristicEntry& entry, float r12);

// The value of a characteristic after the series: M(3000)F2 rounded to the
// nearest 0.05, every other value as it is.
float value_after_series(const CharacteristicEntry& entry, float value);

// page_statistic
// Given: the requested characteristic and a page of its report (0 the median
// page, 1 the lower-decile and 2 the upper-decile page of foF2 with deciles).
// Returns: the statistic of the values on that page.
const char* page_statistic(const CharacteristicEntry& requested, int page);

// The numbers of the table in increasing order, separated by `separator`,
// the last two by `last_separator` ("1 2 ... 15 17", "1, 2, ... 15 and 17").
std::string characteristic_numbers(std::string_view separator, std::string_view last_separator);

// Which of the two solar indices was given (the other is derived from it).
// The one index kind of the suite's own code; input records keep the codes
// of their formats and map them to this where they are read.
enum class SolarIndexKind { R12, Flux };

// "R12" or "FLUX", as the CSV rows and the messages name the index.
const char* solar_index_name(SolarIndexKind kind);

// Why a FLUX below the lowest one that has an R12 (flux_has_r12 of
// model/solar.h) has none, as every message that refuses one says it, after
// "FLUX x gives no R12 ".
inline constexpr const char* FLUX_WITHOUT_R12_REASON =
    "(1123 FLUX + 95524 must not be negative: FLUX -85.06 or more)";
