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
#include "maps.h"

#include <cmath>
#include <string>

#include "coefficient_file.h"
#include "crmath.h"
#include "geomagnetic.h"
#include "records.h"
#include "run_failure.h"

namespace {

constexpr int32_t M3000F2_CHARACTERISTIC = 3;
constexpr int32_t HIGHEST_LONGITUDE_ORDER = 8;

// What evaluate_map_characteristic last prepared and the place whose sums are
// in month_coefficients; both are tied to the load they were made from, so a
// load by anyone else makes them stale.
struct PreparedKey {
    bool valid = false;
    int32_t record = 0;
    int32_t month = 0;
    float sunspot_number = 0.0f;
    uint64_t load_serial = 0;
};
struct PlaceKey {
    bool valid = false;
    float lat_rad = 0.0f;
    float long_rad = 0.0f;
    int32_t max_order = 0;
    uint64_t load_serial = 0;
    uint64_t place_serial = 0;
};
PreparedKey prepared;
PlaceKey place;
uint64_t place_serial = 0;       // counts compute_geographic_functions calls
uint64_t sums_place_serial = 0;  // place_serial of the last compute_harmonic_sums

const CharacteristicEntry& map_entry(int32_t characteristic) {
    const CharacteristicEntry* entry = find_characteristic(characteristic);
    if (entry == nullptr || !is_map_characteristic(*entry)) {
        end_run_on_failure("preparing a numerical map", "",
                           "characteristic " + std::to_string(characteristic) + " is not a numerical map");
    }
    return *entry;
}

// Rejects a header that would make the evaluation read or write outside
// geo_function or coefficients, or that breaks the layout of the functions
// (decreasing limits, an odd count of functions in an order from 1 upwards).
// A header whose last limit stays below N2 is accepted: it sums fewer
// functions, all of them loaded.
void check_map_header(int32_t month, int32_t record) {
    const MonthCoefficients& map = month_coefficients;
    const int32_t function_count = map.geo_function_count;
    const int32_t* header = map.header;
    auto reject = [&](const std::string& what) {
        end_run_on_failure("reading coefficient file", coefficient_file_path(month),
                           "record " + std::to_string(record) + ": " + what);
    };
    for (int entry = 1; entry <= 9; ++entry) {
        const int32_t value = header[entry - 1];
        if (value < 0) reject("header entry " + std::to_string(entry) + " is " + std::to_string(value) + ", below 0");
        if (value >= function_count) {
            reject("header entry " + std::to_string(entry) + " is " + std::to_string(value) + ", above the " +
                   std::to_string(function_count) + " functions of the record (at most " +
                   std::to_string(function_count - 1) + ")");
        }
        if (entry > 1) {
            const int32_t previous = header[entry - 2];
            if (value < previous) {
                reject("header entry " + std::to_string(entry) + " is " + std::to_string(value) +
                       ", below entry " + std::to_string(entry - 1) + " (" + std::to_string(previous) + ")");
            }
            if ((value - previous) % 2 != 0) {
                reject("header entry " + std::to_string(entry) + " is " + std::to_string(value) + ": longitude order " +
                       std::to_string(entry - 1) + " would have " + std::to_string(value - previous) +
                       " functions, not cosine/sine pairs");
            }
        }
    }
    const int32_t harmonics = header[9];
    const int32_t harmonic_room = (map.fourier_term_count - 1) / 2;
    if (harmonics < 0 || harmonics > harmonic_room) {
        reject("header entry 10 is " + std::to_string(harmonics) + " harmonics, outside 0.." +
               std::to_string(harmonic_room) + " for the " + std::to_string(map.fourier_term_count) +
               " Fourier terms of the record");
    }
}

// Highest longitude order that the geographic functions are computed to: the
// characteristic's own order, raised to the highest order for which the
// header declares functions. Real foEs-median maps of February-December carry
// a pair of order 5 (functions 60, 61) in a characteristic of order 4; left
// out, those two functions would keep the values of an earlier place or map.
int32_t computed_order(const int32_t* limit, int32_t max_order) {
    int32_t order = max_order < 0 ? 0 : (max_order > HIGHEST_LONGITUDE_ORDER ? HIGHEST_LONGITUDE_ORDER : max_order);
    for (int32_t m = HIGHEST_LONGITUDE_ORDER; m > order; --m) {
        if (limit[m] > limit[m - 1]) return m;
    }
    return order;
}

}  // namespace

