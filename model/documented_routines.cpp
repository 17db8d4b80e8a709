// The documented routines of the report programs: the model on its four
// shared records (run_state, solar_state, month_coefficients and the
// read-only model_constants), each one a thin wrapper over the reentrant form
// of the model core that reads its arguments from the records and stores its
// results there, and the one loaded map of the month with its coefficient
// directory. A failure here ends the run (end_run_on_failure), as the report
// programs need; the core itself only reports, so that the library can link
// it without the programs' failure path.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "model/coefficient_file.h"
#include "model/deciles.h"
#include "foe.h"
#include "fof1.h"
#include "model/map_core.h"
#include "model/lanes/place_lanes.h"
#include "model/maps.h"
#include "platform/run_failure.h"
#include "model/sha256.h"
#include "model/records.h"
#include "model/characteristic_table.h"
#include "model/solar.h"
#include "model/solar_layers.h"

// ----------------------------------------------------- the shared records

RunState run_state{};
SolarState solar_state{};
MonthCoefficients month_coefficients{};

// ------------------------------------------- the coefficient directory

namespace {

// Fixed storage of the coefficient directory and of the path being opened.
constexpr std::size_t DIRECTORY_CAPACITY = 4000;
constexpr std::size_t FILE_NAME_LENGTH = COEFFICIENT_FILE_NAME_LENGTH;
char coefficient_directory[DIRECTORY_CAPACITY + 1] = "";
std::size_t coefficient_directory_length = 0;

// Chooses the directory at the first path built, then is gone.
CoefficientDirectoryFinder directory_finder = nullptr;

// Fills `path` (capacity DIRECTORY_CAPACITY + 2 + FILE_NAME_LENGTH) with the
// directory, a separator when needed, and the file name of the month.
void build_path(int32_t month, char* path) {
    if (directory_finder != nullptr) {
        const CoefficientDirectoryFinder find = directory_finder;
        directory_finder = nullptr;
        find();
    }
    std::size_t length = 0;
    if (coefficient_directory_length > 0) {
        std::memcpy(path, coefficient_directory, coefficient_directory_length);
        length = coefficient_directory_length;
        if (path[length - 1] != '/') path[length++] = '/';
    }
    std::memcpy(path + length, coefficient_file_name(month).data(), FILE_NAME_LENGTH);
    path[length + FILE_NAME_LENGTH] = '\0';
}

constexpr std::size_t PATH_CAPACITY = DIRECTORY_CAPACITY + 2 + FILE_NAME_LENGTH;

// The digests of the files last loaded, by month (want_coefficient_digests).
bool digests_wanted = false;
char month_digests[12][65] = {};

// The SHA-256 of the whole file, read again from its start through the
// descriptor its record was read from: the very file read, even when another
// has since been put under its name. Fills hex (64 digits and a NUL) and
// closes the descriptor; a read error ends the run.
void digest_of_descriptor(int descriptor, const char* path, int32_t record, char (&hex)[65]) {
    ionoplan::Sha256 sha;
    unsigned char chunk[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(descriptor, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(descriptor);
            end_run_on_failure("reading coefficient file", path,
                               "record " + std::to_string(record) + ": read error at byte offset " + std::to_string(at) +
                                   ": " + std::strerror(error));
        }
        if (got == 0) break;
        sha.update(chunk, static_cast<std::size_t>(got));
        at += got;
    }
    ::close(descriptor);
    const std::string text = sha.finish_hex();
    std::memcpy(hex, text.c_str(), 65);
}

}  // namespace

std::string coefficient_file_path(int32_t month) {
    if (month < 1 || month > 12) return {};
    char path[PATH_CAPACITY];
    build_path(month, path);
    return path;
}

void set_coefficient_directory(std::string_view directory) {
    if (directory.size() > DIRECTORY_CAPACITY) {
        end_run_on_failure("setting the coefficient directory", "",
                           "the directory name is " + std::to_string(directory.size()) + " bytes long, above " +
                               std::to_string(DIRECTORY_CAPACITY));
    }
    if (directory.find('\0') != std::string_view::npos) {
        end_run_on_failure("setting the coefficient directory", "", "the directory name holds a NUL byte");
    }
    std::memcpy(coefficient_directory, directory.data(), directory.size());
    coefficient_directory[directory.size()] = '\0';
    coefficient_directory_length = directory.size();
}

