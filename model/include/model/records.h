// The four shared records of the documented routines: the run state, the
// solar state, the one loaded map and the model's constants.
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