// prepare_month_map
//   in:  characteristic (a map characteristic), month (1..12), sunspot_number
//        (the effective R, already limited by the caller for foF2)
//   out: month_coefficients: loaded record, level 2 interpolated to R,
//        order_limit (B(1..9) = header + 1, B(10) = header(10))
// Also checks the header against the record's shape (see check_map_header):
// a corrupt header ends the run naming the file and the record.
void prepare_month_map(const int32_t& characteristic, const int32_t& month, const float& sunspot_number) {
    const CharacteristicEntry& entry = map_entry(characteristic);
    prepared.valid = false;
    load_month_coefficients(month, entry.record);
    check_map_header(month, entry.record);

    MonthCoefficients& map = month_coefficients;
    const float r = sunspot_number;
    const float r_low = entry.level_low;
    const float r_high = entry.level_high;
    const float weight_low = r_high - r;
    const float weight_high = r - r_low;
    const float span = r_high - r_low;
    for (int32_t j = 0; j < map.geo_function_count; ++j) {
        for (int32_t i = 0; i < map.fourier_term_count; ++i) {
            map.coefficients[1][j][i] =
                (weight_low * map.coefficients[0][j][i] + weight_high * map.coefficients[1][j][i]) / span;
        }
    }

    for (int32_t i = 0; i < 9; ++i) map.order_limit[i] = map.header[i] + 1;
    map.order_limit[9] = map.header[9];

    prepared.valid = true;
    prepared.record = entry.record;
    prepared.month = month;
    prepared.sunspot_number = sunspot_number;
    prepared.load_serial = coefficient_load_count();
}

// compute_geographic_functions
//   in:  lat_rad, long_rad (radians), max_order (M of the characteristic)
//   out: month_coefficients.geo_function G(1..B(M'+1)), M' = computed_order
//   reads: month_coefficients.order_limit, model_constants; calls
//          compute_geomagnetic_field for the modified dip at 300 km
// The running power P and every product are stored as float.
void compute_geographic_functions(const float& lat_rad, const float& long_rad, const int32_t& max_order) {
    const ModelConstants& k = model_constants;
    MonthCoefficients& map = month_coefficients;
    const int32_t* limit = map.order_limit;
    float* g = map.geo_function;  // g[k-1] = G(k)

    const float lat_deg = lat_rad * k.RAD_TO_DEG;
    const float long_deg = long_rad * k.RAD_TO_DEG;
    float modip_rad = 0.0f;
    compute_geomagnetic_field(FIELD_HEIGHT_KM, lat_deg, long_deg, modip_rad);

    const float s = cr_sinf(modip_rad);
    const float cos_lat = cr_cosf(lat_rad);
    float sin_long;
    float cos_long;
    cr_sincosf(long_rad, sin_long, cos_long);

    // Order 0: powers of S.
    g[0] = 1.0f;
    for (int32_t index = 2; index <= limit[0]; ++index) g[index - 1] = g[index - 2] * s;

    // Orders 1..M': sin and cos of m*lambda and cos^m(phi) by recursion.
    const int32_t top_order = computed_order(limit, max_order);
    float sin_m = 0.0f;
    float cos_m = 1.0f;
    float cos_lat_m = 1.0f;
    for (int32_t m = 1; m <= top_order; ++m) {
        const float next_sin = sin_long * cos_m + cos_long * sin_m;
        const float next_cos = cos_long * cos_m - sin_long * sin_m;
        sin_m = next_sin;
        cos_m = next_cos;
        cos_lat_m = cos_lat * cos_lat_m;
        const float a_cos = cos_lat_m * cos_m;
        const float a_sin = cos_lat_m * sin_m;
        float power = 1.0f;
        for (int32_t index = limit[m - 1] + 1; index <= limit[m]; index += 2) {
            g[index - 1] = power * a_cos;
            g[index] = power * a_sin;
            power = s * power;
        }
    }

    ++place_serial;
    place.valid = true;
    place.lat_rad = lat_rad;
    place.long_rad = long_rad;
    place.max_order = max_order;
    place.load_serial = coefficient_load_count();
    place.place_serial = place_serial;
}

