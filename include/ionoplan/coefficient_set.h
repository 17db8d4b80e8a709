// A folder of monthly coefficient files DISKBJAN.KVD .. DISKBDEC.KVD and the
// evaluation of every characteristic from it.
//
//   ionoplan::CoefficientSet set("coeff");                 // opened once
//   auto index = ionoplan::settle_solar_index(100.0f, 0.0f);
//   ionoplan::Value v = set.evaluate(2, 1, 12.0f, 51.5f, -0.1f, index);
//   // v.median, v.lower, v.upper: foF2 in MHz
//
// A month's file is read, its framing and the header of every map record
// checked, and its records loaded the first time the month is used (under a
// lock; any number of threads may ask at once); a file is never read twice.
// The errors of a month are thrown as ionoplan::Error when the month, or the
// record of the characteristic asked for, is first used, and again at every
// later use. The closed-form characteristics (foE 15, foF1 17) need no file.
//
// Units: universal time in hours; latitude and longitude in degrees (north
// and east positive; latitude -90..90, longitude any finite value); month
// 1..12; the solar index as settled by settle_solar_index.
//
// Thread safety: every member function is const and may be called from any
// number of threads at once, on one set or on many. A set, a MonthlyMap and a
// PlaceSeries may be used from several threads at once.
//
// Allocation: preparing a map for a (characteristic, month, index) allocates
// it once; after that evaluate, MonthlyMap::evaluate, place, PlaceSeries::at
// and evaluate_grid allocate nothing (the worker threads of the grids are
// started with the set).
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "ionoplan/characteristic.h"
#include "ionoplan/grid.h"
#include "ionoplan/solar_index.h"
#include "ionoplan/value.h"

namespace ionoplan {

namespace detail {
struct SetState;
struct PreparedCharacteristic;
struct PlaceAccess;  // the library's own batches of places (the circuit layer's)
// The most UT harmonics a map may have, the size of the series arrays of
// SeriesTime and PlaceSeries (the library holds it to the model's own
// constant at compile time).
inline constexpr int SERIES_HARMONICS = 10;
}  // namespace detail

class PlaceSeries;

// What follows the UT series of a map: the characteristic's own rule (M(3000)F2
// rounded to the nearest 0.05), or nothing, for quantities derived from the
// map's value itself (the MUF(3000)F2 = foF2 x M(3000)F2 of a 3,000 km hop).
enum class AfterSeries { AsTable, Unrounded };

// One characteristic of one month at one solar index, ready to evaluate at
// any place and time (for a map: loaded and interpolated to the sunspot
// number). Cheap to copy; keeps what it needs of its set alive.
class MonthlyMap {
public:
    const Characteristic& characteristic() const noexcept;
    int month() const noexcept;
    const SolarIndex& index() const noexcept;
    // The sunspot number the map is evaluated at (limited to 150 for foF2).
    float sunspot_number() const noexcept;

    // The value at a place and time. Throws Error for a latitude outside
    // -90..90 or a value that is not finite.
    Value evaluate(float ut_h, float lat_deg, float lon_deg) const;

    // The steps of a place that do not depend on time (for a map: modified
    // dip, geographic functions, harmonic sums), for many times after.
    PlaceSeries place(float lat_deg, float lon_deg) const;

    // Every value of the grid into the caller's buffers (see grid.h), spread
    // over the set's worker threads. Throws Error, before anything is
    // written, for a buffer of the wrong size or an axis value out of range.
    void evaluate_grid(const GridAxes& axes, const GridOutput& out) const;

    // Many points: out[k] = evaluate(ut_h[k], lat_deg[k], lon_deg[k]) bit for
    // bit, the places of a map several at a time in vector lanes. Throws
    // Error, before anything is written, for spans of different sizes or a
    // point that evaluate refuses (the first one).
    void evaluate_points(std::span<const float> ut_h, std::span<const float> lat_deg, std::span<const float> lon_deg,
                         std::span<Value> out) const;

private:
    friend class CoefficientSet;
    friend class PlaceSeries;
    friend struct detail::PlaceAccess;

