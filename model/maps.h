// Numerical-map evaluation: preparation of a loaded map for a sunspot number,
// the geographic functions of a place, the spatial sums and the UT series.
#pragma once

#include <cstdint>

inline constexpr float FIELD_HEIGHT_KM = 300.0f;

// Loads the map of `characteristic` for `month`, interpolates it into level 2
// for `sunspot_number` (the effective value) and fills the order limits.
void prepare_month_map(const int32_t& characteristic, const int32_t& month, const float& sunspot_number);

// Fills month_coefficients.geo_function for the place (radians).
void compute_geographic_functions(const float& lat_rad, const float& long_rad, const int32_t& max_order);

// Fills mean_sum, cos_sum, sin_sum and harmonic_count.
void compute_harmonic_sums();

// The map value at universal time ut (hours) for the place of the last
// compute_harmonic_sums.
float evaluate_time_series(const float& ut);

// Place steps, series and the rule after the series (M(3000)F2 rounded to
// 0.05); the month is taken from run_state. For characteristic 2 the median.
float evaluate_map_characteristic(const int32_t& characteristic, const float& lat_rad, const float& long_rad,
                                  const float& ut, const float& sunspot_number);

// M(3000)F2 rounding: the nearest multiple of 0.05 (halves away from zero),
// formed from value*20 without rounding the product to single precision.
float round_to_twentieth(float value);
