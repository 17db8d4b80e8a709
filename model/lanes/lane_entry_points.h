// The entry points of each lane path's translation unit: declared once
// here for the kernel that defines them in its own namespace
// (place_lanes_kernel.h) and for the dispatch that calls them
// (place_lanes.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/lanes/place_lanes.h"

// Declares, inside the namespace given as `ns`, the complete set of functions a lane path
// supplies. Expanding one list for every path keeps the signatures identical, while the separate
// namespaces let the same kernel source be compiled several times without its function names
// clashing at link time. Expand it at global scope, after the map, sums and angle types are known:
// inside another namespace it would declare different functions, and the calls would not link to
// the kernel's definitions. The dispatch takes the address of each function for its table, so a
// changed signature must change here, in the kernel and in that table's pointer types together.
#define LANE_PATH_ENTRY_POINTS(ns)                                                                              \
    namespace ns {                                                                                              \
    uint32_t compute_places(const PreparedMap& map, const float* lat_rad, const float* long_rad, PlaceSumsLanes& sums); \
    uint32_t compute_places_of_record(const float (*rows)[MAX_FOURIER_TERMS],                                 \
                                      const int32_t (&order_limit)[ORDER_LIMIT_ENTRIES], int32_t top_order,    \
                                      const float* lat_rad, const float* long_rad, PlaceSumsLanes& sums);      \
    uint32_t compute_places_pair(const PreparedMap& first, const PreparedMap& second, const float* lat_rad,    \
                                 const float* long_rad, PlaceSumsLanes& first_sums, PlaceSumsLanes& second_sums, \
                                 float* intensity);                                                            \
    void evaluate_series(const PlaceSumsLanes& sums, const SeriesAngles& angles, float* values);                \
    void evaluate_series_at(const PlaceSumsLanes& sums, const float* ut, float* values);                      \
    void evaluate_series_row(const PlaceSumsLanes* sums, std::size_t count, const SeriesAngles& angles,       \
                             float* values);                                                                  \
    uint32_t sincosf(const float* x, float* s, float* c);                                                           \
    uint32_t atanf(const float* x, float* y);                                                                       \
    void point_sums(const float (*rows)[SUM_LANES], int32_t function_count, const float* geo_function, float* lanes); \
    void point_place(const PreparedMap& map, float s, float cos_lat, float sin_long, float cos_long, float* lanes);    \
    uint32_t sincosf_multiples(float t, int32_t count, float* s, float* c);                                          \
    }
