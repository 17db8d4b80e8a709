// HF circuits by ITU-R P.533's method (see include/ionoplan/circuit.h).
//
// Notation: T, R transmitter and receiver; D the ground distance, km; R0 the
// path's Earth radius; delta = D/R0 the path's angle; n the hops of a mode,
// d = D/n its hop; M the mid-path point; hr the F2 reflection height there;
// foF2, M(3000)F2, foE, fH the control-point values (ControlValues).
// Every angle is taken in single precision through the model's correctly
// rounded functions (model/crmath.h), degrees converted with the model's
// DEG_TO_RAD and RAD_TO_DEG.
#include "ionoplan/circuit.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "ionoplan/error.h"
#include "ionoplan/field.h"
#include "model/crmath.h"
#include "model/deciles.h"
#include "model/lanes/place_lanes.h"
#include "place_access.h"
#include "model/records.h"
#include "model/numeric.h"
#include "model/solar.h"
#include "model/solar_layers.h"

namespace ionoplan {

namespace {

constexpr float R0 = PATH_EARTH_RADIUS_KM;
// Paths beyond this take the long-path method; E modes end at 4000 km.
constexpr float LONG_METHOD_KM = 9000.0f;
constexpr float E_MODES_KM = 4000.0f;
constexpr float E_MID_PATH_KM = 2000.0f;
constexpr float E_CONTROL_KM = 1000.0f;
constexpr float LONG_PATH_HEIGHT_KM = 300.0f;
constexpr int MAX_F2_HOPS = 6;
constexpr int MAX_E_HOPS = 3;
// Hops of the long-path method: at most 40030/4000 + 1 (a path of 2 pi R0).
constexpr int MAX_LONG_HOPS = 12;
// E modes: the monthly spread is fixed.
constexpr float E_LOWER_RATIO = 0.95f;
constexpr float E_UPPER_RATIO = 1.05f;
constexpr float HOURS_PER_DAY = 24.0f;

float deg_to_rad(float deg) { return deg * model_constants.DEG_TO_RAD; }
float rad_to_deg(float rad) { return rad * model_constants.RAD_TO_DEG; }

[[noreturn]] void path_error(const std::string& condition) {
    throw Error(ErrorKind::Argument, "making a path", "", condition);
}

void check_position(GeoPoint point, const char* which) {
    if (!(point.lat_deg >= -90.0f && point.lat_deg <= 90.0f)) {
        path_error(std::string("the ") + which + "'s latitude " + number_text(point.lat_deg) +
                   " is outside -90..90 degrees");
    }
    if (!std::isfinite(point.lon_deg)) {
        path_error(std::string("the ") + which + "'s longitude " + number_text(point.lon_deg) + " is not a finite number");
    }
}

void unit_vector(GeoPoint point, float* v) {
    float sin_lat, cos_lat, sin_lon, cos_lon;
    cr_sincosf(deg_to_rad(point.lat_deg), sin_lat, cos_lat);
    cr_sincosf(deg_to_rad(point.lon_deg), sin_lon, cos_lon);
    v[0] = cos_lat * cos_lon;
    v[1] = cos_lat * sin_lon;
    v[2] = sin_lat;
}

// Initial bearing, degrees in [0, 360), from a towards b along the short way.
float bearing_deg(GeoPoint a, GeoPoint b) {
    float sin_a, cos_a, sin_b, cos_b, sin_dl, cos_dl;
    cr_sincosf(deg_to_rad(a.lat_deg), sin_a, cos_a);
    cr_sincosf(deg_to_rad(b.lat_deg), sin_b, cos_b);
    cr_sincosf(deg_to_rad(b.lon_deg - a.lon_deg), sin_dl, cos_dl);
    float deg = rad_to_deg(cr_atan2f(sin_dl * cos_b, cos_a * sin_b - sin_a * cos_b * cos_dl));
    if (deg < 0.0f) deg = deg + 360.0f;
    if (deg >= 360.0f) deg = 0.0f;
    return deg;
}

float turned(float bearing) {
    const float b = bearing + 180.0f;
    return b >= 360.0f ? b - 360.0f : b;
}

}  // namespace

// ---------------------------------------------------------------- Path

Path::Path(GeoPoint transmitter, GeoPoint receiver, bool long_path) : tx_(transmitter), rx_(receiver), long_(long_path) {
    check_position(tx_, "transmitter");
    check_position(rx_, "receiver");
    // Haversine h of the short way and h' = 1 - h (the haversine from T to
    // R's antipode), each a sum of non-negative terms, so that
    // delta = 2 atan2(sqrt h, sqrt h') keeps its precision from 1 km to the
    // antipode.
    float sin_t, cos_t, sin_r, cos_r;
    cr_sincosf(deg_to_rad(tx_.lat_deg), sin_t, cos_t);
    cr_sincosf(deg_to_rad(rx_.lat_deg), sin_r, cos_r);
    const float half_dlat = deg_to_rad(rx_.lat_deg - tx_.lat_deg) * 0.5f;
    const float half_slat = deg_to_rad(rx_.lat_deg + tx_.lat_deg) * 0.5f;
    const float half_dlon = deg_to_rad(rx_.lon_deg - tx_.lon_deg) * 0.5f;
    float s_dlat, c_dlat, s_slat, c_slat, s_dlon, c_dlon;
    cr_sincosf(half_dlat, s_dlat, c_dlat);
    cr_sincosf(half_slat, s_slat, c_slat);
    cr_sincosf(half_dlon, s_dlon, c_dlon);
    const float cos_product = cos_t * cos_r;
    const float h = s_dlat * s_dlat + cos_product * (s_dlon * s_dlon);
    const float h_antipode = s_slat * s_slat + cos_product * (c_dlon * c_dlon);
    const float short_angle = 2.0f * cr_atan2f(std::sqrt(h), std::sqrt(h_antipode));
    const float short_km = R0 * short_angle;
    if (short_km < 1.0f) {
        path_error("the transmitter and the receiver are " + number_text(short_km) +
                   " km apart, closer than 1 km: a path has no bearing");
    }
    if (R0 * (model_constants.PI - short_angle) < 1.0f) {
        path_error("the transmitter and the receiver are within 1 km of antipodal: no single great circle joins them");
    }
    angle_rad_ = long_ ? model_constants.TWO_PI - short_angle : short_angle;
    distance_km_ = long_ ? 2.0f * model_constants.PI * R0 - short_km : short_km;
    bearing_tx_deg_ = bearing_deg(tx_, rx_);
    bearing_rx_deg_ = bearing_deg(rx_, tx_);
    if (long_) {
        bearing_tx_deg_ = turned(bearing_tx_deg_);
        bearing_rx_deg_ = turned(bearing_rx_deg_);
    }
    unit_vector(tx_, tx_unit_);
    unit_vector(rx_, rx_unit_);
}

// A = sin((1-f) delta)/sin delta, B = sin(f delta)/sin delta, the point
// A from + B to; for the long path delta is the long way's angle, which
// walks the other arc.
GeoPoint Path::walk(const float* from, const float* to, float fraction) const noexcept {
    const float sin_delta = cr_sinf(angle_rad_);
    const float a = cr_sinf((1.0f - fraction) * angle_rad_) / sin_delta;
    const float b = cr_sinf(fraction * angle_rad_) / sin_delta;
    const float x = a * from[0] + b * to[0];
    const float y = a * from[1] + b * to[1];
    const float z = a * from[2] + b * to[2];
    GeoPoint point;
    point.lat_deg = rad_to_deg(cr_atan2f(z, std::sqrt(x * x + y * y)));
    point.lon_deg = rad_to_deg(cr_atan2f(y, x));
    return point;
}

GeoPoint Path::point_at(float fraction) const noexcept { return walk(tx_unit_, rx_unit_, fraction); }

GeoPoint Path::point_at_from_receiver(float fraction) const noexcept { return walk(rx_unit_, tx_unit_, fraction); }

GeoPoint Path::point_from_transmitter(float km) const noexcept { return point_at(km / distance_km_); }

GeoPoint Path::point_from_receiver(float km) const noexcept { return point_at_from_receiver(km / distance_km_); }

float Path::mid_path_meridian_angle_deg() const noexcept {
    // The path's direction at mid-path P is u = (T x R) x P; its components
    // along the local north and east give the angle. Reversing T and R
    // negates u exactly, so the angle is the same both ways.
    const GeoPoint mid = point_at(0.5f);
    float p[3];
    unit_vector(mid, p);
    const float n[3] = {tx_unit_[1] * rx_unit_[2] - tx_unit_[2] * rx_unit_[1],
                        tx_unit_[2] * rx_unit_[0] - tx_unit_[0] * rx_unit_[2],
                        tx_unit_[0] * rx_unit_[1] - tx_unit_[1] * rx_unit_[0]};
    const float u[3] = {n[1] * p[2] - n[2] * p[1], n[2] * p[0] - n[0] * p[2], n[0] * p[1] - n[1] * p[0]};
    float sin_lat, cos_lat, sin_lon, cos_lon;
    cr_sincosf(deg_to_rad(mid.lat_deg), sin_lat, cos_lat);
    cr_sincosf(deg_to_rad(mid.lon_deg), sin_lon, cos_lon);
    const float north = -sin_lat * cos_lon * u[0] - sin_lat * sin_lon * u[1] + cos_lat * u[2];
    const float east = -sin_lon * u[0] + cos_lon * u[1];
    return rad_to_deg(cr_atan2f(std::fabs(east), std::fabs(north)));
}

// ---------------------------------------------------------------- geometry of hops

namespace {

// The elevation from the sine and cosine of half the hop's angle a = d/2R0:
// atan(cot a - k csc a) = atan((cos a - k)/sin a), k = R0/(R0+h).
float elevation_from(float sin_half, float cos_half, float height_km) {
    const float k = R0 / (R0 + height_km);
    return rad_to_deg(cr_atanf((cos_half - k) / sin_half));
}

}  // namespace

float hop_elevation_deg(float hop_km, float height_km) noexcept {
    float s, c;
    cr_sincosf(hop_km / (2.0f * R0), s, c);
    return elevation_from(s, c, height_km);
}

float incidence_angle_deg(float elevation_deg, float height_km) noexcept {
    float sine = R0 * cr_cosf(deg_to_rad(elevation_deg)) / (R0 + height_km);
    if (sine > 1.0f) sine = 1.0f;
    return rad_to_deg(cr_asinf(sine));
}

float max_hop_km(float height_km, float min_elevation_deg) noexcept {
    const float incidence_rad = deg_to_rad(incidence_angle_deg(min_elevation_deg, height_km));
    const float hop = 2.0f * R0 * (model_constants.HALF_PI - deg_to_rad(min_elevation_deg) - incidence_rad);
    return hop < MAX_HOP_LIMIT_KM ? hop : MAX_HOP_LIMIT_KM;
}

// ---------------------------------------------------------------- equations

float f2_reflection_height_km(float m3000) noexcept {
    const float h = 1490.0f / m3000 - 176.0f;
    return h < 500.0f ? h : 500.0f;
}

F2Shape f2_shape(const ControlValues& values, bool limit_dmax) noexcept {
    F2Shape shape;
    float x = values.foe > 0.0f ? values.fof2 / values.foe : 2.0f;
    if (!(x >= 2.0f)) x = 2.0f;
    shape.x = x;
    const float m = values.m3000;
    // (6), the sine's argument in radians.
    shape.b = m - 0.124f + (m * m - 4.0f) * (0.0215f + 0.005f * cr_sinf(7.854f / x - 1.9635f));
    // (5)
    const float x2 = x * x;
    const float x4 = x2 * x2;
    const float x6 = x4 * x2;
    const float dmax = 4780.0f + (12610.0f + 2140.0f / x2 - 49720.0f / x4 + 688900.0f / x6) * (1.0f / shape.b - 0.303f);
    shape.dmax_km = limit_dmax && dmax > MAX_HOP_LIMIT_KM ? MAX_HOP_LIMIT_KM : dmax;
    return shape;
}

float distance_factor(float hop_km, float dmax_km) noexcept {
    const float z = 1.0f - 2.0f * hop_km / dmax_km;
    // (4) by Horner's rule.
    return 0.74f + z * (-0.591f + z * (-0.424f + z * (-0.090f + z * (0.088f + z * (0.181f + z * 0.096f)))));
}

namespace {

// What equation (3) takes of a point's shape: B, dmax and C3000.
struct MufShape {
    float b;
    float dmax_km;
    float c3000;
};

MufShape muf_shape(float b, float dmax_km) {
    // C3000 with d limited to dmax as Cd is, so that a dmax below 3000 km
    // gives C3000 = 1 rather than the polynomial beyond its range.
    return {b, dmax_km, distance_factor(3000.0f < dmax_km ? 3000.0f : dmax_km, dmax_km)};
}

// Equation (3), Cd with d limited to dmax.
float muf_with(float hop_km, const ControlValues& values, const MufShape& shape) {
    const float limited = hop_km < shape.dmax_km ? hop_km : shape.dmax_km;
    const float cd = distance_factor(limited, shape.dmax_km);
    return (1.0f + (cd / shape.c3000) * (shape.b - 1.0f)) * values.fof2 +
           (values.fh * 0.5f) * (1.0f - hop_km / shape.dmax_km);
}

// The shapes of a point with dmax unlimited and as the option limits it
// (one evaluation of equations 5 and 6; the same floats as f2_shape).
void point_shapes(const ControlValues& values, bool limit_dmax, MufShape& unlimited, MufShape& as_limited) {
    const F2Shape raw = f2_shape(values, false);
    unlimited = muf_shape(raw.b, raw.dmax_km);
    const float limited = limit_dmax && raw.dmax_km > MAX_HOP_LIMIT_KM ? MAX_HOP_LIMIT_KM : raw.dmax_km;
    as_limited = limited == raw.dmax_km ? unlimited : muf_shape(raw.b, limited);
}

}  // namespace

float f2_hop_muf(float hop_km, const ControlValues& values, bool limit_dmax) noexcept {
    const F2Shape shape = f2_shape(values, limit_dmax);
    return muf_with(hop_km, values, muf_shape(shape.b, shape.dmax_km));
}

float e_hop_muf(float hop_km, float foe) noexcept {
    const float incidence = incidence_angle_deg(hop_elevation_deg(hop_km, E_LAYER_HEIGHT_KM), E_LAYER_HEIGHT_KM);
    return foe / cr_cosf(deg_to_rad(incidence));
}

float long_path_distance_factor(float d) noexcept {
    // sum c_k d^k, k = 1..7, by Horner's rule (d in km).
    constexpr float C[7] = {29.1996868566837e-6f,  87.4376851991085e-9f,  22.0776941764705e-12f, 102.342990689362e-15f,
                            -92.4986988833091e-18f, 25.8520201885984e-21f, -2.40074637494790e-24f};
    float sum = C[6];
    for (int k = 5; k >= 0; --k) sum = sum * d + C[k];
    return sum * d;
}

float long_path_basic_muf(const ControlValues& values, float hop_km) noexcept {
    const float f4 = 1.1f * values.fof2 * values.m3000;
    const float fz = values.fof2 + values.fh * 0.5f;
    return fz + (f4 - fz) * long_path_distance_factor(hop_km);
}

float long_path_operational_factor(float fbm, float fbm_noon, float fbm_min, float meridian_angle_deg) noexcept {
    const float t = meridian_angle_deg / 90.0f;  // 0 north-south, 1 east-west
    const float w = 0.2f + (0.1f - 0.2f) * t;
    const float x = 0.2f + (1.2f - 0.2f) * t;
    const float y = 0.4f + (0.6f - 0.4f) * t;
    const float low = fbm_min / fbm_noon;
    return 1.2f + w * (fbm / fbm_noon) + x * (cr_cbrtf(fbm_noon / fbm) - 1.0f) + y * (low * low);
}

float frequency_probability(float f, float bmuf, float muf90, float muf10) noexcept {
    if (!(bmuf > 0.0f) || !(muf90 <= bmuf) || !(muf10 >= bmuf) || f != f) return std::nanf("");
    const float lower = muf90 / bmuf;
    const float upper = muf10 / bmuf;
    const float ratio = f / bmuf;
    if (ratio < 1.0f) {
        const float p = 1.3f - 0.8f / (1.0f + (1.0f - ratio) / (1.0f - lower));
        return p < 1.0f ? p : 1.0f;
    }
    if (ratio == 1.0f) return 0.5f;
    const float p = 0.8f / (1.0f + (ratio - 1.0f) / (upper - 1.0f)) - 0.3f;
    return p > 0.0f ? p : 0.0f;
}

float operational_ratio(int month, float mid_lat_deg, bool day, PowerClass power) noexcept {
    // Seasons of the northern hemisphere, the months shifted by six south of the equator.
    int m = ((month - 1) % 12 + 12) % 12 + 1;
    if (mid_lat_deg < 0.0f) m = (m + 5) % 12 + 1;
    // 0 winter (November - February), 1 equinox (March, April, September, October), 2 summer (May - August).
    constexpr int SEASON[12] = {0, 0, 1, 1, 2, 2, 2, 2, 1, 1, 0, 0};
    // [season][power class][day, night]
    constexpr float ROP[3][2][2] = {{{1.20f, 1.30f}, {1.25f, 1.35f}},
                                    {{1.15f, 1.25f}, {1.20f, 1.30f}},
                                    {{1.10f, 1.20f}, {1.15f, 1.25f}}};
    return ROP[SEASON[m - 1]][power == PowerClass::Above30dBW ? 1 : 0][day ? 0 : 1];
}

const char* control_role_name(ControlRole role) noexcept {
    switch (role) {
        case ControlRole::MidPath: return "M";
        case ControlRole::TxPlus1000: return "T+1000";
        case ControlRole::RxMinus1000: return "R-1000";
        case ControlRole::TxPlusHalfHop: return "T+d0/2";
        case ControlRole::RxMinusHalfHop: return "R-d0/2";
    }
    return "?";
}

const char* mode_name(const Mode& mode, char* text) noexcept {
    std::snprintf(text, 16, "%d%s%s", mode.hops, mode.layer == Layer::E ? "E" : "F2",
                  mode.long_path_method ? " (long)" : "");
    return text;
}

// ---------------------------------------------------------------- Circuit

// The control points of a circuit, each made (its place steps and field)
// the first time an hour needs it. Slots: the mid-path point, T+1000,
// R-1000, then T+d/2 and R-d/2 for n = 1 .. MAX_LONG_HOPS hops.
struct Circuit::Points {
    struct Slot {
        bool ready = false;
        ControlRole role = ControlRole::MidPath;
        GeoPoint where;
        float fraction = 0.0f;
        float fh = 0.0f;
        std::optional<PlaceSeries> fof2, m3000, foe;
        // The point in radians and what its sun and foE take of its
        // latitude, the same at every hour.
        float lat_rad = 0.0f;
        float lon_rad = 0.0f;
        SolarLatitude sun_latitude{};
        FoeLatitude foe_latitude{};
    };
    static constexpr int MID = 0, TX_1000 = 1, RX_1000 = 2, HALF_HOP = 3;

