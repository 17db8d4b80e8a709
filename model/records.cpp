/*
 * Defines the zero-initialised records that hold state for the whole run, a linear search of the
 * characteristic table, and stateless numeric helpers.
 */
#include "records.h"

#include <cmath>

RunState run_state{};
SolarState solar_state{};
MonthCoefficients month_coefficients{};

const CharacteristicEntry* find_characteristic(int32_t number) {
    for (const CharacteristicEntry& entry : CHARACTERISTIC_TABLE) {
        if (entry.number == number) return &entry;
    }
    return nullptr;
}

float real_rem(float a, float b) { return std::fmod(a, b); }

// A NaN in either argument makes the comparison false, so a is returned; max_real behaves the same
// way.
float min_real(float a, float b) { return b < a ? b : a; }

float max_real(float a, float b) { return b > a ? b : a; }

int32_t nearest_integer(float x) { return static_cast<int32_t>(std::lround(x)); }

int32_t nearest_integer_wide(double x) { return static_cast<int32_t>(std::lround(x)); }

float real_power(float x, float y) { return std::pow(x, y); }

float sign_transfer(float a, float b) {
    float magnitude = std::fabs(a);
    // A b of -0.0 passes this test and gives +|a|, unlike std::copysign; a NaN b gives -|a|.
    return b >= 0.0f ? magnitude : -magnitude;
}
