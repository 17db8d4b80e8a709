// Numerical-map evaluation.
//
// Notation (single precision throughout unless stated):
//   phi, lambda   latitude and longitude of the place, rad (north, east positive)
//   S             sin(modip), modip the modified dip at 300 km (rad)
//   R             effective sunspot number (R12, limited to 150 for foF2 by
//                 the callers); R_low, R_high the R12 of activity levels 1, 2
//   B(1..9)       order limits: B(1) the last order-0 function, B(m+1) the last
//                 function of longitude order m, B(9) = NG functions summed
//   B(10) = NH    number of UT harmonics
//   G(k)          geographic functions: S^(k-1) for order 0; for order m the
//                 pairs S^p cos^m(phi) cos(m lambda), S^p cos^m(phi) sin(m lambda)
//   U(i, j)       level-2 coefficients after interpolation to R
//   T             time angle, rad: T = (15 ut - 180) deg, 0 at 12 UT
//   value         U1 + sum over i of (C_i cos iT + S_i sin iT), where
//                 U1 = sum_j U(1,j) G(j), C_i = sum_j U(2i+1,j) G(j),
//                 S_i = sum_j U(2i,j) G(j)
// The maps are the usual numerical-map representation of monthly median
// ionospheric characteristics: a Fourier series in universal time whose
// coefficients are expansions in functions of the modified dip, latitude and
// longitude, interpolated linearly between two levels of solar activity.
#include "model/maps.h"

#include <cmath>
#include <cstring>
#include <string>

#include "model/coefficient_file.h"
#include "model/crmath.h"
#include "model/geo_functions.h"
#include "model/geomagnetic.h"
#include "model/lanes/place_lanes.h"
#include "model/map_core.h"
#include "model/records.h"
#include "model/characteristic_table.h"
#include "model/numeric.h"

namespace {

constexpr int32_t HIGHEST_LONGITUDE_ORDER = 8;

// Four lanes of the sums of a record's rows: lane 0 the mean, lane 2i-1 the
// sine and lane 2i the cosine sum of harmonic i (the order of a function's
// Fourier terms), four vectors for the sixteen lanes. Four named vectors
// (not one of sixteen lanes) so that the compiler keeps every sum in a
// register.
typedef float Lanes4 __attribute__((vector_size(4 * sizeof(float))));
static_assert(SUM_LANES == 16, "the sums are four vectors of four lanes");

Lanes4 load_lanes(const float* terms) {
    Lanes4 lanes;
    std::memcpy(&lanes, terms, sizeof lanes);
    return lanes;
}

}  // namespace

// ---------------------------------------------------------------- the core

void fill_order_limits(const int32_t (&header)[HEADER_ENTRIES], int32_t (&order_limit)[ORDER_LIMIT_ENTRIES]) {
    for (int32_t i = 0; i < 9; ++i) order_limit[i] = header[i] + 1;
    order_limit[9] = header[9];
}

// Real foEs-median maps of February-December carry a pair of order 5
// (functions 60, 61) in a characteristic of order 4; left out, those two
// functions would keep the values of an earlier place or map.
int32_t computed_order(const int32_t (&limit)[ORDER_LIMIT_ENTRIES], int32_t max_order) {
    int32_t order = max_order < 0 ? 0 : (max_order > HIGHEST_LONGITUDE_ORDER ? HIGHEST_LONGITUDE_ORDER : max_order);
    for (int32_t m = HIGHEST_LONGITUDE_ORDER; m > order; --m) {
        if (limit[m] > limit[m - 1]) return m;
    }
    return order;
}

void prepare_map(const float (&coefficients)[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS],
                 const int32_t (&header)[HEADER_ENTRIES], int32_t fourier_term_count, int32_t geo_function_count,
                 const CharacteristicEntry& entry, float sunspot_number, PreparedMap& map) {
    const float r = sunspot_number;
    const float weight_low = entry.level_high - r;
    const float weight_high = r - entry.level_low;
    const float span = entry.level_high - entry.level_low;
    std::memset(map.terms, 0, sizeof map.terms);
    for (int32_t j = 0; j < geo_function_count; ++j) {
        for (int32_t i = 0; i < fourier_term_count; ++i) {
            map.terms[j][i] = interpolated_coefficient(coefficients[0][j][i], coefficients[1][j][i], weight_low,
                                                       weight_high, span);
        }
    }
    fill_order_limits(header, map.order_limit);
    map.max_order = entry.max_order;
    map.top_order = computed_order(map.order_limit, entry.max_order);
    map.fourier_term_count = fourier_term_count;
    map.geo_function_count = geo_function_count;
}

