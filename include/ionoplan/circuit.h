// HF circuits: the frequencies the ionosphere supports between a transmitter
// and a receiver, hour by hour, by the method of ITU-R Recommendation P.533
// (the basic MUF by control points, its spread over the month, the
// operational MUF and the long-path method for paths beyond 9000 km).
//
//   ionoplan::CoefficientSet set("coeff");
//   ionoplan::Path path({51.51f, -0.13f}, {40.71f, -74.01f});   // London - New York
//   ionoplan::Circuit circuit(set, path, 3, ionoplan::index_from_r12(100.0f));
//   ionoplan::CircuitHour hours[24];
//   circuit.evaluate_day(hours);          // UT 0 .. 23
//   // hours[h].bmuf, .muf90, .muf10, .opmuf, .fot, .hpf (MHz)
//
// Units: latitudes and longitudes in degrees (north and east positive),
// distances in km, angles of elevation and bearings in degrees, frequencies
// in MHz, universal time in hours. The path geometry takes the Earth as a
// sphere of radius PATH_EARTH_RADIUS_KM.
//
// The control-point values: foF2 (characteristic 1, at R12 limited to 150
// as the model limits it), M(3000)F2 before its rounding to 0.05, foE (the
// closed form, characteristic 15) and the gyrofrequency fH at 300 km, all at
// the hour asked for; the local time of a point is its local mean solar time
// UT + longitude/15. The decile ratios are those of foF2 (characteristic 2)
// at the mid-path point and its local time; day or night is the sun above or
// below the horizon at mid-path at that hour.
//
// Single precision throughout, with the model's own correctly rounded
// functions, so that every build gives the same floats. A Path, a Circuit
// and the equation routines are reentrant and may be used from any number of
// threads at once; Circuit::evaluate and evaluate_day allocate nothing.
// Points T+x are computed from T and points R-x from R, both with fraction
// x/D, so that the reversed path has the same control points, bit for bit.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "ionoplan/coefficient_set.h"
#include "ionoplan/solar_index.h"

namespace ionoplan {

// Earth radius of the path geometry, km (the model keeps its own radius for
// the geomagnetic field).
inline constexpr float PATH_EARTH_RADIUS_KM = 6371.009f;

struct GeoPoint {
    float lat_deg = 0.0f;  // -90..90, north positive
    float lon_deg = 0.0f;  // east positive, any finite value (points made here: -180..180)
};

// ---------------------------------------------------------------- geometry

// The great-circle path from T to R, short (the default) or long (the other
// way round the Earth).
class Path {
public:
    // Throws Error for a latitude outside -90..90, a value that is not
    // finite, T and R closer than 1 km (no bearing) or within 1 km of
    // antipodal (no single great circle).
    Path(GeoPoint transmitter, GeoPoint receiver, bool long_path = false);

    GeoPoint transmitter() const noexcept { return tx_; }
    GeoPoint receiver() const noexcept { return rx_; }
    bool long_path() const noexcept { return long_; }
    // D, km: the short way, or 2 pi R0 less it for the long path.
    float distance_km() const noexcept { return distance_km_; }
    // Bearings, degrees clockwise from north in [0, 360): at T towards R
    // and at R towards T, along the path (turned by 180 for the long path).
    float bearing_tx_deg() const noexcept { return bearing_tx_deg_; }
    float bearing_rx_deg() const noexcept { return bearing_rx_deg_; }

