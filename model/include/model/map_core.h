// The numerical-map evaluation on state passed in: a prepared map, the
// geographic functions and harmonic sums of one place, the cosines and sines
// of one time. Nothing here touches a shared record, so any number of maps
// and places may be evaluated at once from any number of threads. The
// documented routines of maps.h are thin wrappers over these.
//
// Notation as in maps.cpp: B(1..10) the order limits, G(k) the geographic
// functions, U(i, j) the interpolated coefficients, T the time angle.
#pragma once

#include <cstdint>

#include "model/records.h"
#include "model/characteristic_table.h"

// Lanes of the harmonic sums: the mean and the sine and cosine sums of up to
// six harmonics (13 Fourier terms, the widest record), padded to 16 so that
// one function's terms are one vector.
inline constexpr int SUM_LANES = 16;
static_assert(SUM_LANES >= MAX_FOURIER_TERMS, "every Fourier term of a record has its lane");

// A map ready for evaluation: level 2 interpolated to the sunspot number,
// each function's terms padded with zeros to SUM_LANES.
struct alignas(64) PreparedMap {
    float terms[MAX_GEO_FUNCTIONS][SUM_LANES];  // terms[j-1][i-1] = U(i, j)
    int32_t order_limit[ORDER_LIMIT_ENTRIES];   // B(1..10)
    int32_t max_order;                          // M of the characteristic
    int32_t top_order;                          // order the functions are computed to
    int32_t fourier_term_count;                 // N1
    int32_t geo_function_count;                 // N2
};

// The harmonic sums of one place.
struct PlaceSums {
    float mean_sum;
    float cos_sum[MAX_HARMONICS];
    float sin_sum[MAX_HARMONICS];
    int32_t harmonic_count;
};

// cos(i T) and sin(i T), i = 1..NH, of one universal time.
struct SeriesAngles {
    float cos_angle[MAX_HARMONICS];
    float sin_angle[MAX_HARMONICS];
};

// One interpolated coefficient: ((R_high - R) c1 + (R - R_low) c2) / (R_high - R_low).
inline float interpolated_coefficient(float level1, float level2, float weight_low, float weight_high, float span) {
    return (weight_low * level1 + weight_high * level2) / span;
}

// B(1..9) = header entries 1..9 plus one, B(10) = header entry 10.
void fill_order_limits(const int32_t (&header)[HEADER_ENTRIES], int32_t (&order_limit)[ORDER_LIMIT_ENTRIES]);

// The highest longitude order the geographic functions are computed to: M,
// raised to the highest order for which the limits declare functions.
int32_t computed_order(const int32_t (&order_limit)[ORDER_LIMIT_ENTRIES], int32_t max_order);

// Prepares a loaded record (levels 1 and 2, N1 x N2) for the sunspot number
// R between the activity levels of `entry`. The header must have passed
// check_map_header.
void prepare_map(const float (&coefficients)[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS],
                 const int32_t (&header)[HEADER_ENTRIES], int32_t fourier_term_count, int32_t geo_function_count,
                 const CharacteristicEntry& entry, float sunspot_number, PreparedMap& map);

// G(1..B(top+1)) of a place (lat_rad, long_rad in radians) for the limits B
// and the order computed_order(B, max_order); the modified dip at 300 km
// from the field model.
void compute_place_functions(const int32_t (&order_limit)[ORDER_LIMIT_ENTRIES], float lat_rad, float long_rad,
                             int32_t max_order, float (&geo_function)[GEO_FUNCTION_CAPACITY]);

// The two parts of compute_place_functions: the modified dip of the place
// at 300 km (rad) from the field model, and the functions from it.
float place_modip(float lat_rad, float long_rad);
void compute_place_functions_of_modip(const int32_t (&order_limit)[ORDER_LIMIT_ENTRIES], float modip_rad,
                                      float lat_rad, float long_rad, int32_t max_order,
                                      float (&geo_function)[GEO_FUNCTION_CAPACITY]);

struct FieldAngles;
// compute_place_functions_of_modip, the sine and cosine of latitude and
// longitude taken from `field` (when not null) where its angle is the same.
void compute_place_functions_with(const int32_t (&order_limit)[ORDER_LIMIT_ENTRIES], float modip_rad,
                                  float lat_rad, float long_rad, const FieldAngles* field, int32_t max_order,
                                  float (&geo_function)[GEO_FUNCTION_CAPACITY]);

// The sums of a place from the rows of interpolated coefficients (`Stride`
// floats per function, the first N1 of them the terms) and its geographic
// functions: each sum starts at 0 and adds U(i, j) G(j) for j = 1..B(9) in
// increasing j, stored as float after every addition. The sums of all
// harmonics run side by side in vector lanes; each lane is one sum with its
// additions in the order above, so the floats are those of one sum after
// another.
template <int Stride>
void compute_place_sums(const float (*rows)[Stride], const int32_t (&order_limit)[ORDER_LIMIT_ENTRIES],
                        const float (&geo_function)[GEO_FUNCTION_CAPACITY], PlaceSums& sums);

// Both row layouts in use: the prepared map and the documented record
// (whose rows hold the 13 terms of the widest record, MAX_FOURIER_TERMS).
extern template void compute_place_sums<SUM_LANES>(const float (*)[SUM_LANES], const int32_t (&)[ORDER_LIMIT_ENTRIES],
                                                   const float (&)[GEO_FUNCTION_CAPACITY], PlaceSums&);
extern template void compute_place_sums<MAX_FOURIER_TERMS>(const float (*)[MAX_FOURIER_TERMS],
                                                           const int32_t (&)[ORDER_LIMIT_ENTRIES],
                                                           const float (&)[GEO_FUNCTION_CAPACITY], PlaceSums&);

// Geographic functions and sums of a place of a prepared map in one step.
void compute_place(const PreparedMap& map, float lat_rad, float long_rad, PlaceSums& sums);
// The same after the field step, for a place whose modified dip is given:
// the sums compute_place makes from that dip (its angles' sines and cosines
// by cr_sinf, cr_cosf and cr_sincosf).
void compute_place_of_modip(const PreparedMap& map, float modip_rad, float lat_rad, float long_rad, PlaceSums& sums);

// The time angle T = (15 ut - 180) degrees in radians, and cos(i T), sin(i T)
// for i = 1..harmonics, i T formed in single precision.
void compute_series_angles(float ut, int32_t harmonics, SeriesAngles& angles);

// mean + sum over i of (C_i cos iT + S_i sin iT), each partial sum stored as
// float, i increasing.
float evaluate_series(const PlaceSums& sums, const SeriesAngles& angles);
