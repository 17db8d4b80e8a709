// ionpoint: one ionospheric characteristic at one place and time, computed
// with the same model routines, in the same order, as the report programs.
//
//   ionpoint [--coeff-dir DIR] CHAR MONTH UT LAT LON R12 FLUX
//   ionpoint [--coeff-dir DIR] -        (the seven fields per line on stdin)
//
// Notation: CHAR the characteristic number; MONTH 1..12; UT universal time,
// hours (0..24); LAT, LON geographic latitude and longitude, degrees (north
// and east positive); R12 the twelve-month smoothed sunspot number; FLUX the
// 10.7 cm solar radio flux. The solar index is settled as the world-map
// program settles a month record: R12 if not 0 (FLUX derived from it), else
// FLUX if not 0 (R12 derived from it), else R12 = 0. For characteristics 1
// and 2 the sunspot number of the map is limited to 150.
//
// Output: the value with %.9g (MHz, km, or M(3000)F2 rounded to 0.05); for
// characteristic 2 three values: median, lower decile, upper decile. A bad
// input line, or a coefficient file that fails for it, gives "ERROR: " and the
// reason in its place; the run goes on and exits 1 at the end.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "coefficient_file.h"
#include "deciles.h"
#include "foe.h"
#include "fof1.h"
#include "maps.h"
#include "month_spec.h"
#include "numbers.h"
#include "records.h"
#include "run_failure.h"
#include "solar.h"

namespace {

constexpr int USAGE_STATUS = 2;
constexpr int BAD_INPUT_STATUS = 1;
constexpr int FOE_CHARACTERISTIC = 15;
constexpr int FOF1_CHARACTERISTIC = 17;
constexpr int DECILE_CHARACTERISTIC = 2;
constexpr int MEDIAN_FOF2_CHARACTERISTIC = 1;

constexpr const char* HELP_TEXT = R"(Usage:
  ionpoint [--coeff-dir DIR] CHAR MONTH UT LAT LON R12 FLUX
  ionpoint [--coeff-dir DIR] -
  ionpoint --help | --version

Computes one ionospheric characteristic at one place and time:
  CHAR   characteristic number:
           1 median foF2, MHz            7 foEs median, MHz
           2 foF2 median and deciles     9 foEs lower decile, MHz
           3 M(3000)F2 (to 0.05)        11 foEs upper decile, MHz
           4 the map of record 7        15 foE (Muggleton), MHz
           5 h'F2, km                   17 foF1, MHz
           6 h'F,F2, km
  MONTH  1..12
  UT     universal time, hours, 0..24
  LAT    geographic latitude, degrees, -90..90, north positive
  LON    geographic longitude, degrees, east positive
  R12    twelve-month smoothed sunspot number (0 or more)
  FLUX   10.7 cm solar radio flux (0 or more)
The solar index is settled as korva settles a month record: R12 when it is
not 0, else FLUX when it is not 0 (R12 derived from it), else R12 = 0. For
characteristics 1 and 2 the sunspot number is limited to 150.

With "-" the seven fields are read from standard input, blank-separated, one
point a line; blank lines and lines starting with # are skipped.

Output: one line per point, the value printed with %.9g; for characteristic 2
three values: median, lower decile, upper decile. A bad point prints
"ERROR: " and the reason (with its line number on standard input) in its
place, the other points go on, and the exit status is 1 at the end.

--coeff-dir DIR  where the monthly files DISKBJAN.KVD .. DISKBDEC.KVD are
                 (default: the current directory); kvdtool build makes them.
Exit status: 0 all points computed, 1 a point failed, 2 wrong command line.
)";

// A coefficient-file failure for one point, turned into an exception by the
// failure hook so that the run can go on with the next point.
struct PointFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void throw_point_failure(const std::string& message) { throw PointFailure(message); }

// A bad field of a point.
struct BadPoint : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Point {
    int32_t characteristic = 0;
    int32_t month = 0;
    float ut = 0, lat_deg = 0, lon_deg = 0, r12 = 0, flux = 0;
};

float real_field(std::string_view text, const char* name) {
    float value = 0;
    std::string why;
    if (!kvd::parse_decimal_real(text, value, why)) throw BadPoint(std::string(name) + ": " + why);
    return value;
}