    // The point at a fraction of the path: 0 at T, 1 at R.
    GeoPoint point_at(float fraction) const noexcept;
    // The point at a fraction of the path counted from R (0 at R, 1 at T),
    // computed from R's end.
    GeoPoint point_at_from_receiver(float fraction) const noexcept;
    // The point km along the path from T (T+km), and the point km back from
    // R (R-km), each computed from its own end with fraction km/D.
    GeoPoint point_from_transmitter(float km) const noexcept;
    GeoPoint point_from_receiver(float km) const noexcept;
    // The acute angle between the path and the meridian at mid-path,
    // degrees: 0 for a north-south path, 90 for an east-west one.
    float mid_path_meridian_angle_deg() const noexcept;

private:
    GeoPoint walk(const float* from, const float* to, float fraction) const noexcept;
    GeoPoint tx_, rx_;
    bool long_ = false;
    float angle_rad_ = 0.0f;  // D / R0
    float distance_km_ = 0.0f;
    float bearing_tx_deg_ = 0.0f;
    float bearing_rx_deg_ = 0.0f;
    float tx_unit_[3] = {};
    float rx_unit_[3] = {};
};

// Elevation angle, degrees, of a hop of ground length hop_km reflected at
// height_km: atan(cot(d/2R0) - R0/(R0+h) csc(d/2R0)).
float hop_elevation_deg(float hop_km, float height_km) noexcept;
// Angle of incidence, degrees, at height_km of a ray leaving the ground at
// elevation_deg: asin(R0 cos(elevation) / (R0 + h)).
float incidence_angle_deg(float elevation_deg, float height_km) noexcept;
// Longest hop, km, at the lowest elevation min_elevation_deg:
// 2 R0 (pi/2 - elevation - incidence), never more than 4000 km.
float max_hop_km(float height_km, float min_elevation_deg = 3.0f) noexcept;
// Longest hop before the 4000 km limit.
inline constexpr float MAX_HOP_LIMIT_KM = 4000.0f;

// ---------------------------------------------------------------- equations

// The values of one control point that the equations take.
struct ControlValues {
    float fof2 = 0.0f;   // MHz
    float m3000 = 0.0f;  // M(3000)F2 before its rounding
    float foe = 0.0f;    // MHz (0: no E layer, x taken as 2)
    float fh = 0.0f;     // gyrofrequency at 300 km, MHz
};

// F2 reflection height at mid-path, km: min(1490/M - 176, 500).
float f2_reflection_height_km(float m3000) noexcept;

// The shape of the F2 layer at a point: x = max(foF2/foE, 2), B (equation
// 6) and dmax (equation 5), km, limited to 4000 km when limit_dmax.
struct F2Shape {
    float x = 2.0f;
    float b = 0.0f;
    float dmax_km = 0.0f;
};
F2Shape f2_shape(const ControlValues& values, bool limit_dmax = true) noexcept;

// Cd (equation 4) of a hop d km with that dmax: 0 at d = 0, 1 at d = dmax.
float distance_factor(float hop_km, float dmax_km) noexcept;

// F2(d)MUF, MHz (equation 3) of a hop d km: Cd with d limited to dmax.
float f2_hop_muf(float hop_km, const ControlValues& values, bool limit_dmax = true) noexcept;

// E(d)MUF = foE sec i, MHz, i the incidence at 110 km of a hop d km.
float e_hop_muf(float hop_km, float foe) noexcept;
inline constexpr float E_LAYER_HEIGHT_KM = 110.0f;

// The long-path distance function fD(d) of a hop d km (a polynomial of
// degree 7; 0.8493 at 2839.7 km, 0.966 at 4000 km).
float long_path_distance_factor(float hop_km) noexcept;
// fBM = fz + (f4 - fz) fD(d), f4 = 1.1 foF2 M, fz = foF2 + fH/2, MHz.
float long_path_basic_muf(const ControlValues& values, float hop_km) noexcept;
// K = 1.2 + W fBM/fBM,noon + X ((fBM,noon/fBM)^(1/3) - 1) + Y (fBM,min/fBM,noon)^2,
// with W, X, Y linear in the angle a (degrees) between the path and the
// meridian at mid-path: (0.2, 0.2, 0.4) at 0, (0.1, 1.2, 0.6) at 90.
float long_path_operational_factor(float fbm, float fbm_noon, float fbm_min, float meridian_angle_deg) noexcept;

// The probability that frequency f is supported on the days of the month,
// given the basic MUF and its deciles (all MHz): 0.9 at MUF90, 0.5 at the
// BMUF, 0.1 at MUF10. Returns NaN when bmuf is not positive or a decile is
// on the wrong side of it.
float frequency_probability(float f_mhz, float bmuf, float muf90, float muf10) noexcept;

// The transmitter's power class for the operational MUF.
enum class PowerClass { UpTo30dBW, Above30dBW };
// Rop of an F2 mode: by the season at mid-path (month and latitude, the
// seasons swapped south of the equator), day or night there, and the class.
float operational_ratio(int month, float mid_lat_deg, bool day, PowerClass power = PowerClass::UpTo30dBW) noexcept;

// ---------------------------------------------------------------- the circuit

// How the text of the method is read beyond dmax: the lowest-order mode at
// T+d0/2 and R-d0/2 with its own hop d = D/n0 (the default; it reproduces the
// published case), or with d = dmax of each point.
enum class BeyondDmax { HopLength, AtDmax };

struct CircuitOptions {
    bool limit_dmax = true;                      // dmax limited to 4000 km in equations 3 and 4
    BeyondDmax beyond_dmax = BeyondDmax::HopLength;
    PowerClass power = PowerClass::UpTo30dBW;    // transmitter EIRP for Rop
    float min_elevation_deg = 3.0f;              // lowest elevation (longest hop, long-path hops)
};

enum class ControlRole : std::uint8_t {
    MidPath,            // M
    TxPlus1000,         // T+1000 (E layer, 2000 < D <= 4000 km)
    RxMinus1000,        // R-1000
    TxPlusHalfHop,      // T+d0/2 (F2, D > dmax), or T+dM/2 (long path)
    RxMinusHalfHop,     // R-d0/2, or R-dM/2
};
// "M", "T+1000", "R-1000", "T+d0/2", "R-d0/2".
const char* control_role_name(ControlRole role) noexcept;

struct ControlPoint {
    ControlRole role = ControlRole::MidPath;
    GeoPoint where;
    float fraction = 0.0f;      // from T
    ControlValues values;
    float local_time_h = 0.0f;  // local mean solar time, 0 <= LT < 24
};

enum class Layer : char { E = 'E', F2 = 'F' };

struct Mode {
    Layer layer = Layer::F2;
    int hops = 1;
    bool long_path_method = false;  // the one mode of the long-path method ("nF2 (long)")
    float hop_km = 0.0f;
    float elevation_deg = 0.0f;     // of a hop at the layer's height (110 km; hr or 300 km for F2)
    float muf = 0.0f;               // MHz
};

// Everything about one hour of the circuit.
struct CircuitHour {
    float ut_h = 0.0f;
    float bmuf = 0.0f;    // basic MUF, MHz
    float muf90 = 0.0f;   // exceeded on 90 % of the days
    float muf10 = 0.0f;   // exceeded on 10 % of the days
    float opmuf = 0.0f;   // operational MUF
    float fot = 0.0f;     // OPMUF90, the frequency of optimum traffic
    float hpf = 0.0f;     // OPMUF10, the highest probable frequency
    float lower_ratio = 0.0f;  // delta-l
    float upper_ratio = 0.0f;  // delta-u
    float rop = 1.0f;     // OPMUF / BMUF
    bool day = false;     // the sun above the horizon at mid-path
    float reflection_height_km = 0.0f;  // hr at mid-path
    float mid_dmax_km = 0.0f;           // dmax at mid-path (as the options limit it)
    int basic_mode = 0;                 // index in modes of the mode that gave the BMUF
    int mode_count = 0;
    Mode modes[9];
    int point_count = 0;
    ControlPoint points[5];

