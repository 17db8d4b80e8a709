// The point queries of ionpoint (see point_query.h).
//
// Notation: CHAR the characteristic, by number or name; MONTH 1..12; UT universal time,
// hours (0..24); LAT, LON geographic latitude and longitude, degrees (north
// and east positive); R12 the twelve-month smoothed sunspot number; FLUX the
// 10.7 cm solar radio flux.
#include "ionpoint/point_query.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "ionoplan/characteristic.h"
#include "ionoplan/coefficient_set.h"
#include "ionoplan/error.h"
#include "ionoplan/solar_index.h"
#include "kvdlib/numbers.h"
#include "platform/run_failure.h"

namespace ionoplan {

namespace {

// A bad field of a point.
struct BadPoint : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Point {
    bool muf = false;  // the derived MUF(3000)F2 = foF2 x M(3000)F2 (CHAR "muf")
    ionoplan::CharacteristicId characteristic = ionoplan::CharacteristicId::fof2;
    int32_t month = 0;
    float ut = 0, lat_deg = 0, lon_deg = 0, r12 = 0, flux = 0;
};

float real_field(std::string_view text, const char* name) {
    float value = 0;
    std::string why;
    if (!kvd::parse_decimal_real(text, value, why)) throw BadPoint(std::string(name) + ": " + why);
    return value;
}

bool is_muf(std::string_view text) {
    if (text.size() != 3) return false;
    for (std::size_t k = 0; k < 3; ++k) {
        if (std::tolower(static_cast<unsigned char>(text[k])) != "muf"[k]) return false;
    }
    return true;
}

Point parse_point(const std::vector<std::string_view>& fields) {
    if (fields.size() != 7) {
        throw BadPoint(std::to_string(fields.size()) + " fields, 7 expected (CHAR MONTH UT LAT LON R12 FLUX)");
    }
    Point point;
    std::string why;
    // CHAR: a number of the table, its name ("fof2", "m3000f2", ...), or muf.
    int32_t number = 0;
    if (is_muf(fields[0])) {
        point.muf = true;
    } else if (kvd::parse_int32(fields[0], number, why)) {
        if (ionoplan::find_characteristic(number) == nullptr) {
            throw BadPoint("characteristic " + std::to_string(number) + " is not available (" +
                           ionoplan::characteristic_numbers() + ")");
        }
        point.characteristic = ionoplan::characteristic_id(number);
    } else if (const std::optional<ionoplan::CharacteristicId> named = ionoplan::parse_characteristic(fields[0])) {
        point.characteristic = *named;
    } else {
        std::string names;
        for (const ionoplan::Characteristic& each : ionoplan::characteristics()) names += " " + std::string(each.key);
        throw BadPoint("CHAR: '" + shown_text(fields[0]) + "' is neither a characteristic number nor a name (" +
                       names.substr(1) + " muf)");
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

struct SunspotScale {
    bool r12_v2 = false;
    float v2_ratio = ionoplan::V2_RATIO;
};

SunspotScale& sunspot_scale() {
    static SunspotScale scale;
    return scale;
}

// The coefficient folder of the run, opened once: each month's file is
// read at its first point and never again.
std::unique_ptr<ionoplan::CoefficientSet>& point_set() {
    static std::unique_ptr<ionoplan::CoefficientSet> set;
    if (!set) set = std::make_unique<ionoplan::CoefficientSet>("", 1);
    return set;
}

// The values of one point through the library: the solar index settled as
// the report programs settle a month record, then the characteristic at the
// place and time (median, lower and upper decile for 2).
// The derived MUF(3000)F2 of a 3,000 km hop, as ionmap's muf: median foF2
// (at its sunspot limit) times M(3000)F2 as its map gives it, before the
// rounding to 0.05. The two maps of the last month and index are kept.
float muf_value(const Point& point, const ionoplan::SolarIndex& index) {
    constexpr ionoplan::CharacteristicId MEDIAN_FOF2 = ionoplan::CharacteristicId::fof2;
    constexpr ionoplan::CharacteristicId M3000F2 = ionoplan::CharacteristicId::m3000f2;
    struct Kept {
        int month = 0;
        ionoplan::SolarIndex index{};
        std::optional<ionoplan::MonthlyMap> fof2, factor;
    };
    static Kept kept;
    if (!kept.fof2 || kept.month != point.month || kept.index.r12 != index.r12 || kept.index.flux != index.flux ||
        kept.index.given != index.given) {
        kept.fof2.reset();
        kept.factor.reset();
        kept.fof2.emplace(point_set()->map(MEDIAN_FOF2, point.month, index));
        kept.factor.emplace(point_set()->map(M3000F2, point.month, index, ionoplan::AfterSeries::Unrounded));
        kept.month = point.month;
        kept.index = index;
    }
    return kept.fof2->evaluate(point.ut, point.lat_deg, point.lon_deg).median *
           kept.factor->evaluate(point.ut, point.lat_deg, point.lon_deg).median;
}

std::string compute_point(const Point& point) {
    const SunspotScale& scale = sunspot_scale();
    const ionoplan::SolarIndex index =
        scale.r12_v2 ? ionoplan::settle_solar_index(ionoplan::R12Version2{.r12_v2 = point.r12, .v2_ratio = scale.v2_ratio},
                                                    point.flux)
                     : ionoplan::settle_solar_index(point.r12, point.flux);
    if (point.muf) return number_text(muf_value(point, index));
    const ionoplan::Value value =
        point_set()->evaluate(point.characteristic, point.month, point.ut, point.lat_deg, point.lon_deg, index);
    if (!value.has_deciles) return number_text(value.median);
    return number_text(value.median) + " " + number_text(value.lower) + " " + number_text(value.upper);
}

// The failure message without the program name in front.
std::string reason_of(const std::string& message) {
    const std::string prefix = program_name() + ": ";
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

}  // namespace

void set_point_sunspot_scale(bool r12_v2, float v2_ratio) {
    ionoplan::check_v2_ratio(v2_ratio);
    sunspot_scale() = SunspotScale{r12_v2, v2_ratio};
}

bool set_point_coefficient_folder(const std::string& folder, std::string& why) {
    try {
        point_set() = std::make_unique<ionoplan::CoefficientSet>(folder, 1);
    } catch (const ionoplan::Error& error) {
        why = reason_of(failure_message(error.operation(), error.file(), error.condition()));
        return false;
    }
    return true;
}

// The output line of one point; false when it is an ERROR line.
bool point_line(const std::vector<std::string_view>& fields, const std::string& where, std::string& line) {
    try {
        line = compute_point(parse_point(fields));
        return true;
    } catch (const BadPoint& bad) {
        line = "ERROR: " + where + bad.what();
    } catch (const ionoplan::Error& error) {
        line = "ERROR: " + where + reason_of(failure_message(error.operation(), error.file(), error.condition()));
    }
    return false;
}

std::vector<std::string_view> point_fields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string_view::npos) comma = text.size();
        for (std::string_view field : kvd::split_tokens(text.substr(at, comma - at))) fields.push_back(field);
        at = comma + 1;
    }
    return fields;
}

LineOutcome query_input_line(std::string_view input, long line_number, std::string& line) {
    if (!input.empty() && input.back() == '\r') input.remove_suffix(1);
    const std::vector<std::string_view> fields = point_fields(input);
    if (fields.empty() || fields[0][0] == '#') return LineOutcome::Skipped;
    return point_line(fields, "line " + std::to_string(line_number) + ": ", line) ? LineOutcome::Computed
                                                                                 : LineOutcome::Failed;
}

}  // namespace ionoplan
