// The four shared records of the ionospheric model, its constants, the
// characteristic table and the small numeric helpers every model routine uses.
//
// The report programs write run_state (and solar_state.flux) before they call
// the model; the model fills month_coefficients when a map is loaded and
// writes solar_state.declination through compute_solar_geometry. Each record
// exists exactly once per program, for the whole run; nothing is allocated.
#pragma once

#include <cstdint>

// Run state set by the report programs and read by the model.
struct RunState {
    float ut;              // universal time, hours
    int32_t month;         // 1..12
    float sunspot_number;  // R12 in effect for the current characteristic
                           // (already limited to 150 for foF2)
};

// Solar index in effect and the declination of the last solar-geometry call.
struct SolarState {
    float flux;         // 10.7 cm solar radio flux in effect
    float declination;  // solar declination, radians
};

// Read-only single-precision constants. Angles are converted with exactly
// these two factors (DEG_TO_RAD, RAD_TO_DEG) everywhere in the model.
struct ModelConstants {
    float EARTH_RADIUS_KM = 6371.2f;
    float DEG_TO_RAD = 0.017453292f;
    float PI = 3.1415927f;
    float HALF_PI = 1.5707964f;
    float TWO_PI = 6.2831855f;
    float RAD_TO_DEG = 57.29578f;
};

// Capacity of the one loaded numerical map.
inline constexpr int MAX_FOURIER_TERMS = 13;     // N1
inline constexpr int MAX_GEO_FUNCTIONS = 76;     // N2 of a stored map
inline constexpr int MAX_HARMONICS = 10;
inline constexpr int GEO_FUNCTION_CAPACITY = 80;
inline constexpr int HEADER_ENTRIES = 20;
inline constexpr int ORDER_LIMIT_ENTRIES = 10;

// The one loaded numerical map with its evaluation scratch.
// Element (i, j, l) of the map (term i, geographic function j, activity level
// l, all counted from 1) is coefficients[l-1][j-1][i-1]: the first index varies
// fastest, the order in which a map record stores them.
struct MonthCoefficients {
    float coefficients[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS];
    int32_t header[HEADER_ENTRIES];
    int32_t order_limit[ORDER_LIMIT_ENTRIES];
    int32_t harmonic_count;
    float mean_sum;
    float cos_sum[MAX_HARMONICS];
    float sin_sum[MAX_HARMONICS];
    float geo_function[GEO_FUNCTION_CAPACITY];
    int32_t fourier_term_count;
    int32_t geo_function_count;
};

// The single instances, defined with the documented routines (target
// ionmodel, documented_routines.cpp): the model core (ionmodel_core) and the
// library never touch them.
extern RunState run_state;
extern SolarState solar_state;
extern MonthCoefficients month_coefficients;
inline constexpr ModelConstants model_constants{};

// How one value of a characteristic is printed.
enum class PrintForm { F6_1, F6_2, I6_NEAREST };

// How a characteristic is computed.
enum class CharacteristicMethod {
    Map,   // a numerical map of the monthly coefficient file
    Foe,   // foE by the Muggleton method from the solar geometry
    Fof1,  // foF1 from the solar geometry
};

// One row of the characteristic table: every rule that belongs to one
// characteristic number, read by the model, the report programs and the
// library alike.
struct CharacteristicEntry {
    int32_t number;
    const char* label;          // exactly 14 characters, blanks kept
    const char* name;           // plain name
    const char* unit;           // "MHz", "km" or ""
    CharacteristicMethod method;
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

inline constexpr float FOF2_SUNSPOT_LIMIT = 150.0f;

inline constexpr int CHARACTERISTIC_COUNT = 11;
inline constexpr CharacteristicEntry CHARACTERISTIC_TABLE[CHARACTERISTIC_COUNT] = {
    {1, "foF2 (MHz)    ", "median foF2", "MHz", CharacteristicMethod::Map, 4, 8, 0.0f, 100.0f, true, false, false, 1,
     PrintForm::F6_1, "fof2"},
    {2, "foF2 (MHz)    ", "median foF2 with its deciles", "MHz", CharacteristicMethod::Map, 4, 8, 0.0f, 100.0f, true,
     false, true, 1, PrintForm::F6_1, "fof2_deciles"},
    {3, "M(3000)F2     ", "M(3000)F2", "", CharacteristicMethod::Map, 5, 6, 0.0f, 100.0f, false, true, false, 3,
     PrintForm::F6_2, "m3000f2"},
    {4, "              ", "the map of record 7", "", CharacteristicMethod::Map, 7, 4, 10.0f, 150.0f, false, false,
     false, 4, PrintForm::I6_NEAREST, "record7"},
    {5, "H'F(2) Km     ", "h'F2", "km", CharacteristicMethod::Map, 8, 4, 10.0f, 150.0f, false, false, false, 5,
     PrintForm::I6_NEAREST, "hpf2"},
    {6, " H'F,F2 Km    ", "h'F,F2", "km", CharacteristicMethod::Map, 9, 4, 10.0f, 150.0f, false, false, false, 6,
     PrintForm::I6_NEAREST, "hpf_f2"},
    {7, "foES MED (MHz)", "median foEs", "MHz", CharacteristicMethod::Map, 2, 4, 10.0f, 150.0f, false, false, false, 7,
     PrintForm::F6_1, "foes"},
    {9, "LD foES (MHz) ", "lower decile of foEs", "MHz", CharacteristicMethod::Map, 3, 4, 10.0f, 150.0f, false, false,
     false, 9, PrintForm::F6_1, "foes_lower"},
    {11, "UD foES (MHz) ", "upper decile of foEs", "MHz", CharacteristicMethod::Map, 1, 4, 10.0f, 150.0f, false, false,
     false, 11, PrintForm::F6_1, "foes_upper"},
    {15, "foE (MHz)     ", "foE", "MHz", CharacteristicMethod::Foe, 0, 0, 0.0f, 0.0f, false, false, false, 15,
     PrintForm::F6_1, "foe"},
    {17, "foF1 (MHz)    ", "foF1", "MHz", CharacteristicMethod::Fof1, 0, 0, 0.0f, 0.0f, false, false, false, 17,
     PrintForm::F6_1, "fof1"},
};

// The table entry of a characteristic number, or nullptr when the number is
// not available (0, negative, 8, 10, 12, 13, 14, 16, 18 and above).
const CharacteristicEntry* find_characteristic(int32_t number);

// True for the numerical-map characteristics (those with a map record).
inline bool is_map_characteristic(const CharacteristicEntry& entry) {
    return entry.method == CharacteristicMethod::Map;
}

// The sunspot number a characteristic is computed with: min(R12, 150) for
// foF2 (1 and 2), R12 unchanged for every other one.
float effective_sunspot_number(const CharacteristicEntry& entry, float r12);

// The decile values of foF2: the median times the lower and the upper ratio
// (single precision).
void fof2_decile_values(float median, float upper_ratio, float lower_ratio, float& lower, float& upper);

// Numeric helpers.
// Real remainder a - b*trunc(a/b): keeps the sign of a.
float real_rem(float a, float b);
float min_real(float a, float b);
float max_real(float a, float b);
// Nearest integer, halves away from zero.
int32_t nearest_integer(float x);
// Nearest integer of a double, halves away from zero (for products that must
// not be rounded to single precision first).
int32_t nearest_integer_wide(double x);
// x raised to the real power y.
float real_power(float x, float y);
// |a| with the sign of b (b = 0 counts as positive).
float sign_transfer(float a, float b);