    const Mode& basic() const noexcept { return modes[basic_mode]; }
    // The probability that f (MHz) is supported this hour.
    float probability(float f_mhz) const noexcept { return frequency_probability(f_mhz, bmuf, muf90, muf10); }
};

// The maps a circuit takes for one month and index: foF2, M(3000)F2
// unrounded and foE, prepared once for any number of paths. Throws Error as
// CoefficientSet::map does (a month outside 1..12, a file that is missing or
// unusable). Cheap to copy.
class CircuitMonth {
public:
    CircuitMonth(const CoefficientSet& set, int month, const SolarIndex& index);
    int month() const noexcept { return fof2.month(); }
    const SolarIndex& index() const noexcept { return fof2.index(); }

    MonthlyMap fof2;
    MonthlyMap m3000;
    MonthlyMap foe;
};

// A path for a month and solar index, ready to evaluate at any hour.
class Circuit {
public:
    // Prepares the month's maps (CircuitMonth) and the path; throws Error as
    // CircuitMonth does, or for options out of range.
    Circuit(const CoefficientSet& set, const Path& path, int month, const SolarIndex& index,
            const CircuitOptions& options = {});
    // The same on maps prepared before: allocates nothing.
    Circuit(const CircuitMonth& maps, const Path& path, const CircuitOptions& options = {});

