// The entry points of the web atlas's WebAssembly module: the public library
// (include/ionoplan) evaluated for the page, over the coefficient files the
// page writes into the module's memory file system at /set.
//
// One quantity is prepared at a time (atlas_prepare), then evaluated on a
// grid (atlas_grid) or at one place (atlas_value). Quantities: a
// characteristic number of the library, or 0 for MUF(3000)F2, the basic MUF
// of a 3,000 km hop: median foF2 (at its sunspot limit) times M(3000)F2 as
// its map gives it, before the rounding to 0.05 (as ionmap draws it). Part
// (characteristic 2 only): 0 the median, 1 the lower decile, 2 the upper.
//
// A call that fails returns a negative number and leaves the reason in
// atlas_message(). Nothing here allocates once a grid of a quantity is
// prepared: the series of its places are kept for the next times.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "ionoplan/circuit.h"
#include "ionoplan/ionoplan.h"
#include "model/solar.h"

namespace {

constexpr int MUF3000 = 0;
constexpr int FOF2_WITH_DECILES = 2;

struct Prepared {
    int quantity = -1;
    int part = 0;
    int month = 1;
    ionoplan::SolarIndex index{};
    std::optional<ionoplan::MonthlyMap> map;     // the characteristic, or foF2 of the MUF
    std::optional<ionoplan::MonthlyMap> factor;  // M(3000)F2 unrounded, for the MUF
};

std::optional<ionoplan::CoefficientSet> set;
Prepared prepared;
std::string message;

// The time-independent steps of every node of the last grid (the harmonic
// sums of each place), kept while the quantity, month, index and grid stay
// the same: a move of the UT slider then evaluates only the series in time.
struct SeriesCache {
    int quantity = -1;
    int month = 0;
    float r12 = NAN, flux = NAN;
    std::vector<float> lat, lon;
    std::vector<ionoplan::PlaceSeries> map, factor;
};
SeriesCache cache;

// Whether the steps kept (or the key of the last grid evaluated at once)
// are those of the prepared quantity on this grid.
bool fits(const SeriesCache& cache, const float* lat, int nlat, const float* lon, int nlon) {
    return cache.quantity == prepared.quantity && cache.month == prepared.month && cache.r12 == prepared.index.r12 &&
           cache.flux == prepared.index.flux && cache.lat.size() == static_cast<std::size_t>(nlat) &&
           cache.lon.size() == static_cast<std::size_t>(nlon) && std::equal(cache.lat.begin(), cache.lat.end(), lat) &&
           std::equal(cache.lon.begin(), cache.lon.end(), lon);
}

void fill_cache(const float* lat, int nlat, const float* lon, int nlon) {
    cache = SeriesCache{};
    cache.lat.assign(lat, lat + nlat);
    cache.lon.assign(lon, lon + nlon);
    cache.map.reserve(static_cast<std::size_t>(nlat) * static_cast<std::size_t>(nlon));
    for (int i = 0; i < nlat; ++i) {
        for (int k = 0; k < nlon; ++k) cache.map.push_back(prepared.map->place(lat[i], lon[k]));
    }
    if (prepared.factor) {
        cache.factor.reserve(cache.map.size());
        for (int i = 0; i < nlat; ++i) {
            for (int k = 0; k < nlon; ++k) cache.factor.push_back(prepared.factor->place(lat[i], lon[k]));
        }
    }
    cache.quantity = prepared.quantity;
    cache.month = prepared.month;
    cache.r12 = prepared.index.r12;
    cache.flux = prepared.index.flux;
}

int fail(const std::string& text) {
    message = text;
    return -1;
}

// The value of one evaluation, as the part asks.
float part_of(const ionoplan::Value& value, int part) {
    if (part == 1) return value.lower;
    if (part == 2) return value.upper;
    return value.median;
}

}  // namespace