void set_coefficient_directory_finder(CoefficientDirectoryFinder finder) { directory_finder = finder; }

// load_month_coefficients: the path built in fixed storage, the reading of
// read_map_record_file straight into month_coefficients.
void load_month_coefficients(const int32_t& month, const int32_t& record) {
    if (month < 1 || month > 12) {
        end_run_on_failure("loading coefficients", "",
                           "month " + std::to_string(month) + " is outside 1..12 (record " + std::to_string(record) +
                               ")");
    }
    char path[PATH_CAPACITY];
    build_path(month, path);
    LoadFailure failure;
    MonthCoefficients& map = month_coefficients;
    if (!digests_wanted) {
        if (!read_map_record_file(path, record, map.coefficients, map.header, map.fourier_term_count,
                                  map.geo_function_count, failure)) {
            end_run_on_failure(failure.operation, failure.file, failure.condition);
        }
        return;
    }
    int descriptor = -1;
    if (!read_map_record_file(path, record, map.coefficients, map.header, map.fourier_term_count,
                              map.geo_function_count, failure, descriptor)) {
        end_run_on_failure(failure.operation, failure.file, failure.condition);
    }
    digest_of_descriptor(descriptor, path, record, month_digests[month - 1]);
}

void want_coefficient_digests() { digests_wanted = true; }

const char* coefficient_file_digest(int32_t month) { return month >= 1 && month <= 12 ? month_digests[month - 1] : ""; }

// ------------------------------------------------------ the numerical maps
// The one map of month_coefficients, as the report programs share it.

namespace {

// The table entry of a map characteristic; any other number ends the run.
const CharacteristicEntry& map_entry(int32_t characteristic) {
    const CharacteristicEntry* entry = find_characteristic(characteristic);
    if (entry == nullptr || !is_map_characteristic(*entry)) {
        end_run_on_failure("preparing a numerical map", "",
                           "characteristic " + std::to_string(characteristic) + " is not a numerical map");
    }
    return *entry;
}

}  // namespace

// prepare_month_map
//   in:  characteristic (a map characteristic), month (1..12), sunspot_number
//        (the effective R, already limited by the caller for foF2)
//   out: month_coefficients: loaded record, level 2 interpolated to R,
//        order_limit (B(1..9) = header + 1, B(10) = header(10))
// A corrupt header ends the run naming the file and the record.
void prepare_month_map(const int32_t& characteristic, const int32_t& month, const float& sunspot_number) {
    const CharacteristicEntry& entry = map_entry(characteristic);
    load_month_coefficients(month, entry.record);
    MonthCoefficients& map = month_coefficients;
    LoadFailure failure;
    // The file is named only when the check fails, so that a sound map
    // costs no string.
    if (!check_map_header(map.header, map.fourier_term_count, map.geo_function_count, "", entry.record, failure)) {
        end_run_on_failure(failure.operation, coefficient_file_path(month), failure.condition);
    }

    const float r = sunspot_number;
    const float weight_low = entry.level_high - r;
    const float weight_high = r - entry.level_low;
    const float span = entry.level_high - entry.level_low;
    for (int32_t j = 0; j < map.geo_function_count; ++j) {
        for (int32_t i = 0; i < map.fourier_term_count; ++i) {
            map.coefficients[1][j][i] = interpolated_coefficient(map.coefficients[0][j][i], map.coefficients[1][j][i],
                                                                 weight_low, weight_high, span);
        }
    }
    fill_order_limits(map.header, map.order_limit);
}

// compute_geographic_functions
//   in:  lat_rad, long_rad (radians), max_order (M of the characteristic)
//   out: month_coefficients.geo_function G(1..B(M'+1)), M' = computed_order
//   reads: month_coefficients.order_limit
void compute_geographic_functions(const float& lat_rad, const float& long_rad, const int32_t& max_order) {
    compute_place_functions(month_coefficients.order_limit, lat_rad, long_rad, max_order,
                            month_coefficients.geo_function);
}