    MonthlyMap(std::shared_ptr<detail::SetState> set, std::shared_ptr<const detail::PreparedCharacteristic> map);
    std::shared_ptr<detail::SetState> set_;
    std::shared_ptr<const detail::PreparedCharacteristic> map_;
};

// The series angles of one universal time, made once for the places of any
// number of maps evaluated at that time (PlaceSeries::at(const SeriesTime&)).
class SeriesTime {
public:
    // Throws Error when ut_h is not finite.
    explicit SeriesTime(float ut_h);
    float ut_h() const noexcept { return ut_h_; }

private:
    friend class PlaceSeries;
    friend struct detail::PlaceAccess;
    float ut_h_ = 0.0f;
    float cos_angle_[detail::SERIES_HARMONICS] = {};
    float sin_angle_[detail::SERIES_HARMONICS] = {};
};

// The time-independent steps of one place of a MonthlyMap.
class PlaceSeries {
public:
    float lat_deg() const noexcept { return lat_deg_; }
    float lon_deg() const noexcept { return lon_deg_; }
    // The value at universal time ut_h (hours). Throws Error when ut_h is
    // not finite.
    Value at(float ut_h) const;
    // The same value, at(time.ut_h()), with the angles made before.
    Value at(const SeriesTime& time) const;

private:
    friend class MonthlyMap;
    friend struct detail::PlaceAccess;
    PlaceSeries() = default;
    std::shared_ptr<const detail::PreparedCharacteristic> map_;
    float lat_deg_ = 0.0f;
    float lon_deg_ = 0.0f;
    float lat_rad_ = 0.0f;
    float lon_rad_ = 0.0f;
    // The harmonic sums of the place: mean, then sine and cosine of each
    // harmonic (the layout of the model's sums).
    float mean_sum_ = 0.0f;
    float cos_sum_[detail::SERIES_HARMONICS] = {};
    float sin_sum_[detail::SERIES_HARMONICS] = {};
    int harmonic_count_ = 0;
};

class CoefficientSet {
public:
    // Opens the folder (nothing is read yet; an empty path is the current
    // directory). threads: the threads of evaluate_grid, the calling thread
    // included; 0 takes every core; more than MAX_THREADS throws Error
    // (ErrorKind::Argument). When fewer threads can be started than asked,
    // the set runs with those: threads() says how many. Throws Error for a
    // folder that is missing (FileMissing) or is not a folder
    // (FileUnreadable, ENOTDIR).
    static constexpr unsigned MAX_THREADS = 1024;
    explicit CoefficientSet(const std::filesystem::path& folder, unsigned threads = 0);
    // The set of default_folder().
    CoefficientSet();
    // The folder the suite's programs would use (ionoplan/coefficient_folder.h):
    // IONOPLAN_COEFF_DIR when set and not empty; else the current directory
    // when it holds a DISKBxxx.KVD; else the installed its set,
    // PREFIX/share/ionoplan/its for the prefix the library was built for;
    // else, for a program whose own file lies in the build tree the library
    // was built in, that tree's its set. Throws Error (FileMissing) naming
    // every place searched when none applies.
    static std::filesystem::path default_folder();
    // The set its, itu or ursi (COEFFICIENT_SET_NAMES), installed or in the
    // build tree as for default_folder(). Throws Error: Argument for another
    // name, FileMissing when the set is in neither place.
    static CoefficientSet named(const std::string& name, unsigned threads = 0);
    ~CoefficientSet();
    // A moved-from set may only be destroyed or assigned to; the maps
    // taken from it stay valid.
    CoefficientSet(CoefficientSet&&) noexcept;
    CoefficientSet& operator=(CoefficientSet&&) noexcept;
    CoefficientSet(const CoefficientSet&) = delete;
    CoefficientSet& operator=(const CoefficientSet&) = delete;

    const std::filesystem::path& folder() const noexcept;
    // The file of a month 1..12 as it is opened (folder / "DISKBJAN.KVD").
    std::filesystem::path month_file(int month) const;
    // Threads that evaluate_grid uses, the calling thread included.
    unsigned thread_count() const noexcept;
    // The threads running (thread_count()), and the threads asked for (0
    // taken as every core): fewer run when no more could be started.
    unsigned threads() const noexcept { return thread_count(); }
    unsigned threads_asked() const noexcept;

    // The SHA-256 (64 hexadecimal digits) of the month's file as it was
    // read, the very bytes every map of the month comes from; reads the
    // month when it is not read yet. Throws the month's file failure.
    std::string month_file_sha256(int month) const;

    // Reads and checks a month's file now, if it has not been read yet, and
    // throws the error of the file when it cannot be read at all (missing,
    // not a coefficient file). Errors of single records are thrown when
    // their characteristic is used.
    void load_month(int month) const;

    // The characteristic prepared for a month and index (the characteristic
    // by name, CharacteristicId::fof2, or from a table number,
    // characteristic_id(2)). Throws Error for a characteristic that is not
    // given, a month outside 1..12, or a
    // coefficient file or record that cannot be used.
    // after: AfterSeries::Unrounded leaves out the rounding after the series
    // (it changes only M(3000)F2).
    MonthlyMap map(CharacteristicId characteristic, int month, const SolarIndex& index,
                   AfterSeries after = AfterSeries::AsTable) const;

    // One value: map(characteristic, month, index).evaluate(ut_h, lat_deg,
    // lon_deg), the prepared maps of the last indices kept for the next call.
    Value evaluate(CharacteristicId characteristic, int month, float ut_h, float lat_deg, float lon_deg,
                   const SolarIndex& index) const;

    // map(characteristic, month, index).evaluate_grid(axes, out).
    void evaluate_grid(CharacteristicId characteristic, int month, const SolarIndex& index, const GridAxes& axes,
                       const GridOutput& out) const;

private:
    std::shared_ptr<detail::SetState> state_;
};

}  // namespace ionoplan