std::string number_text(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

Point parse_point(const std::vector<std::string_view>& fields) {
    if (fields.size() != 7) {
        throw BadPoint(std::to_string(fields.size()) + " fields, 7 expected (CHAR MONTH UT LAT LON R12 FLUX)");
    }
    Point point;
    std::string why;
    if (!kvd::parse_int32(fields[0], point.characteristic, why)) throw BadPoint("CHAR: " + why);
    if (find_characteristic(point.characteristic) == nullptr) {
        throw BadPoint("characteristic " + std::to_string(point.characteristic) +
                       " is not available (1 2 3 4 5 6 7 9 11 15 17)");
    }
    if (!kvd::parse_int32(fields[1], point.month, why)) throw BadPoint("MONTH: " + why);
    if (point.month < 1 || point.month > 12) throw BadPoint("month " + std::to_string(point.month) + " is not 1..12");
    point.ut = real_field(fields[2], "UT");
    if (point.ut < 0.0f || point.ut > 24.0f) throw BadPoint("UT " + number_text(point.ut) + " is outside 0..24 hours");
    point.lat_deg = real_field(fields[3], "LAT");
    if (point.lat_deg < -90.0f || point.lat_deg > 90.0f) {
        throw BadPoint("latitude " + number_text(point.lat_deg) + " is outside -90..90 degrees");
    }
    point.lon_deg = real_field(fields[4], "LON");
    point.r12 = real_field(fields[5], "R12");
    if (point.r12 < 0.0f) throw BadPoint("R12 " + number_text(point.r12) + " is negative");
    point.flux = real_field(fields[6], "FLUX");
    if (point.flux < 0.0f) throw BadPoint("FLUX " + number_text(point.flux) + " is negative");
    return point;
}

// The values of one point, in the order of the report programs: solar index
// settled, run state set, map prepared, place steps and series (or solar
// geometry then foE / foF1), then the decile ratios for characteristic 2.
std::string compute_point(const Point& point) {
    static MonthSpec spec;
    spec.month = point.month;
    std::memcpy(spec.year_text, "    ", sizeof spec.year_text);
    spec.r12 = point.r12;
    spec.flux = point.flux;
    settle_solar_index(spec);

    const int32_t requested = point.characteristic;
    const int32_t characteristic = requested == DECILE_CHARACTERISTIC ? MEDIAN_FOF2_CHARACTERISTIC : requested;
    const CharacteristicEntry& entry = *find_characteristic(characteristic);
    run_state.month = spec.month;
    run_state.sunspot_number = entry.sunspot_limited ? min_real(spec.r12, FOF2_SUNSPOT_LIMIT) : spec.r12;
    run_state.ut = point.ut;

    const float lat_rad = point.lat_deg * model_constants.DEG_TO_RAD;
    const float long_rad = point.lon_deg * model_constants.DEG_TO_RAD;
    float value = 0.0f;
    if (is_map_characteristic(entry)) {
        prepare_month_map(characteristic, run_state.month, run_state.sunspot_number);
        value = evaluate_map_characteristic(characteristic, lat_rad, long_rad, run_state.ut, run_state.sunspot_number);
    } else {
        float zenith_angle = 0.0f;
        float noon_zenith_angle = 0.0f;
        float equation_of_time = 0.0f;
        compute_solar_geometry(lat_rad, long_rad, run_state.ut, zenith_angle, noon_zenith_angle,
                               solar_state.declination, equation_of_time);
        if (characteristic == FOE_CHARACTERISTIC) {
            float lat_work = lat_rad;  // compute_foe may limit its latitude
            compute_foe(lat_work, long_rad, zenith_angle, noon_zenith_angle, value, equation_of_time);
        } else {
            compute_fof1(lat_rad, long_rad, zenith_angle, value);
        }
    }
    if (requested != DECILE_CHARACTERISTIC) return number_text(value);

    float upper_ratio = 0.0f;
    float lower_ratio = 0.0f;
    look_up_fof2_decile_ratios(lat_rad, long_rad, upper_ratio, lower_ratio);
    const float lower = value * lower_ratio;
    const float upper = value * upper_ratio;
    return number_text(value) + " " + number_text(lower) + " " + number_text(upper);
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

// The failure message without the program name in front.
std::string reason_of(const std::string& message) {
    const std::string prefix = program_name() + ": ";
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

// The output line of one point; false when it is an ERROR line.
bool point_line(const std::vector<std::string_view>& fields, const std::string& where, std::string& line) {
    try {
        line = compute_point(parse_point(fields));
        return true;
    } catch (const BadPoint& bad) {
        line = "ERROR: " + where + bad.what();
    } catch (const PointFailure& failure) {
        line = "ERROR: " + where + reason_of(failure.what());
    }
    return false;
}

void write_line(const std::string& line) {
    if (std::fputs(line.c_str(), stdout) == EOF || std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0) {
        set_failure_hook(nullptr);
        end_run_on_failure("writing", "standard output", std::strerror(errno));
    }
}

[[noreturn]] void usage_error(const std::string& text) {
    std::fprintf(stderr, "ionpoint: %s\n(ionpoint --help shows the usage)\n", text.c_str());
    std::exit(USAGE_STATUS);
}

}  // namespace

int main(int argc, char** argv) {
    set_program_name("ionpoint");
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::fputs(HELP_TEXT, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("ionpoint %s\n", IONOPLAN_VERSION);
            return 0;
        }
    }
    std::vector<std::string> rest;
    static std::string directory;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        if (argument == "--coeff-dir" || argument.rfind("--coeff-dir=", 0) == 0) {
            if (argument == "--coeff-dir") {
                if (k + 1 >= arguments.size()) usage_error("--coeff-dir needs a folder");
                directory = arguments[++k];
            } else {
                directory = argument.substr(std::strlen("--coeff-dir="));
            }
            if (directory.empty()) usage_error("--coeff-dir needs a folder");
        } else if (argument.size() > 1 && argument[0] == '-' && argument[1] == '-') {
            usage_error("unknown option " + argument);
        } else {
            rest.push_back(argument);
        }
    }
    if (rest.size() != 1 && rest.size() != 7) {
        usage_error("give CHAR MONTH UT LAT LON R12 FLUX, or - to read points from standard input");
    }
    if (rest.size() == 1 && rest[0] != "-") usage_error("give CHAR MONTH UT LAT LON R12 FLUX, or - to read points from standard input");
    if (!directory.empty()) set_coefficient_directory(directory);
    set_failure_hook(throw_point_failure);

    bool all_good = true;
    std::string line;
    if (rest.size() == 7) {
        const std::vector<std::string_view> fields(rest.begin(), rest.end());
        all_good = point_line(fields, "", line);
        write_line(line);
        return all_good ? 0 : BAD_INPUT_STATUS;
    }
    std::string input;
    long line_number = 0;
    while (std::getline(std::cin, input)) {
        ++line_number;
        if (!input.empty() && input.back() == '\r') input.pop_back();
        const std::vector<std::string_view> fields = fields_of(input);
        if (fields.empty() || fields[0][0] == '#') continue;
        const bool good = point_line(fields, "line " + std::to_string(line_number) + ": ", line);
        all_good = all_good && good;
        write_line(line);
    }
    return all_good ? 0 : BAD_INPUT_STATUS;
}