// compute_harmonic_sums
//   out: month_coefficients.mean_sum, cos_sum(1..NH), sin_sum(1..NH),
//        harmonic_count = NH = B(10)
//   reads: month_coefficients.coefficients (level 2), geo_function,
//          order_limit
void compute_harmonic_sums() {
    MonthCoefficients& map = month_coefficients;
    PlaceSums sums;
    compute_place_sums<MAX_FOURIER_TERMS>(map.coefficients[1], map.order_limit, map.geo_function, sums);
    map.harmonic_count = map.order_limit[9];
    map.mean_sum = sums.mean_sum;
    for (int32_t i = 0; i < sums.harmonic_count; ++i) {
        map.cos_sum[i] = sums.cos_sum[i];
        map.sin_sum[i] = sums.sin_sum[i];
    }
}

// evaluate_time_series
//   in:  ut (hours)
//   returns: the map value at ut for the place of the last compute_harmonic_sums
//   reads: month_coefficients.mean_sum, cos_sum, sin_sum, harmonic_count
float evaluate_time_series(const float& ut) {
    const MonthCoefficients& map = month_coefficients;
    PlaceSums sums;
    int32_t harmonics = map.harmonic_count;
    if (harmonics > MAX_HARMONICS) harmonics = MAX_HARMONICS;
    if (harmonics < 0) harmonics = 0;
    sums.harmonic_count = harmonics;
    sums.mean_sum = map.mean_sum;
    for (int32_t i = 0; i < harmonics; ++i) {
        sums.cos_sum[i] = map.cos_sum[i];
        sums.sin_sum[i] = map.sin_sum[i];
    }
    SeriesAngles angles;
    compute_series_angles(ut, harmonics, angles);
    return evaluate_series(sums, angles);
}

// evaluate_map_characteristic
//   in:  characteristic (map characteristic), lat_rad, long_rad, ut (hours),
//        sunspot_number (effective R); reads run_state.month
//   returns: the map value (M(3000)F2 rounded to 0.05; the median for 2)
// Every step is run each time: the value depends only on its arguments and
// the month, never on what was computed before.
float evaluate_map_characteristic(const int32_t& characteristic, const float& lat_rad, const float& long_rad,
                                  const float& ut, const float& sunspot_number) {
    const CharacteristicEntry& entry = map_entry(characteristic);
    prepare_month_map(characteristic, run_state.month, sunspot_number);
    compute_geographic_functions(lat_rad, long_rad, entry.max_order);
    compute_harmonic_sums();
    return value_after_series(entry, evaluate_time_series(ut));
}

// ------------------------------------------- place steps kept for an hour
// Scratch of the world maps, like month_coefficients: one set per program.

namespace {

PlaceSums kept_places[KEPT_PLACE_CAPACITY];
SeriesAngles kept_angles;

void check_kept_place(int32_t place) {
    if (place < 0 || place >= KEPT_PLACE_CAPACITY) {
        end_run_on_failure("keeping the place steps of a grid", "",
                           "place " + std::to_string(place) + " is beyond the " +
                               std::to_string(KEPT_PLACE_CAPACITY) + " places kept");
    }
}

}  // namespace

void keep_column_place_steps(const int32_t& first_place, const int32_t& count, const float* lat_rad,
                             const float& long_rad, const int32_t& max_order) {
    if (count <= 0) return;
    check_kept_place(first_place);
    check_kept_place(first_place + count - 1);
    const MonthCoefficients& map = month_coefficients;
    const int32_t top_order = computed_order(map.order_limit, max_order);
    // PLACE_LANES places at a time, the last group filled up with its last
    // latitude; the floats of the place steps are those of one place at a
    // time.
    for (int32_t first = 0; first < count; first += PLACE_LANES) {
        const int32_t in_group = count - first < PLACE_LANES ? count - first : PLACE_LANES;
        float lat_lanes[PLACE_LANES];
        float long_lanes[PLACE_LANES];
        for (int l = 0; l < PLACE_LANES; ++l) {
            lat_lanes[l] = lat_rad[first + (l < in_group ? l : in_group - 1)];
            long_lanes[l] = long_rad;
        }
        PlaceSumsLanes sums;
        compute_places_of_record(map.coefficients[1], map.order_limit, top_order, lat_lanes, long_lanes, sums);
        for (int l = 0; l < in_group; ++l) place_sums_of_lane(sums, l, kept_places[first_place + first + l]);
    }
}

