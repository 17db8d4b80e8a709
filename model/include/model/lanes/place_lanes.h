// Many places at once: the geographic functions of PLACE_LANES places (the
// field model's modified dip, the sines and cosines of latitude and
// longitude multiples), their harmonic sums and their time series, each
// place in one vector lane. Every lane does the scalar code's float and
// double operations (compute_place, evaluate_series of map_core.h) in the
// same order, so each result is the scalar one bit for bit; a lane whose
// correctly rounded function needs the rare slow path (or a special
// argument) is handed to the scalar function.
//
// The instruction set is chosen at run time: on x86-64 AVX-512 where the
// processor has it (F, DQ and VL), else AVX2, else the baseline SSE2 build;
// elsewhere the portable build of the same vector code. The environment
// variable IONOPLAN_LANES (portable, sse2, avx2 or avx512) asks for one path
// at start (an unsupported one is ignored); set_lane_path is the same switch
// for tests and benchmarks. Every path gives the same floats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/map_core.h"

inline constexpr int PLACE_LANES = 8;

// The harmonic sums of PLACE_LANES places, place l in column l.
struct alignas(32) PlaceSumsLanes {
    float mean_sum[PLACE_LANES];
    float cos_sum[MAX_HARMONICS][PLACE_LANES];
    float sin_sum[MAX_HARMONICS][PLACE_LANES];
    int32_t harmonic_count;
};

enum class LanePath { portable, sse2, avx2, avx512 };

// The path in use, whether the machine (and this build) can run a path, and
// the switch to one (false, and no change, when it cannot run).
LanePath lane_path();
bool lane_path_supported(LanePath path);
bool set_lane_path(LanePath path);
const char* lane_path_name(LanePath path);

// compute_place for the places (lat_rad[l], long_rad[l]), l < PLACE_LANES,
// of a prepared map. Returns the lanes (bit l for place l) of which some
// correctly rounded function was left to the scalar function.
uint32_t compute_places(const PreparedMap& map, const float* lat_rad, const float* long_rad, PlaceSumsLanes& sums);

// The same on the rows of a loaded record (level 2, MAX_FOURIER_TERMS terms
// a function), as compute_place_functions with computed_order(order_limit,
// M) = top_order and compute_place_sums<MAX_FOURIER_TERMS> make them.
uint32_t compute_places_of_record(const float (*rows)[MAX_FOURIER_TERMS], const int32_t (&order_limit)[ORDER_LIMIT_ENTRIES],
                                  int32_t top_order, const float* lat_rad, const float* long_rad, PlaceSumsLanes& sums);

// compute_places of two prepared maps at the same places (foF2 and
// M(3000)F2 of a control point, say), the field made once for both, and
// compute_field_intensity(FIELD_HEIGHT_KM, ...) of that field: intensity[l],
// gauss. The intensity is the scalar one where the round trip of the place
// through degrees gives back its degrees (the field is taken at
// lat_rad * RAD_TO_DEG, as compute_place takes it).
uint32_t compute_places_pair(const PreparedMap& first, const PreparedMap& second, const float* lat_rad,
                             const float* long_rad, PlaceSumsLanes& first_sums, PlaceSumsLanes& second_sums,
                             float* intensity);

// evaluate_series of each place of `sums` at one time: values[l].
void evaluate_series_lanes(const PlaceSumsLanes& sums, const SeriesAngles& angles, float* values);

// The same with a time of each place: values[l] is evaluate_series of place
// l with the angles compute_series_angles(ut[l], its harmonics) gives.
void evaluate_series_lanes_at(const PlaceSumsLanes& sums, const float* ut, float* values);

// evaluate_series of `count` places at one time, the places of sums[0],
// sums[1], ... in turn (the last group may be partly used): values[k] for
// k < count.
void evaluate_series_row(const PlaceSumsLanes* sums, std::size_t count, const SeriesAngles& angles, float* values);

// Place l of `sums` in the scalar layout.
void place_sums_of_lane(const PlaceSumsLanes& sums, int lane, PlaceSums& place);

// The lane forms of cr_sincosf and cr_atanf on PLACE_LANES arguments (for
// the tests, which hold them to the scalar functions); each returns the
// lanes left to the scalar function.
uint32_t lane_sincosf(const float* x, float* s, float* c);
uint32_t lane_atanf(const float* x, float* y);

// The harmonic sums of one place (the SUM_LANES lanes of compute_place_sums
// for the rows of a prepared map): lanes[t] = sum over j < function_count
// of rows[j][t] geo_function[j], each lane's additions in increasing j and
// stored as float after each, the lanes side by side in vector registers.
void point_sums_lanes(const float (*rows)[SUM_LANES], int32_t function_count, const float* geo_function, float* lanes);

// The geographic functions of one place and its sums in one pass, the
// functions never stored: the lanes point_sums_lanes gives for the functions
// compute_place_functions_with makes from sin_modip (the sine of the
// modified dip), cos_lat, sin_long and cos_long. The map's header has passed
// check_map_header.
void point_place_lanes(const PreparedMap& map, float sin_modip, float cos_lat, float sin_long, float cos_long,
                       float* lanes);

// cr_sincosf of static_cast<float>(i) * t into s[i - 1], c[i - 1] for
// i = 1..count (the series of one time): the multiples side by side in the
// lanes on the AVX-512 path, cr_sincosf_multiples on the others (where it is
// the quicker). Returns the multiples (bit i - 1 for the first 32) whose
// lane was left to the scalar function.
uint32_t lane_sincosf_multiples(float t, int32_t count, float* s, float* c);