// compute_harmonic_sums
//   out: month_coefficients.mean_sum, cos_sum(1..NH), sin_sum(1..NH),
//        harmonic_count = NH = B(10)
//   reads: month_coefficients.coefficients (level 2), geo_function,
//          order_limit
// Each sum starts at 0 and is stored as float after every addition, the
// functions taken in increasing j. The j loop is outermost so that one
// function's coefficients are read together; each sum still adds its terms in
// increasing j, so the results are those of one sum after another.
void compute_harmonic_sums() {
    MonthCoefficients& map = month_coefficients;
    const int32_t function_count = map.order_limit[8];
    const int32_t harmonics = map.order_limit[9];
    map.harmonic_count = harmonics;

    float mean = 0.0f;
    float cos_sums[MAX_HARMONICS] = {};
    float sin_sums[MAX_HARMONICS] = {};
    for (int32_t j = 0; j < function_count; ++j) {
        const float* terms = map.coefficients[1][j];
        const float g = map.geo_function[j];
        mean = mean + terms[0] * g;
        for (int32_t i = 1; i <= harmonics; ++i) {
            sin_sums[i - 1] = sin_sums[i - 1] + terms[2 * i - 1] * g;
            cos_sums[i - 1] = cos_sums[i - 1] + terms[2 * i] * g;
        }
    }
    map.mean_sum = mean;
    for (int32_t i = 0; i < harmonics; ++i) {
        map.cos_sum[i] = cos_sums[i];
        map.sin_sum[i] = sin_sums[i];
    }
    sums_place_serial = place_serial;
}

// evaluate_time_series
//   in:  ut (hours)
//   returns: the map value at ut for the place of the last compute_harmonic_sums
//   reads: month_coefficients.mean_sum, cos_sum, sin_sum, harmonic_count,
//          model_constants.DEG_TO_RAD
float evaluate_time_series(const float& ut) {
    const MonthCoefficients& map = month_coefficients;
    const float t = (15.0f * ut - 180.0f) * model_constants.DEG_TO_RAD;
    float sum = 0.0f;
    for (int32_t i = 1; i <= map.harmonic_count; ++i) {
        const float angle = static_cast<float>(i) * t;
        float sin_angle;
        float cos_angle;
        cr_sincosf(angle, sin_angle, cos_angle);
        sum = (map.cos_sum[i - 1] * cos_angle + map.sin_sum[i - 1] * sin_angle) + sum;
    }
    return map.mean_sum + sum;
}

// round_to_twentieth
//   in: value; returns the nearest multiple of 0.05 (halves away from zero),
//   n * 0.05f with n = round(value * 20), the product formed in double so that
//   it is not rounded to float before the rounding to an integer.
float round_to_twentieth(float value) {
    const int32_t twentieths = nearest_integer_wide(static_cast<double>(value) * 20.0);
    return static_cast<float>(twentieths) * 0.05f;
}

// evaluate_map_characteristic
//   in:  characteristic (map characteristic), lat_rad, long_rad, ut (hours),
//        sunspot_number (effective R); reads run_state.month
//   returns: the map value (M(3000)F2 rounded to 0.05; the median for 2)
// Prepares the map only when record, month or R differ from the map in
// month_coefficients, and runs the place steps only for a new place; a load or
// a place step made by anyone in between is noticed and redone here.
float evaluate_map_characteristic(const int32_t& characteristic, const float& lat_rad, const float& long_rad,
                                  const float& ut, const float& sunspot_number) {
    const CharacteristicEntry& entry = map_entry(characteristic);
    const int32_t month = run_state.month;
    const uint64_t load_serial = coefficient_load_count();
    const bool map_ready = prepared.valid && prepared.record == entry.record && prepared.month == month &&
                           prepared.sunspot_number == sunspot_number && prepared.load_serial == load_serial;
    if (!map_ready) prepare_month_map(characteristic, month, sunspot_number);

    const bool place_ready = map_ready && place.valid && place.lat_rad == lat_rad && place.long_rad == long_rad &&
                             place.max_order == entry.max_order && place.load_serial == load_serial &&
                             place.place_serial == place_serial && sums_place_serial == place_serial;
    if (!place_ready) {
        compute_geographic_functions(lat_rad, long_rad, entry.max_order);
        compute_harmonic_sums();
    }

    float value = evaluate_time_series(ut);
    if (characteristic == M3000F2_CHARACTERISTIC) value = round_to_twentieth(value);
    return value;
}