// The running power P and every product are stored as float.
void compute_place_functions(const int32_t (&limit)[ORDER_LIMIT_ENTRIES], float lat_rad, float long_rad,
                             int32_t max_order, float (&g)[GEO_FUNCTION_CAPACITY]) {
    const ModelConstants& k = model_constants;
    FieldAngles angles;
    const float modip_rad =
        compute_field_modip(FIELD_HEIGHT_KM, lat_rad * k.RAD_TO_DEG, long_rad * k.RAD_TO_DEG, angles);
    compute_place_functions_with(limit, modip_rad, lat_rad, long_rad, &angles, max_order, g);
}

float place_modip(float lat_rad, float long_rad) {
    const ModelConstants& k = model_constants;
    FieldAngles angles;
    return compute_field_modip(FIELD_HEIGHT_KM, lat_rad * k.RAD_TO_DEG, long_rad * k.RAD_TO_DEG, angles);
}

void compute_place_functions_of_modip(const int32_t (&limit)[ORDER_LIMIT_ENTRIES], float modip_rad, float lat_rad,
                                      float long_rad, int32_t max_order, float (&g)[GEO_FUNCTION_CAPACITY]) {
    compute_place_functions_with(limit, modip_rad, lat_rad, long_rad, nullptr, max_order, g);
}

// The same float, bit for bit (so that -0 and +0, whose sines differ in
// sign, are told apart).
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The field model's angles are the place's own whenever the round trip
// through degrees gave back the same float; their sines and cosines are then
// the ones wanted (the same function of the same argument).
namespace {

// The sine of the modified dip, the cosine of latitude and the sine and
// cosine of longitude of a place: the field's where its angle is the
// place's own, else cr_sinf, cr_cosf and cr_sincosf of the angle (three
// independent scalar calls: the sine of the modified dip starts the chain of
// the sums, and the scalar functions reach it sooner than one call of the
// lanes' sine and cosine on the three).
struct PlaceAngles {
    float sin_modip, cos_lat, sin_long, cos_long;
};

PlaceAngles place_angles(float modip_rad, float lat_rad, float long_rad, const FieldAngles* field) {
    PlaceAngles angles;
    angles.sin_modip =
        field != nullptr && same_bits(field->modip_rad, modip_rad) ? field->sin_modip : cr_sinf(modip_rad);
    angles.cos_lat = field != nullptr && same_bits(field->lat_rad, lat_rad) ? field->cos_lat : cr_cosf(lat_rad);
    if (field != nullptr && same_bits(field->long_rad, long_rad)) {
        angles.sin_long = field->sin_long;
        angles.cos_long = field->cos_long;
    } else {
        cr_sincosf(long_rad, angles.sin_long, angles.cos_long);
    }
    return angles;
}

}  // namespace

void compute_place_functions_with(const int32_t (&limit)[ORDER_LIMIT_ENTRIES], float modip_rad, float lat_rad,
                                  float long_rad, const FieldAngles* field, int32_t max_order,
                                  float (&g)[GEO_FUNCTION_CAPACITY]) {
    const PlaceAngles angles = place_angles(modip_rad, lat_rad, long_rad, field);
    make_geo_functions(limit, computed_order(limit, max_order), angles.sin_modip, angles.cos_lat, angles.sin_long,
                       angles.cos_long, [&g](int32_t j, float value) { g[j] = value; });
}

namespace {

// The sums of a place from its SUM_LANES lanes (lane 0 the mean, lane 2i-1
// the sine and lane 2i the cosine sum of harmonic i), for at most `room`
// harmonics.
void sums_from_lanes(const float (&lanes)[SUM_LANES], const int32_t (&order_limit)[ORDER_LIMIT_ENTRIES], int32_t room,
                     PlaceSums& sums) {
    int32_t harmonics = order_limit[9];
    if (harmonics > room) harmonics = room;
    if (harmonics < 0) harmonics = 0;
    sums.harmonic_count = harmonics;
    sums.mean_sum = lanes[0];
    for (int32_t i = 1; i <= harmonics; ++i) {
        sums.sin_sum[i - 1] = lanes[2 * i - 1];
        sums.cos_sum[i - 1] = lanes[2 * i];
    }
}

}  // namespace