void start_kept_series(const float& ut) {
    compute_series_angles(ut, month_coefficients.order_limit[9], kept_angles);
}

float evaluate_kept_place(const int32_t& place) {
    check_kept_place(place);
    return evaluate_series(kept_places[place], kept_angles);
}

// ------------------------------------------------- the closed-form layers

// compute_solar_geometry
// In: latitude, longitude (rad), ut (h).
// Out: zenith_angle, noon_zenith_angle (rad), declination (rad),
// equation_of_time (degrees).
// Reads run_state.month, model_constants (DEG_TO_RAD, RAD_TO_DEG).
void compute_solar_geometry(const float& latitude, const float& longitude, const float& ut, float& zenith_angle,
                            float& noon_zenith_angle, float& declination, float& equation_of_time) {
    // The out-arguments may be bound to shared fields: the core works on
    // copies and stores each result once.
    float zenith = 0.0f;
    float noon_zenith = 0.0f;
    float decl = 0.0f;
    float eot = 0.0f;
    compute_solar_geometry_of_month(run_state.month, latitude, longitude, ut, zenith, noon_zenith, decl, eot);
    equation_of_time = eot;
    declination = decl;
    zenith_angle = zenith;
    noon_zenith_angle = noon_zenith;
}

// compute_foe
// In/out: latitude (rad; limited to +-POLAR_LATITUDE_LIMIT in place).
// In: longitude (rad), zenith_angle, noon_zenith_angle (rad),
// equation_of_time (degrees). Out: foe (MHz).
// Reads run_state.ut, solar_state.flux, solar_state.declination,
// model_constants (RAD_TO_DEG, DEG_TO_RAD).
void compute_foe(float& latitude, const float& longitude, const float& zenith_angle, const float& noon_zenith_angle,
                 float& foe, const float& equation_of_time) {
    float value = 0.0f;
    compute_foe_with(latitude, longitude, zenith_angle, noon_zenith_angle, value, equation_of_time, run_state.ut,
                     solar_state.flux, solar_state.declination);
    foe = value;
}

// compute_fof1
// In: latitude, longitude (rad), zenith_angle (rad). Out: fof1 (MHz).
// Reads run_state.sunspot_number, model_constants (DEG_TO_RAD).
void compute_fof1(const float& latitude, const float& longitude, const float& zenith_angle, float& fof1) {
    float value = 0.0f;
    compute_fof1_with(latitude, longitude, zenith_angle, run_state.sunspot_number, value);
    fof1 = value;
}

// look_up_fof2_decile_ratios
// In: latitude, longitude (rad). Out: upper_ratio, lower_ratio.
// Reads run_state.month, run_state.ut, run_state.sunspot_number,
// model_constants (RAD_TO_DEG).
void look_up_fof2_decile_ratios(const float& latitude, const float& longitude, float& upper_ratio,
                                float& lower_ratio) {
    float upper = 0.0f;
    float lower = 0.0f;
    look_up_fof2_decile_ratios_at(latitude, longitude, run_state.month, run_state.ut, run_state.sunspot_number, upper,
                                  lower);
    upper_ratio = upper;
    lower_ratio = lower;
}

// compute_solar_layer: compute_solar_layer_at on run_state and solar_state,
// the declination stored in solar_state.declination.
void compute_solar_layer(const int32_t& characteristic, float& latitude, const float& longitude, float& value) {
    const CharacteristicEntry* entry = find_characteristic(characteristic);
    if (entry == nullptr || is_map_characteristic(*entry)) {
        value = 0.0f;
        return;
    }
    float declination = 0.0f;
    value = compute_solar_layer_at(*entry, latitude, longitude, run_state.month, run_state.ut,
                                   run_state.sunspot_number, solar_state.flux, declination);
    solar_state.declination = declination;
}
