// Numerical-map evaluation: preparation of a loaded map for a sunspot number,
// the geographic functions of a place, the spatial sums and the UT series.
//
// Calling order: prepare_month_map once per (characteristic, month, sunspot
// number); per place compute_geographic_functions then compute_harmonic_sums;
// then evaluate_time_series for any number of UT values at that place.
// Everything lives in month_coefficients; nothing is allocated. These are
// thin wrappers over the reentrant core of map_core.h, built in
// documented_routines.cpp (target ionmodel) with the other documented
// routines; round_to_twentieth is the core's.
#pragma once

#include <cstdint>

inline constexpr float FIELD_HEIGHT_KM = 300.0f;

// In: characteristic (a map characteristic of CHARACTERISTIC_TABLE), month
// (1..12), sunspot_number (the effective R, already limited to 150 for foF2).
// Out: month_coefficients loaded (load_month_coefficients), level 2
// interpolated to R (level 1 as read), order_limit filled.
// A header that does not fit its record (limits decreasing, below 0 or beyond
// the record's functions, an odd count of functions in an order from 1 up,
// more harmonics than the record's terms hold) ends the run naming the file
// and the record, so that no later step indexes outside the arrays.
void prepare_month_map(const int32_t& characteristic, const int32_t& month, const float& sunspot_number);

// In: lat_rad, long_rad (radians), max_order (M of the characteristic).
// Out: month_coefficients.geo_function for the place. Reads order_limit.
// Functions are computed up to order M, or up to the highest order for which
// the header declares functions when that is higher (the foEs-median maps
// carry an order-5 pair in a characteristic of order 4).
void compute_geographic_functions(const float& lat_rad, const float& long_rad, const int32_t& max_order);

// Out: mean_sum, cos_sum, sin_sum and harmonic_count. Reads the level-2
// coefficients, geo_function and order_limit.
void compute_harmonic_sums();

// The map value at universal time ut (hours) for the place of the last
// compute_harmonic_sums.
float evaluate_time_series(const float& ut);

// Preparation, place steps, series and the rule after the series (M(3000)F2
// rounded to 0.05); the month is taken from run_state. For characteristic 2
// the median. Every step is run at every call, so that the value depends on
// the arguments and the month alone.
float evaluate_map_characteristic(const int32_t& characteristic, const float& lat_rad, const float& long_rad,
                                  const float& ut, const float& sunspot_number);

// Place steps kept for later hours (korva's world maps): the geographic
// functions and harmonic sums of each place of a grid are made once per
// prepared map and used at every hour, so that an hour costs only the
// series. The kept places live in the shell beside month_coefficients.
inline constexpr int32_t KEPT_PLACE_CAPACITY = 13 * 37;

// keep_column_place_steps
// In: first_place and count (places first_place .. first_place + count - 1
// of 0 .. KEPT_PLACE_CAPACITY - 1), lat_rad[0 .. count - 1] and one
// long_rad (radians), max_order (M of the characteristic).
// Out: the kept sums of those places, as compute_geographic_functions then
// compute_harmonic_sums would make them from month_coefficients (which
// stays as it is), several places at once in vector lanes, each the scalar
// floats. Places beyond the capacity end the run.
void keep_column_place_steps(const int32_t& first_place, const int32_t& count, const float* lat_rad,
                             const float& long_rad, const int32_t& max_order);

// start_kept_series
// In: ut (hours). Out: the cosines and sines of that time for the harmonics
// of the prepared map (B(10)), used by evaluate_kept_place.
void start_kept_series(const float& ut);

// evaluate_kept_place
// Returns: the map value of a kept place at the time of the last
// start_kept_series (before the rule after the series).
float evaluate_kept_place(const int32_t& place);

// M(3000)F2 rounding: the nearest multiple of 0.05 (halves away from zero),
// formed from value*20 without rounding the product to single precision.
float round_to_twentieth(float value);