extern "C" {

// The name ("median foF2") and unit ("MHz", "km" or "") of a
// characteristic, empty for a number the library does not give.
const char* atlas_characteristic_name(int number) {
    static std::string text;
    const ionoplan::Characteristic* found = ionoplan::find_characteristic(number);
    text = found ? std::string(found->name) : std::string();
    return text.c_str();
}
const char* atlas_characteristic_unit(int number) {
    static std::string text;
    const ionoplan::Characteristic* found = ionoplan::find_characteristic(number);
    text = found ? std::string(found->unit) : std::string();
    return text.c_str();
}

// The reason of the last failure.
const char* atlas_message() { return message.c_str(); }

// Opens the coefficient files under folder (one thread: a page has none).
int atlas_open(const char* folder) {
    try {
        set.emplace(folder, 1u);
        return 0;
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

// Prepares a quantity for a month and solar index (R12, else FLUX when R12
// is 0, as the report programs settle them). Fails with the library's reason
// where the set does not hold the quantity's map for the month.
int atlas_prepare(int quantity, int part, int month, float r12, float flux) {
    if (!set) return fail("no coefficient set is open");
    try {
        Prepared next;
        next.quantity = quantity;
        next.part = quantity == FOF2_WITH_DECILES ? part : 0;
        next.month = month;
        next.index = ionoplan::settle_solar_index(r12, flux);
        if (quantity == MUF3000) {
            next.map = set->map(ionoplan::CharacteristicId::fof2, month, next.index);
            next.factor =
                set->map(ionoplan::CharacteristicId::m3000f2, month, next.index, ionoplan::AfterSeries::Unrounded);
        } else {
            // A number the table does not give is refused by map() itself.
            next.map = set->map(ionoplan::CharacteristicId{quantity}, month, next.index);
        }
        prepared = std::move(next);
        return 0;
    } catch (const std::exception& error) {
        prepared = Prepared{};
        return fail(error.what());
    }
}

// The index in effect of the prepared quantity, and the sunspot number its
// map is evaluated at (foF2, and so the MUF, limited to 150).
float atlas_r12() { return prepared.index.r12; }
float atlas_flux() { return prepared.index.flux; }
float atlas_sunspot_number() {
    if (!prepared.map) return NAN;
    return prepared.map->sunspot_number();
}

// The prepared quantity at one place and time; NaN when none is prepared or
// the place is out of range.
float atlas_value(float ut_h, float lat_deg, float lon_deg) {
    if (!prepared.map) return NAN;
    try {
        const ionoplan::Value value = prepared.map->evaluate(ut_h, lat_deg, lon_deg);
        if (prepared.quantity == MUF3000)
            return value.median * prepared.factor->evaluate(ut_h, lat_deg, lon_deg).median;
        return part_of(value, prepared.part);
    } catch (const std::exception& error) {
        message = error.what();
        return NAN;
    }
}

// The prepared quantity on the whole grid at once (MonthlyMap::evaluate_grid).
void grid_direct(float ut_h, const float* lat, int nlat, const float* lon, int nlon, float* out) {
    const std::size_t size = static_cast<std::size_t>(nlat) * static_cast<std::size_t>(nlon);
    const ionoplan::GridAxes axes{
        {&ut_h, 1}, {lat, static_cast<std::size_t>(nlat)}, {lon, static_cast<std::size_t>(nlon)}};
    const std::span<float> values(out, size);
    static std::vector<float> spare_a, spare_b;
    if (prepared.quantity == MUF3000) {
        prepared.map->evaluate_grid(axes, {values, {}, {}});
        spare_a.resize(size);
        prepared.factor->evaluate_grid(axes, {spare_a, {}, {}});
        for (std::size_t k = 0; k < size; ++k) values[k] = values[k] * spare_a[k];
    } else if (prepared.part == 0) {
        prepared.map->evaluate_grid(axes, {values, {}, {}});
    } else {
        // The library gives the deciles together, with the median.
        spare_a.resize(size);
        spare_b.resize(size);
        if (prepared.part == 1) {
            prepared.map->evaluate_grid(axes, {spare_a, values, spare_b});
        } else {
            prepared.map->evaluate_grid(axes, {spare_a, spare_b, values});
        }
    }
}

// The prepared quantity on the grid lat x lon at one time into out
// (nlat * nlon floats, C order [lat][lon]). The first grid of a quantity,
// month and index is evaluated at once; a second time of the same (the UT
// slider moved) prepares the series of every place (MonthlyMap::place) and
// keeps them, so that each later time evaluates only the series in time
// (PlaceSeries::at: the library's values of MonthlyMap::evaluate). The
// closed forms (foE, foF1) have no sums to keep.
int atlas_grid(float ut_h, const float* lat, int nlat, const float* lon, int nlon, float* out) {
    if (!prepared.map) return fail("no quantity is prepared");
    if (nlat <= 0 || nlon <= 0) return fail("the grid is empty");
    static SeriesCache last_direct;  // the key of the last grid evaluated at once
    try {
        const bool closed_form = prepared.map->characteristic().method != ionoplan::Method::Map;
        if (!closed_form && !fits(cache, lat, nlat, lon, nlon) && fits(last_direct, lat, nlat, lon, nlon)) {
            fill_cache(lat, nlat, lon, nlon);
        }
        if (closed_form || !fits(cache, lat, nlat, lon, nlon)) {
            grid_direct(ut_h, lat, nlat, lon, nlon, out);
            last_direct.quantity = prepared.quantity;
            last_direct.month = prepared.month;
            last_direct.r12 = prepared.index.r12;
            last_direct.flux = prepared.index.flux;
            last_direct.lat.assign(lat, lat + nlat);
            last_direct.lon.assign(lon, lon + nlon);
            return 0;
        }
        const std::size_t size = cache.map.size();
        if (prepared.quantity == MUF3000) {
            for (std::size_t k = 0; k < size; ++k)
                out[k] = cache.map[k].at(ut_h).median * cache.factor[k].at(ut_h).median;
        } else {
            for (std::size_t k = 0; k < size; ++k) out[k] = part_of(cache.map[k].at(ut_h), prepared.part);
        }
        return 0;
    } catch (const std::exception& error) {
        cache = SeriesCache{};
        return fail(error.what());
    }
}

// The circuits of the last area grid of more than one node: the path from
// the transmitter to each node, and the basic MUF of every time asked for so
// far, so that each circuit is evaluated once a time (a move of the UT slider
// back to a time seen before evaluates nothing; a new time adds its row).
struct AreaCache {
    float tx_lat = NAN, tx_lon = NAN;
    int long_path = -1;
    int month = 0;
    float r12 = NAN, flux = NAN;
    std::vector<float> lat, lon;
    std::vector<ionoplan::Path> paths;
    std::vector<std::size_t> nodes;  // the node (lat index x nlon + lon index) of each path
    std::vector<float> times;        // the times evaluated, in the order asked
    std::vector<float> bmuf;         // [time][node], NaN where no path
};
AreaCache area;

// More times than a day of quarter hours, or more than 16 MB of values
// (a fine grid): the times kept are dropped.
constexpr std::size_t AREA_TIMES = 100;
constexpr std::size_t AREA_KEPT_FLOATS = 4u << 20;

bool same_float(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The basic MUF of the circuit from a transmitter to each node of the grid
// lat x lon at one time into out (C order [lat][lon]): the library's
// circuits of the paths (CircuitBatch, the values of Circuit), as ionpath and
// ionmap area compute them; NaN at the transmitter and its antipode, where
// no single great circle joins them. The month's maps are prepared once for
// the month and index, the paths once for the transmitter and the grid.
int atlas_area_grid(float tx_lat, float tx_lon, int long_path, int month, float r12, float flux, float ut_h,
                    const float* lat, int nlat, const float* lon, int nlon, float* out) {
    if (!set) return fail("no coefficient set is open");
    if (nlat <= 0 || nlon <= 0) return fail("the grid is empty");
    static std::optional<ionoplan::CircuitMonth> maps;
    static std::optional<ionoplan::CircuitBatch> batch;
    static std::vector<ionoplan::CircuitHour> hours;
    constexpr std::size_t RUN = 64;  // paths a call of the batch
    try {
        const ionoplan::SolarIndex index = ionoplan::settle_solar_index(r12, flux);
        if (!maps || maps->month() != month || maps->index().r12 != index.r12 || maps->index().flux != index.flux) {
            area = AreaCache{};
            batch.reset();
            maps.reset();
            maps.emplace(*set, month, index);
        }
        if (!batch) batch.emplace(*maps);
        const ionoplan::GeoPoint from{tx_lat, tx_lon};
        if (nlat == 1 && nlon == 1) {  // one place (the pointer's readout): the grid's circuits kept
            float value = NAN;
            try {
                value = ionoplan::Circuit(*maps, ionoplan::Path(from, {lat[0], lon[0]}, long_path != 0)).evaluate(ut_h).bmuf;
            } catch (const ionoplan::Error&) {
            }
            out[0] = value;
            return 0;
        }
        const std::size_t size = static_cast<std::size_t>(nlat) * static_cast<std::size_t>(nlon);
        if (!std::isfinite(ut_h)) {  // no time: no circuit, NaN at every node
            std::fill_n(out, size, NAN);
            return 0;
        }
        const bool same_grid = same_float(area.tx_lat, tx_lat) && same_float(area.tx_lon, tx_lon) &&
                               area.long_path == long_path && area.month == month && area.r12 == index.r12 &&
                               area.flux == index.flux && area.lat.size() == static_cast<std::size_t>(nlat) &&
                               area.lon.size() == static_cast<std::size_t>(nlon) &&
                               std::equal(area.lat.begin(), area.lat.end(), lat, same_float) &&
                               std::equal(area.lon.begin(), area.lon.end(), lon, same_float);
        if (!same_grid) {
            area = AreaCache{};
            area.lat.assign(lat, lat + nlat);
            area.lon.assign(lon, lon + nlon);
            area.paths.reserve(size);
            area.nodes.reserve(size);
            for (int i = 0; i < nlat; ++i) {
                for (int k = 0; k < nlon; ++k) {
                    try {
                        area.paths.emplace_back(from, ionoplan::GeoPoint{lat[i], lon[k]}, long_path != 0);
                        area.nodes.push_back(static_cast<std::size_t>(i) * static_cast<std::size_t>(nlon) +
                                             static_cast<std::size_t>(k));
                    } catch (const ionoplan::Error&) {
                    }
                }
            }
            // Set last: a failure above leaves no key that could match.
            area.tx_lat = tx_lat;
            area.tx_lon = tx_lon;
            area.long_path = long_path;
            area.month = month;
            area.r12 = index.r12;
            area.flux = index.flux;
        }
        std::size_t row = 0;
        while (row < area.times.size() && !same_float(area.times[row], ut_h)) ++row;
        if (row == area.times.size()) {
            const std::size_t kept_times = std::clamp<std::size_t>(AREA_KEPT_FLOATS / size, 1, AREA_TIMES);
            if (area.times.size() >= kept_times) {
                area.times.clear();
                area.bmuf.clear();
                row = 0;
            }
            const std::size_t first = area.bmuf.size();
            area.bmuf.resize(first + size, NAN);
            hours.resize(RUN);
            for (std::size_t p = 0; p < area.paths.size(); p += RUN) {
                const std::size_t count = std::min(RUN, area.paths.size() - p);
                batch->evaluate({area.paths.data() + p, count}, {&ut_h, 1}, {hours.data(), count});
                for (std::size_t q = 0; q < count; ++q) area.bmuf[first + area.nodes[p + q]] = hours[q].bmuf;
            }
            area.times.push_back(ut_h);  // last: a time that failed is not kept
        }
        std::copy_n(area.bmuf.data() + row * size, size, out);
        return 0;
    } catch (const std::exception& error) {
        area = AreaCache{};
        batch.reset();
        maps.reset();
        return fail(error.what());
    }
}

// The circuit from one place to another for every whole UT hour 0..23 into
// out (24 x 4 floats: BMUF, OPMUF, FOT, HPF of each hour), as ionpath's hour
// table gives them (Circuit::evaluate_day).
int atlas_circuit_day(float tx_lat, float tx_lon, float rx_lat, float rx_lon, int long_path, int month, float r12,
                      float flux, float* out) {
    if (!set) return fail("no coefficient set is open");
    try {
        const ionoplan::Path path({tx_lat, tx_lon}, {rx_lat, rx_lon}, long_path != 0);
        const ionoplan::Circuit circuit(*set, path, month, ionoplan::settle_solar_index(r12, flux));
        static ionoplan::CircuitHour hours[24];
        circuit.evaluate_day(hours);
        for (int h = 0; h < 24; ++h) {
            out[4 * h] = hours[h].bmuf;
            out[4 * h + 1] = hours[h].opmuf;
            out[4 * h + 2] = hours[h].fot;
            out[4 * h + 3] = hours[h].hpf;
        }
        return 0;
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

// The solar zenith angle, degrees, of the model's own solar geometry for
// the month (its mid-month declination and equation of time).
float atlas_zenith_deg(int month, float ut_h, float lat_deg, float lon_deg) {
    constexpr float DEGREE = 0.0174532925f;
    float zenith = 0.0f, noon = 0.0f, declination = 0.0f, equation = 0.0f;
    compute_solar_geometry_of_month(month, lat_deg * DEGREE, lon_deg * DEGREE, ut_h, zenith, noon, declination,
                                    equation);
    return zenith / DEGREE;
}

// Night on the grid lat x lon at one time: out (nlat * nlon bytes, C order
// [lat][lon]) 1 where the model's solar zenith angle is above 90 degrees.
void atlas_night_grid(int month, float ut_h, const float* lat, int nlat, const float* lon, int nlon,
                      unsigned char* out) {
    constexpr float DEGREE = 0.0174532925f;
    constexpr float RIGHT_ANGLE = 1.57079633f;
    for (int i = 0; i < nlat; ++i) {
        for (int k = 0; k < nlon; ++k) {
            float zenith = 0.0f, noon = 0.0f, declination = 0.0f, equation = 0.0f;
            compute_solar_geometry_of_month(month, lat[i] * DEGREE, lon[k] * DEGREE, ut_h, zenith, noon, declination,
                                            equation);
            out[i * nlon + k] = zenith > RIGHT_ANGLE ? 1 : 0;
        }
    }
}

// The model field's modified dip at the maps' height, degrees (the dip
// equator is where it changes sign).
float atlas_modified_dip(float lat_deg, float lon_deg) { return ionoplan::modified_dip_deg(lat_deg, lon_deg); }

}  // extern "C"