template <int Stride>
void compute_place_sums(const float (*rows)[Stride], const int32_t (&order_limit)[ORDER_LIMIT_ENTRIES],
                        const float (&geo_function)[GEO_FUNCTION_CAPACITY], PlaceSums& sums) {
    static_assert(Stride == SUM_LANES || Stride == MAX_FOURIER_TERMS, "rows of the prepared map or of a record");
    static_assert(MAX_FOURIER_TERMS == 13, "a record's row is three vectors and one term");
    const int32_t function_count = order_limit[8];
    // A record's terms hold (N1 - 1) / 2 harmonics; a checked header never
    // asks for more.
    constexpr int32_t harmonic_room = (Stride < MAX_FOURIER_TERMS ? Stride : MAX_FOURIER_TERMS) / 2;

    float lanes[SUM_LANES];
    if constexpr (Stride == SUM_LANES) {
        // The prepared map's rows are one vector a function: the sums in the
        // lanes of the widest instruction set the processor has.
        point_sums_lanes(rows, function_count, geo_function, lanes);
    } else {
        Lanes4 acc0 = {}, acc1 = {}, acc2 = {}, acc3 = {};
        for (int32_t j = 0; j < function_count; ++j) {
            const float* terms = rows[j];
            const float g = geo_function[j];
            const Lanes4 gg = {g, g, g, g};
            acc0 = acc0 + load_lanes(terms) * gg;
            acc1 = acc1 + load_lanes(terms + 4) * gg;
            acc2 = acc2 + load_lanes(terms + 8) * gg;
            // The thirteenth term alone: the row ends there.
            const Lanes4 last = {terms[12], 0.0f, 0.0f, 0.0f};
            acc3 = acc3 + last * gg;
        }
        std::memcpy(lanes, &acc0, sizeof acc0);
        std::memcpy(lanes + 4, &acc1, sizeof acc1);
        std::memcpy(lanes + 8, &acc2, sizeof acc2);
        std::memcpy(lanes + 12, &acc3, sizeof acc3);
    }
    sums_from_lanes(lanes, order_limit, harmonic_room, sums);
}

template void compute_place_sums<SUM_LANES>(const float (*)[SUM_LANES], const int32_t (&)[ORDER_LIMIT_ENTRIES],
                                            const float (&)[GEO_FUNCTION_CAPACITY], PlaceSums&);
template void compute_place_sums<MAX_FOURIER_TERMS>(const float (*)[MAX_FOURIER_TERMS],
                                                    const int32_t (&)[ORDER_LIMIT_ENTRIES],
                                                    const float (&)[GEO_FUNCTION_CAPACITY], PlaceSums&);

// compute_place_functions then compute_place_sums<SUM_LANES>, the functions
// added into the sums as they are made (point_place_lanes): the same floats.
namespace {

void place_sums_of_angles(const PreparedMap& map, const PlaceAngles& angles, PlaceSums& sums) {
    float lanes[SUM_LANES];
    point_place_lanes(map, angles.sin_modip, angles.cos_lat, angles.sin_long, angles.cos_long, lanes);
    sums_from_lanes(lanes, map.order_limit, MAX_FOURIER_TERMS / 2, sums);
}

}  // namespace

void compute_place(const PreparedMap& map, float lat_rad, float long_rad, PlaceSums& sums) {
    const ModelConstants& k = model_constants;
    FieldAngles field;
    const float modip_rad =
        compute_field_modip(FIELD_HEIGHT_KM, lat_rad * k.RAD_TO_DEG, long_rad * k.RAD_TO_DEG, field);
    place_sums_of_angles(map, place_angles(modip_rad, lat_rad, long_rad, &field), sums);
}

void compute_place_of_modip(const PreparedMap& map, float modip_rad, float lat_rad, float long_rad, PlaceSums& sums) {
    place_sums_of_angles(map, place_angles(modip_rad, lat_rad, long_rad, nullptr), sums);
}

void compute_series_angles(float ut, int32_t harmonics, SeriesAngles& angles) {
    const float t = (15.0f * ut - 180.0f) * model_constants.DEG_TO_RAD;
    // cr_sincosf of each static_cast<float>(i) * t: on the AVX-512 path the
    // multiples side by side in vector lanes, with no branch on the angle
    // (at whole hours many multiples lie next to a multiple of pi/2, where a
    // one-reduction recursion has to start again from the angle itself);
    // elsewhere cr_sincosf_multiples, which is faster there.
    lane_sincosf_multiples(t, harmonics < MAX_HARMONICS ? harmonics : MAX_HARMONICS, angles.sin_angle,
                           angles.cos_angle);
}

float evaluate_series(const PlaceSums& sums, const SeriesAngles& angles) {
    float sum = 0.0f;
    for (int32_t i = 0; i < sums.harmonic_count; ++i) {
        sum = (sums.cos_sum[i] * angles.cos_angle[i] + sums.sin_sum[i] * angles.sin_angle[i]) + sum;
    }
    return sums.mean_sum + sum;
}

// round_to_twentieth
//   in: value; returns the nearest multiple of 0.05 (halves away from zero),
//   n * 0.05f with n = round(value * 20), the product formed in double so that
//   it is not rounded to float before the rounding to an integer.
float round_to_twentieth(float value) {
    const int32_t twentieths = nearest_integer_wide(static_cast<double>(value) * 20.0);
    return static_cast<float>(twentieths) * 0.05f;
}