    static constexpr int SLOTS = HALF_HOP + 2 * MAX_LONG_HOPS;
    Slot slots[SLOTS];

    static int tx_half_hop(int n) { return HALF_HOP + 2 * (n - 1); }
    static int rx_half_hop(int n) { return HALF_HOP + 2 * (n - 1) + 1; }
    // Every slot to be made again (the series kept are overwritten then).
    void reset() {
        for (Slot& slot : slots) slot.ready = false;
    }
};

// One time: the maps' series angles and the sun's declination and equation of
// time, made once for every point of every circuit at that time.
struct Circuit::Time {
    SeriesTime series;
    float ut;
    SolarTime sun;
    float tan_declination;
    // foE from the sun in closed form (as the map gives it), at this flux.
    bool closed_form_foe = false;
    float flux = 0.0f;

    Time(const MonthlyMap& foe, int month, float ut_h)
        : series(ut_h), ut(ut_h), sun(solar_time_of_month(month, ut_h)), tan_declination(cr_tanf(sun.declination)) {
        closed_form_foe = detail::PlaceAccess::closed_form_foe(foe, month, flux);
    }
};

namespace {

void check_options(const CircuitOptions& options, const char* operation) {
    if (!(options.min_elevation_deg >= 0.0f && options.min_elevation_deg < 45.0f)) {
        throw Error(ErrorKind::Argument, operation, "",
                    "the minimum elevation " + number_text(options.min_elevation_deg) + " is outside 0..45 degrees");
    }
}

void check_ut(float ut, const char* operation) {
    if (!std::isfinite(ut)) throw Error(ErrorKind::Argument, operation, "", "UT " + number_text(ut) + " is not a finite number");
}

// The hops n0 of the lowest F2 mode: the fewest (at most MAX_F2_HOPS) whose
// hop is no longer than the longest hop the layer allows.
int lowest_f2_hops(float distance_km, float longest_hop_km) {
    int n0 = 1;
    while (n0 < MAX_F2_HOPS && distance_km / static_cast<float>(n0) > longest_hop_km) ++n0;
    return n0;
}

}  // namespace

CircuitMonth::CircuitMonth(const CoefficientSet& set, int month, const SolarIndex& index)
    : fof2(set.map(CharacteristicId::fof2, month, index)),
      m3000(set.map(CharacteristicId::m3000f2, month, index, AfterSeries::Unrounded)),
      foe(set.map(CharacteristicId::foe, month, index)) {}

Circuit::Circuit(const CoefficientSet& set, const Path& path, int month, const SolarIndex& index,
                 const CircuitOptions& options)
    : Circuit(CircuitMonth(set, month, index), path, options) {}

Circuit::Circuit(const CircuitMonth& maps, const Path& path, const CircuitOptions& options)
    : path_(path),
      month_(maps.month()),
      index_(maps.index()),
      options_(options),
      fof2_(maps.fof2),
      m3000_(maps.m3000),
      foe_(maps.foe) {
    check_options(options_, "preparing a circuit");
    const float d = path_.distance_km();
    if (d > LONG_METHOD_KM) {
        int n = 1;
        while (d / static_cast<float>(n) > MAX_HOP_LIMIT_KM) ++n;
        if (hop_elevation_deg(d / static_cast<float>(n), LONG_PATH_HEIGHT_KM) < options_.min_elevation_deg) ++n;
        long_hops_ = n;
        meridian_angle_deg_ = path_.mid_path_meridian_angle_deg();
        return;
    }
    for (int n = 1; n <= MAX_F2_HOPS; ++n) {
        cr_sincosf(d / static_cast<float>(n) / (2.0f * R0), f2_half_sin_[n], f2_half_cos_[n]);
    }
    if (d <= E_MODES_KM) {
        const float longest = max_hop_km(E_LAYER_HEIGHT_KM, options_.min_elevation_deg);
        while (e_lowest_hops_ < MAX_E_HOPS && d / static_cast<float>(e_lowest_hops_) > longest) ++e_lowest_hops_;
        for (int n = e_lowest_hops_; n <= MAX_E_HOPS; ++n) {
            // As e_hop_muf takes them: the elevation, the incidence at 110 km and its cosine.
            e_elevation_deg_[n] = hop_elevation_deg(d / static_cast<float>(n), E_LAYER_HEIGHT_KM);
            const float incidence = incidence_angle_deg(e_elevation_deg_[n], E_LAYER_HEIGHT_KM);
            e_cos_incidence_[n] = cr_cosf(deg_to_rad(incidence));
        }
    }
}

CircuitHour Circuit::evaluate(float ut_h) const {
    check_ut(ut_h, "evaluating a circuit");
    Points points;
    return evaluate_with(ut_h, points, nullptr, Time(foe_, month_, ut_h), nullptr, nullptr);
}

namespace {

// The slot made ready: its point, place steps and gyrofrequency.
// The slot's point: at a fraction of the path from T, or from R's end (its
// fraction from T then 1 less it). Made only for a slot not ready yet.
void set_slot_point(Circuit::Points::Slot& slot, ControlRole role, const Path& path, bool from_receiver,
                    float fraction) {
    slot.role = role;
    slot.where = from_receiver ? path.point_at_from_receiver(fraction) : path.point_at(fraction);
    slot.fraction = from_receiver ? 1.0f - fraction : fraction;
    slot.lat_rad = deg_to_rad(slot.where.lat_deg);
    slot.lon_rad = deg_to_rad(slot.where.lon_deg);
    slot.sun_latitude = solar_latitude(slot.lat_rad);
    slot.foe_latitude = foe_latitude(slot.lat_rad);
}

void prepare_slot(Circuit::Points::Slot& slot, ControlRole role, const Path& path, bool from_receiver, float fraction,
                  const MonthlyMap& fof2, const MonthlyMap& m3000, const MonthlyMap& foe) {
    if (slot.ready) return;
    set_slot_point(slot, role, path, from_receiver, fraction);
    const GeoPoint where = slot.where;
    slot.fof2.emplace(fof2.place(where.lat_deg, where.lon_deg));
    slot.m3000.emplace(m3000.place(where.lat_deg, where.lon_deg));
    slot.foe.emplace(foe.place(where.lat_deg, where.lon_deg));
    slot.fh = gyrofrequency_mhz(where.lat_deg, where.lon_deg, MAP_FIELD_HEIGHT_KM);
    slot.ready = true;
}

// foE at the slot's point, as its place gives it: from the sun's angles there
// when foE is the closed form, which are the same floats the place would make.
// The zenith angle into zenith_out when asked (day or night at mid-path).
float foe_at(const Circuit::Points::Slot& slot, const Circuit::Time& time, float* zenith_out) {
    float zenith = 0.0f;
    float noon_zenith = 0.0f;
    if (time.closed_form_foe || zenith_out != nullptr) {
        compute_solar_angles(time.sun, slot.lat_rad, slot.sun_latitude, slot.lon_rad, time.ut, zenith, noon_zenith);
        if (zenith_out != nullptr) *zenith_out = zenith;
    }
    if (!time.closed_form_foe) return slot.foe->at(time.series).median;
    return compute_foe_of_latitude(slot.foe_latitude, slot.lon_rad, zenith, noon_zenith, time.sun.equation_of_time,
                                   time.ut, time.flux, time.tan_declination);
}

// The medians only (foF2's decile ratios are looked up at mid-path alone).
ControlValues values_at(const Circuit::Points::Slot& slot, const Circuit::Time& time, float* zenith_out = nullptr) {
    ControlValues v;
    v.fof2 = detail::PlaceAccess::median(*slot.fof2, time.series);
    v.m3000 = detail::PlaceAccess::median(*slot.m3000, time.series);
    v.foe = foe_at(slot, time, zenith_out);
    v.fh = slot.fh;
    return v;
}

// foF2, M(3000)F2 and fH only: what the long-path method's fBM takes.
ControlValues f2_values_at(const Circuit::Points::Slot& slot, const SeriesTime& time) {
    ControlValues v;
    v.fof2 = detail::PlaceAccess::median(*slot.fof2, time);
    v.m3000 = detail::PlaceAccess::median(*slot.m3000, time);
    v.fh = slot.fh;
    return v;
}

ControlPoint control_point(const Circuit::Points::Slot& slot, const ControlValues& values, float ut) {
    ControlPoint point;
    point.role = slot.role;
    point.where = slot.where;
    point.fraction = slot.fraction;
    point.values = values;
    point.local_time_h = decile_local_time(ut, slot.where.lon_deg);
    return point;
}

float noon_ut(float lon_deg) {
    float ut = real_rem(12.0f - lon_deg / 15.0f, HOURS_PER_DAY);
    if (ut < 0.0f) ut = ut + HOURS_PER_DAY;
    if (ut >= HOURS_PER_DAY) ut = 0.0f;
    return ut;
}

}  // namespace

void Circuit::evaluate_day(std::span<CircuitHour, 24> hours) const {
    Points points;
    float day_fbm[2][DAY_FLOATS];
    const float* day = long_hops_ > 0 ? fill_day(points, day_fbm) : nullptr;
    for (int h = 0; h < 24; ++h) {
        const float ut = static_cast<float>(h);
        hours[h] = evaluate_with(ut, points, day, Time(foe_, month_, ut), nullptr, nullptr);
    }
}

// The long-path method needs each point's fBM at every hour of the day (its
// lowest): made once for all hours. Each end's fBM at UT 0 .. 23 then at its
// local noon, and its foF2 and M(3000)F2 at UT 0 .. 23 (the whole hours take
// them from here).
const float* Circuit::fill_day(Points& points, float (&day_fbm)[2][DAY_FLOATS]) const {
    const int n = long_hops_;
    const float hop = path_.distance_km() / static_cast<float>(n);
    const float fraction = 1.0f / static_cast<float>(2 * n);
    Points::Slot& tx = points.slots[Points::tx_half_hop(n)];
    Points::Slot& rx = points.slots[Points::rx_half_hop(n)];
    prepare_slot(tx, ControlRole::TxPlusHalfHop, path_, false, fraction, fof2_, m3000_, foe_);
    prepare_slot(rx, ControlRole::RxMinusHalfHop, path_, true, fraction, fof2_, m3000_, foe_);
    Points::Slot* ends[2] = {&tx, &rx};
    for (int h = 0; h < 24; ++h) {
        const SeriesTime time(static_cast<float>(h));
        for (int e = 0; e < 2; ++e) {
            const ControlValues values = f2_values_at(*ends[e], time);
            day_fbm[e][h] = long_path_basic_muf(values, hop);
            day_fbm[e][25 + 2 * h] = values.fof2;
            day_fbm[e][25 + 2 * h + 1] = values.m3000;
        }
    }
    for (int e = 0; e < 2; ++e) {
        day_fbm[e][24] = long_path_basic_muf(f2_values_at(*ends[e], SeriesTime(noon_ut(ends[e]->where.lon_deg))), hop);
    }
    return &day_fbm[0][0];
}

// One hour at ut (finite), its series angles and sun made before; the
// mid-path values and zenith angle when given are those of the mid-path slot
// at that time.
CircuitHour Circuit::evaluate_with(float ut, Points& points, const float* day_fbm, const Time& time,
                                   const ControlValues* mid_given, const float* mid_zenith_given) const {
    const ModelConstants& k = model_constants;
    const float distance = path_.distance_km();
    CircuitHour hour;
    hour.ut_h = ut;

    Points::Slot& mid = points.slots[Points::MID];
    prepare_slot(mid, ControlRole::MidPath, path_, false, 0.5f, fof2_, m3000_, foe_);
    float zenith = 0.0f;
    const ControlValues mid_values = mid_given != nullptr ? *mid_given : values_at(mid, time, &zenith);
    if (mid_given != nullptr) zenith = *mid_zenith_given;
    hour.points[hour.point_count++] = control_point(mid, mid_values, ut);

    // Decile ratios and day or night at mid-path, at this hour.
    const float mid_lat_rad = mid.where.lat_deg * k.DEG_TO_RAD;
    const float mid_lon_rad = mid.where.lon_deg * k.DEG_TO_RAD;
    float upper = 0.0f;
    float lower = 0.0f;
    look_up_fof2_decile_ratios_at(mid_lat_rad, mid_lon_rad, month_, ut, fof2_.sunspot_number(), upper, lower);
    // The sun at mid-path is the one its foE took.
    hour.day = zenith < k.HALF_PI;
    hour.reflection_height_km = f2_reflection_height_km(mid_values.m3000);
    MufShape mid_unlimited, mid_limited;
    point_shapes(mid_values, options_.limit_dmax, mid_unlimited, mid_limited);
    hour.mid_dmax_km = mid_limited.dmax_km;
    float rop = operational_ratio(month_, mid.where.lat_deg, hour.day, options_.power);

    if (long_hops_ > 0) {
        // The long-path method: fBM at T+dM/2 and R-dM/2, K from each point's day.
        const int n = long_hops_;
        const float hop = distance / static_cast<float>(n);
        const float fraction = 1.0f / static_cast<float>(2 * n);
        Points::Slot& tx = points.slots[Points::tx_half_hop(n)];
        Points::Slot& rx = points.slots[Points::rx_half_hop(n)];
        prepare_slot(tx, ControlRole::TxPlusHalfHop, path_, false, fraction, fof2_, m3000_, foe_);
        prepare_slot(rx, ControlRole::RxMinusHalfHop, path_, true, fraction, fof2_, m3000_, foe_);
        const float angle = meridian_angle_deg_;
        float fbm[2];
        float operational[2];
        Points::Slot* ends[2] = {&tx, &rx};
        constexpr int DAY = DAY_FLOATS;  // floats of one end in day_fbm
        const int whole_hour = ut >= 0.0f && ut < 24.0f ? static_cast<int>(ut) : -1;
        const bool from_day = day_fbm != nullptr && whole_hour >= 0 && static_cast<float>(whole_hour) == ut;
        for (int e = 0; e < 2; ++e) {
            ControlValues values;
            if (from_day) {
                values.fof2 = day_fbm[e * DAY + 25 + 2 * whole_hour];
                values.m3000 = day_fbm[e * DAY + 25 + 2 * whole_hour + 1];
                values.foe = foe_at(*ends[e], time, nullptr);
                values.fh = ends[e]->fh;
            } else {
                values = values_at(*ends[e], time);
            }
            hour.points[hour.point_count++] = control_point(*ends[e], values, ut);
            fbm[e] = long_path_basic_muf(values, hop);
            const float noon = day_fbm != nullptr
                                   ? day_fbm[e * DAY + 24]
                                   : long_path_basic_muf(f2_values_at(*ends[e], SeriesTime(noon_ut(ends[e]->where.lon_deg))), hop);
            float lowest = 0.0f;
            for (int h = 0; h < 24; ++h) {
                const float v = day_fbm != nullptr
                                    ? day_fbm[e * DAY + h]
                                    : long_path_basic_muf(f2_values_at(*ends[e], SeriesTime(static_cast<float>(h))), hop);
                if (h == 0 || v < lowest) lowest = v;
            }
            operational[e] = long_path_operational_factor(fbm[e], noon, lowest, angle) * fbm[e];
        }
        Mode& mode = hour.modes[hour.mode_count++];
        mode.layer = Layer::F2;
        mode.hops = n;
        mode.long_path_method = true;
        mode.hop_km = hop;
        mode.elevation_deg = hop_elevation_deg(hop, LONG_PATH_HEIGHT_KM);
        mode.muf = fbm[0] < fbm[1] ? fbm[0] : fbm[1];
        hour.bmuf = mode.muf;
        hour.opmuf = operational[0] < operational[1] ? operational[0] : operational[1];
        hour.rop = hour.opmuf / hour.bmuf;
        hour.lower_ratio = lower;
        hour.upper_ratio = upper;
    } else {
        // E modes (D <= 4000 km): foE at mid-path, or the lower of T+1000 and R-1000.
        int e_first = -1;
        if (distance <= E_MODES_KM) {
            float foe = mid_values.foe;
            if (distance > E_MID_PATH_KM) {
                const float fraction = E_CONTROL_KM / distance;
                Points::Slot& tx = points.slots[Points::TX_1000];
                Points::Slot& rx = points.slots[Points::RX_1000];
                prepare_slot(tx, ControlRole::TxPlus1000, path_, false, fraction, fof2_, m3000_, foe_);
                prepare_slot(rx, ControlRole::RxMinus1000, path_, true, fraction, fof2_, m3000_, foe_);
                const ControlValues tx_values = values_at(tx, time);
                const ControlValues rx_values = values_at(rx, time);
                hour.points[hour.point_count++] = control_point(tx, tx_values, ut);
                hour.points[hour.point_count++] = control_point(rx, rx_values, ut);
                foe = tx_values.foe < rx_values.foe ? tx_values.foe : rx_values.foe;
            }
            e_first = hour.mode_count;
            for (int n = e_lowest_hops_; n <= MAX_E_HOPS; ++n) {
                Mode& mode = hour.modes[hour.mode_count++];
                mode.layer = Layer::E;
                mode.hops = n;
                mode.hop_km = distance / static_cast<float>(n);
                mode.elevation_deg = e_elevation_deg_[n];
                mode.muf = foe / e_cos_incidence_[n];  // e_hop_muf
            }
        }
        // F2 modes n0 .. 6.
        const int n0 = lowest_f2_hops(distance, max_hop_km(hour.reflection_height_km, options_.min_elevation_deg));
        const int f2_first = hour.mode_count;
        const float lowest_hop = distance / static_cast<float>(n0);
        if (distance <= hour.mid_dmax_km) {
            for (int n = n0; n <= MAX_F2_HOPS; ++n) {
                Mode& mode = hour.modes[hour.mode_count++];
                mode.hops = n;
                mode.hop_km = distance / static_cast<float>(n);
                mode.muf = muf_with(mode.hop_km, mid_values, mid_limited);
            }
        } else {
            const float fraction = 1.0f / static_cast<float>(2 * n0);
            Points::Slot& tx = points.slots[Points::tx_half_hop(n0)];
            Points::Slot& rx = points.slots[Points::rx_half_hop(n0)];
            prepare_slot(tx, ControlRole::TxPlusHalfHop, path_, false, fraction, fof2_, m3000_, foe_);
            prepare_slot(rx, ControlRole::RxMinusHalfHop, path_, true, fraction, fof2_, m3000_, foe_);
            const ControlValues end_values[2] = {values_at(tx, time), values_at(rx, time)};
            hour.points[hour.point_count++] = control_point(tx, end_values[0], ut);
            hour.points[hour.point_count++] = control_point(rx, end_values[1], ut);
            MufShape unlimited[2], limited[2];
            float lowest_unlimited[2];
            float lowest_muf = 0.0f;
            for (int e = 0; e < 2; ++e) {
                point_shapes(end_values[e], options_.limit_dmax, unlimited[e], limited[e]);
                lowest_unlimited[e] = muf_with(lowest_hop, end_values[e], unlimited[e]);
                const float hop = options_.beyond_dmax == BeyondDmax::AtDmax ? limited[e].dmax_km : lowest_hop;
                const float muf = muf_with(hop, end_values[e], limited[e]);
                if (e == 0 || muf < lowest_muf) lowest_muf = muf;
            }
            for (int n = n0; n <= MAX_F2_HOPS; ++n) {
                Mode& mode = hour.modes[hour.mode_count++];
                mode.hops = n;
                mode.hop_km = distance / static_cast<float>(n);
                if (n == n0) {
                    mode.muf = lowest_muf;
                    continue;
                }
                // The lowest-order MUF times the lower ratio of the two points, dmax not limited.
                float ratio = 0.0f;
                for (int e = 0; e < 2; ++e) {
                    const float r = muf_with(mode.hop_km, end_values[e], unlimited[e]) / lowest_unlimited[e];
                    if (e == 0 || r < ratio) ratio = r;
                }
                mode.muf = lowest_muf * ratio;
            }
        }
        for (int i = f2_first; i < hour.mode_count; ++i) {
            Mode& mode = hour.modes[i];
            mode.layer = Layer::F2;
            mode.elevation_deg = elevation_from(f2_half_sin_[mode.hops], f2_half_cos_[mode.hops], hour.reflection_height_km);
        }
        // The basic MUF: the larger of the lowest-order E and F2 modes.
        hour.basic_mode = f2_first;
        if (e_first >= 0 && hour.modes[e_first].muf > hour.modes[f2_first].muf) hour.basic_mode = e_first;
        hour.bmuf = hour.modes[hour.basic_mode].muf;
        if (hour.modes[hour.basic_mode].layer == Layer::E) {
            lower = E_LOWER_RATIO;
            upper = E_UPPER_RATIO;
            rop = 1.0f;
        }
        hour.lower_ratio = lower;
        hour.upper_ratio = upper;
        hour.rop = rop;
        hour.opmuf = hour.bmuf * rop;
    }
    hour.muf90 = hour.bmuf * hour.lower_ratio;
    hour.muf10 = hour.bmuf * hour.upper_ratio;
    hour.fot = hour.opmuf * hour.lower_ratio;
    hour.hpf = hour.opmuf * hour.upper_ratio;
    return hour;
}

// ---------------------------------------------------------------- CircuitBatch

namespace {

// Circuits made ready together: their control points share the lanes.
constexpr int BATCH_CIRCUITS = 2 * PLACE_LANES;
// Times of one pass: the mid-path values of each circuit kept for them.
constexpr int BATCH_TIMES = 24;

// The hops n0 of the lowest F2 mode when the path is longer than dmax at
// mid-path (T+d0/2 and R-d0/2 are then taken), else 0: the test of
// Circuit::evaluate_with on the same floats.
int beyond_dmax_hops(float distance, const ControlValues& mid_values, const CircuitOptions& options) {
    MufShape unlimited, limited;
    point_shapes(mid_values, options.limit_dmax, unlimited, limited);
    if (distance <= limited.dmax_km) return 0;
    return lowest_f2_hops(distance, max_hop_km(f2_reflection_height_km(mid_values.m3000), options.min_elevation_deg));
}

}  // namespace

struct CircuitBatch::Store {
    std::optional<Circuit> circuits[BATCH_CIRCUITS];
    Circuit::Points points[BATCH_CIRCUITS];
    float day_fbm[BATCH_CIRCUITS][2][Circuit::DAY_FLOATS];
    std::optional<Circuit::Time> times[BATCH_TIMES];
    ControlValues mid_values[BATCH_CIRCUITS][BATCH_TIMES];
    float mid_zenith[BATCH_CIRCUITS][BATCH_TIMES];
    // The slots waiting for their places, made PLACE_LANES at a time.
    Circuit::Points::Slot* waiting[BATCH_CIRCUITS * Circuit::Points::SLOTS];
    int waiting_count = 0;