    const Path& path() const noexcept { return path_; }
    int month() const noexcept { return month_; }
    const SolarIndex& index() const noexcept { return index_; }
    const CircuitOptions& options() const noexcept { return options_; }
    // The hop count of the long-path method (paths beyond 9000 km), else 0.
    int long_path_hops() const noexcept { return long_hops_; }

    // One hour. Throws Error when ut_h is not finite.
    CircuitHour evaluate(float ut_h) const;
    // UT 0, 1, ..., 23 into hours (24 of them): the place steps of each
    // control point once for the day. Equal, bit for bit, to evaluate(h).
    void evaluate_day(std::span<CircuitHour, 24> hours) const;

    // The control points of one evaluation, and one time's series angles
    // and sun shared by every point (internal to the library).
    struct Points;
    struct Time;

private:
    friend class CircuitBatch;
    // Floats of one end of the path in the long-path method's day.
    static constexpr int DAY_FLOATS = 25 + 2 * 24;
    const float* fill_day(Points& points, float (&day_fbm)[2][DAY_FLOATS]) const;
    CircuitHour evaluate_with(float ut_h, Points& points, const float* day_fbm, const Time& time,
                              const ControlValues* mid_given, const float* mid_zenith_given) const;

    Path path_;
    int month_;
    SolarIndex index_;
    CircuitOptions options_;
    MonthlyMap fof2_;
    MonthlyMap m3000_;
    MonthlyMap foe_;
    int long_hops_ = 0;
    float meridian_angle_deg_ = 0.0f;  // at mid-path, for the long-path method
    // Per path: the sine and cosine of half the hop angle of n = 1..6 F2
    // hops, and for n = 1..3 E hops their elevation and the cosine of their
    // incidence at 110 km (index n).
    float f2_half_sin_[7] = {};
    float f2_half_cos_[7] = {};
    int e_lowest_hops_ = 1;
    float e_elevation_deg_[4] = {};
    float e_cos_incidence_[4] = {};
};

// Many circuits of one month and index at once (an area map: one
// transmitter, many receivers). The control points of several circuits are
// prepared eight at a time in vector lanes (foF2 and M(3000)F2 with one
// geomagnetic field a point, the gyrofrequency from the same field), then
// each circuit's hours are made as Circuit makes them: the CircuitHour of
// every path and time is Circuit(maps, path, options).evaluate(ut), bit for
// bit.
//
//   ionoplan::CircuitBatch batch(month);                  // once (per thread)
//   batch.evaluate(paths, uts, hours);  // hours[p * uts.size() + t]
//
// The batch holds its working store (about 200 kB, allocated when it is
// made); evaluate allocates nothing. One batch serves one thread at a time;
// a moved-from batch may only be destroyed or assigned to.
class CircuitBatch {
public:
    // Throws Error for options out of range, as Circuit does.
    explicit CircuitBatch(const CircuitMonth& maps, const CircuitOptions& options = {});
    ~CircuitBatch();
    CircuitBatch(CircuitBatch&&) noexcept;
    CircuitBatch& operator=(CircuitBatch&&) noexcept;

    const CircuitMonth& maps() const noexcept { return maps_; }
    const CircuitOptions& options() const noexcept { return options_; }

    // out[p * ut_h.size() + t]: path p at UT ut_h[t]. Throws Error, before
    // anything is written, when out.size() is not paths.size() x
    // ut_h.size() or a UT is not finite.
    void evaluate(std::span<const Path> paths, std::span<const float> ut_h, std::span<CircuitHour> out);
    // UT 0, 1, ..., 23 of every path: out[24 p + h] (24 x paths.size() of
    // them), Circuit::evaluate_day's hours.
    void evaluate_day(std::span<const Path> paths, std::span<CircuitHour> out);

    // The working store (internal to the library).
    struct Store;

private:
    CircuitMonth maps_;
    CircuitOptions options_;
    std::unique_ptr<Store> store_;
};

// The name of a mode: "2F2", "1E", "6F2 (long)".
// Writes into text (at least 16 characters) and returns it.
const char* mode_name(const Mode& mode, char* text) noexcept;

}  // namespace ionoplan