    // The slot's point noted, its places to come with the next flush.
    void plan(Circuit::Points::Slot& slot, ControlRole role, const Path& path, bool from_receiver, float fraction) {
        if (slot.ready) return;
        set_slot_point(slot, role, path, from_receiver, fraction);
        slot.ready = true;
        waiting[waiting_count++] = &slot;
    }

    void flush(const CircuitMonth& maps) {
        for (int first = 0; first < waiting_count; first += PLACE_LANES) {
            const int count = waiting_count - first < PLACE_LANES ? waiting_count - first : PLACE_LANES;
            float lat[PLACE_LANES], lon[PLACE_LANES], fh[PLACE_LANES];
            std::optional<PlaceSeries>* fof2[PLACE_LANES];
            std::optional<PlaceSeries>* m3000[PLACE_LANES];
            std::optional<PlaceSeries>* foe[PLACE_LANES];
            for (int l = 0; l < count; ++l) {
                Circuit::Points::Slot& slot = *waiting[first + l];
                lat[l] = slot.where.lat_deg;
                lon[l] = slot.where.lon_deg;
                fof2[l] = &slot.fof2;
                m3000[l] = &slot.m3000;
                foe[l] = &slot.foe;
            }
            detail::PlaceAccess::circuit_places(maps.fof2, maps.m3000, maps.foe, lat, lon, count, fof2, m3000, foe, fh);
            for (int l = 0; l < count; ++l) waiting[first + l]->fh = fh[l];
        }
        waiting_count = 0;
    }
};

CircuitBatch::CircuitBatch(const CircuitMonth& maps, const CircuitOptions& options)
    : maps_(maps), options_(options) {
    check_options(options_, "preparing a circuit batch");
    store_ = std::make_unique<Store>();  // after the check: nothing made for options refused
}

CircuitBatch::~CircuitBatch() = default;
CircuitBatch::CircuitBatch(CircuitBatch&&) noexcept = default;
CircuitBatch& CircuitBatch::operator=(CircuitBatch&&) noexcept = default;

void CircuitBatch::evaluate_day(std::span<const Path> paths, std::span<CircuitHour> out) {
    constexpr float DAY[24] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    evaluate(paths, DAY, out);
}

void CircuitBatch::evaluate(std::span<const Path> paths, std::span<const float> ut_h, std::span<CircuitHour> out) {
    const std::size_t times = ut_h.size();
    // The product of the two sizes could overflow: it is formed only where
    // it does not.
    std::size_t wanted = 0;
    const bool wanted_fits = !__builtin_mul_overflow(paths.size(), times, &wanted);
    if (!wanted_fits || out.size() != wanted) {
        throw Error(ErrorKind::Argument, "evaluating circuits", "",
                    "room for " + std::to_string(out.size()) + " hours given for " + std::to_string(paths.size()) +
                        (paths.size() == 1 ? " path" : " paths") + " at " + std::to_string(times) +
                        (times == 1 ? " time" : " times") +
                        (wanted_fits ? " (" + std::to_string(wanted) + " hours)" : std::string(" (more hours than memory holds)")));
    }
    for (const float ut : ut_h) check_ut(ut, "evaluating circuits");
    Store& store = *store_;
    for (std::size_t first = 0; first < paths.size(); first += BATCH_CIRCUITS) {
        const int count = static_cast<int>(paths.size() - first < BATCH_CIRCUITS ? paths.size() - first : BATCH_CIRCUITS);
        // The points each circuit takes at every hour: mid-path, the ends of
        // the long-path method, T+1000 and R-1000 of the E modes.
        for (int c = 0; c < count; ++c) {
            store.circuits[c].emplace(maps_, paths[first + static_cast<std::size_t>(c)], options_);
            const Circuit& circuit = *store.circuits[c];
            Circuit::Points& points = store.points[c];
            points.reset();
            const Path& path = circuit.path_;
            const float distance = path.distance_km();
            store.plan(points.slots[Circuit::Points::MID], ControlRole::MidPath, path, false, 0.5f);
            if (circuit.long_hops_ > 0) {
                const int n = circuit.long_hops_;
                const float fraction = 1.0f / static_cast<float>(2 * n);
                store.plan(points.slots[Circuit::Points::tx_half_hop(n)], ControlRole::TxPlusHalfHop, path, false,
                           fraction);
                store.plan(points.slots[Circuit::Points::rx_half_hop(n)], ControlRole::RxMinusHalfHop, path, true,
                           fraction);
            } else if (distance <= E_MODES_KM && distance > E_MID_PATH_KM) {
                const float fraction = E_CONTROL_KM / distance;
                store.plan(points.slots[Circuit::Points::TX_1000], ControlRole::TxPlus1000, path, false, fraction);
                store.plan(points.slots[Circuit::Points::RX_1000], ControlRole::RxMinus1000, path, true, fraction);
            }
        }
        store.flush(maps_);
        const float* day[BATCH_CIRCUITS];
        for (int c = 0; c < count; ++c) {
            const Circuit& circuit = *store.circuits[c];
            day[c] = circuit.long_hops_ > 0 ? circuit.fill_day(store.points[c], store.day_fbm[c]) : nullptr;
        }
        for (std::size_t t0 = 0; t0 < times; t0 += BATCH_TIMES) {
            const int in_pass = static_cast<int>(times - t0 < BATCH_TIMES ? times - t0 : BATCH_TIMES);
            // The mid-path values of every hour, and the ends beyond dmax
            // that they ask for.
            for (int t = 0; t < in_pass; ++t) {
                store.times[t].emplace(maps_.foe, maps_.month(), ut_h[t0 + static_cast<std::size_t>(t)]);
                for (int c = 0; c < count; ++c) {
                    const Circuit& circuit = *store.circuits[c];
                    Circuit::Points& points = store.points[c];
                    const ControlValues mid =
                        values_at(points.slots[Circuit::Points::MID], *store.times[t], &store.mid_zenith[c][t]);
                    store.mid_values[c][t] = mid;
                    if (circuit.long_hops_ > 0) continue;
                    const int n0 = beyond_dmax_hops(circuit.path_.distance_km(), mid, options_);
                    if (n0 == 0) continue;
                    const float fraction = 1.0f / static_cast<float>(2 * n0);
                    store.plan(points.slots[Circuit::Points::tx_half_hop(n0)], ControlRole::TxPlusHalfHop,
                               circuit.path_, false, fraction);
                    store.plan(points.slots[Circuit::Points::rx_half_hop(n0)], ControlRole::RxMinusHalfHop,
                               circuit.path_, true, fraction);
                }
            }
            store.flush(maps_);
            for (int c = 0; c < count; ++c) {
                const Circuit& circuit = *store.circuits[c];
                CircuitHour* hours = out.data() + (first + static_cast<std::size_t>(c)) * times + t0;
                for (int t = 0; t < in_pass; ++t) {
                    hours[t] = circuit.evaluate_with(ut_h[t0 + static_cast<std::size_t>(t)], store.points[c], day[c],
                                                     *store.times[t], &store.mid_values[c][t], &store.mid_zenith[c][t]);
                }
            }
        }
    }
}

}  // namespace ionoplan
