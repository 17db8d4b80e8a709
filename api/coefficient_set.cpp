// CoefficientSet, MonthlyMap and PlaceSeries over the reentrant model core.
//
// Notation: ut universal time, hours; lat, lon geographic latitude and
// longitude, degrees at the interface and radians (converted with the
// model's DEG_TO_RAD, as the report programs convert) inside; R the
// sunspot number a characteristic is evaluated at (R12, limited to 150 for
// foF2); FLUX the 10.7 cm flux.
//
// A month's file is read whole once, under the set's lock, and every one of
// its nine records is framed, loaded and its header checked from those
// bytes with the model's loader; the outcome of each record (its map or its
// failure) is kept for the life of the set.
#include "ionoplan/coefficient_set.h"

#include "ionoplan/coefficient_folder.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "model/sha256.h"
#include "place_access.h"
#include "worker_pool.h"
#include "ionoplan/field.h"
#include "ionoplan/error.h"
#include "model/coefficient_file.h"
#include "model/coefficient_format.h"
#include "model/deciles.h"
#include "model/lanes/place_lanes.h"
#include "model/map_core.h"
#include "model/records.h"
#include "model/characteristic_table.h"
#include "model/solar_layers.h"

namespace ionoplan {

namespace detail {

// One record of a month: its loaded map, or why it cannot be used.
struct MonthRecord {
    bool usable = false;
    LoadFailure failure;
    std::unique_ptr<LoadedMap> map;
};

struct MonthData {
    std::atomic<bool> read{false};
    bool file_usable = false;
    LoadFailure file_failure;
    ErrorKind file_failure_kind = ErrorKind::FileUnreadable;
    int file_errno = 0;  // of the failed open or read
    std::string sha256;  // of the bytes read, the very ones the maps came from
    MonthRecord records[MAP_RECORD_COUNT];
};

// What a MonthlyMap evaluates.
struct PreparedCharacteristic {
    const CharacteristicEntry* entry = nullptr;  // the model's table row
    const Characteristic* info = nullptr;        // the public view of it
    int month = 0;
    SolarIndex index{};
    float sunspot_number = 0.0f;  // R the map is evaluated at
    bool rounded = true;          // the table's rounding after the series is applied
    std::string file;             // the month's file (maps), for the failures
    PreparedMap map;              // maps only
};

struct SetState {
    std::filesystem::path folder;
    std::mutex load_mutex;
    MonthData months[12];
    WorkerPool pool;

    // The maps prepared last by CoefficientSet::evaluate.
    static constexpr int CACHE_SLOTS = 8;
    struct CacheSlot {
        int characteristic = 0;
        int month = 0;
        float r12 = 0.0f;
        float flux = 0.0f;
        IndexKind given = IndexKind::R12;
        std::shared_ptr<const PreparedCharacteristic> map;
    };
    std::mutex cache_mutex;
    CacheSlot cache[CACHE_SLOTS];
    int next_slot = 0;

    SetState(const std::filesystem::path& path, unsigned threads) : folder(path), pool(threads) {}
};

}  // namespace detail

namespace {

using detail::MonthData;
using detail::PreparedCharacteristic;
using detail::SetState;

[[noreturn]] void throw_failure(const LoadFailure& failure, ErrorKind kind, int system_error = 0) {
    throw Error(kind, failure.operation, failure.file, failure.condition, system_error);
}

[[noreturn]] void throw_file_failure(const MonthData& data) {
    throw_failure(data.file_failure, data.file_failure_kind, data.file_errno);
}

// An empty folder is the current directory: the file is opened by its plain
// name, as the report programs open it.
std::filesystem::path file_of_month(const std::filesystem::path& folder, int month) {
    const std::string name(coefficient_file_name(month));
    return folder.empty() ? std::filesystem::path(name) : folder / name;
}

// Reads the whole file; false with `failure` when it cannot be.
bool read_whole_file(const std::string& path, std::vector<unsigned char>& bytes, LoadFailure& failure, ErrorKind& kind,
                     int& system_error) {
    auto fail = [&](const std::string& condition, ErrorKind what, int error) {
        failure = {"reading coefficient file", path, condition};
        kind = what;
        system_error = error;
        return false;
    };
    int fd;
    do {
        // O_NONBLOCK: a FIFO in the folder is refused below, not waited on.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        return fail(std::string("cannot open the file: ") + std::strerror(error),
                    error == ENOENT ? ErrorKind::FileMissing : ErrorKind::FileUnreadable, error);
    }
    // A regular file (after following links) of at most the largest
    // coefficient file's size; never read past that bound.
    struct stat status{};
    const std::string refusal = ::fstat(fd, &status) == 0 ? coefficient_file_refusal(status) : std::strerror(errno);
    if (!refusal.empty()) {
        ::close(fd);
        return fail(refusal, ErrorKind::FileUnreadable, S_ISDIR(status.st_mode) ? EISDIR : 0);
    }
    unsigned char buffer[65536];
    while (bytes.size() <= MAX_COEFFICIENT_FILE_BYTES) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return fail("read error at byte offset " + std::to_string(bytes.size()) + ": " + std::strerror(error),
                        ErrorKind::FileUnreadable, error);
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    if (bytes.size() > MAX_COEFFICIENT_FILE_BYTES) {  // it grew while it was read
        return fail("the file holds more than the " + std::to_string(MAX_COEFFICIENT_FILE_BYTES) +
                        " bytes of the largest coefficient file",
                    ErrorKind::FileUnreadable, 0);
    }
    return true;
}

// The month's data, read at its first use (under the set's lock).
const MonthData& month_data(SetState& state, int month) {
    MonthData& data = state.months[month - 1];
    if (data.read.load(std::memory_order_acquire)) return data;
    std::lock_guard<std::mutex> lock(state.load_mutex);
    if (data.read.load(std::memory_order_relaxed)) return data;

    const std::string path = file_of_month(state.folder, month).string();
    std::vector<unsigned char> bytes;
    data.file_usable = read_whole_file(path, bytes, data.file_failure, data.file_failure_kind, data.file_errno);
    if (data.file_usable) {
        data.sha256 = sha256_hex({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        for (int32_t record = 1; record <= MAP_RECORD_COUNT; ++record) {
            detail::MonthRecord& slot = data.records[record - 1];
            auto map = std::make_unique<LoadedMap>();
            slot.usable = read_map_record_bytes(bytes.data(), bytes.size(), path.c_str(), record, *map, slot.failure) &&
                          check_map_header(map->header, map->fourier_term_count, map->geo_function_count,
                                           path.c_str(), record, slot.failure);
            if (slot.usable) slot.map = std::move(map);
        }
    }
    data.read.store(true, std::memory_order_release);
    return data;
}

void require_month(const SetState& state, int month, const char* operation) {
    if (month < 1 || month > 12) {
        throw Error(ErrorKind::Argument, operation, state.folder.string(), "month " + std::to_string(month) + " is outside 1..12");
    }
}

std::shared_ptr<const PreparedCharacteristic> prepare(SetState& state, int number, int month,
                                                      const SolarIndex& index) {
    const char* operation = "preparing a characteristic";
    const Characteristic* info = find_characteristic(number);
    if (info == nullptr) {
        std::string given;
        for (const Characteristic& each : characteristics()) given += (given.empty() ? "" : " ") + std::to_string(each.number);
        throw Error(ErrorKind::Argument, operation, state.folder.string(),
                    "characteristic " + std::to_string(number) + " is not given (" + given + ")");
    }
    require_month(state, month, operation);
    if (!std::isfinite(index.r12) || !std::isfinite(index.flux)) {
        throw Error(ErrorKind::Argument, operation, "", "solar index R12 " + number_text(index.r12) + ", FLUX " + number_text(index.flux) +
                                       " is not a pair of finite numbers");
    }
    auto prepared = std::make_shared<PreparedCharacteristic>();
    prepared->entry = ::find_characteristic(number);
    prepared->info = info;
    prepared->month = month;
    prepared->index = index;
    prepared->sunspot_number = ::effective_sunspot_number(*prepared->entry, index.r12);
    if (is_map_characteristic(*prepared->entry)) {
        const MonthData& data = month_data(state, month);
        if (!data.file_usable) throw_file_failure(data);
        const detail::MonthRecord& record = data.records[prepared->entry->record - 1];
        if (!record.usable) throw_failure(record.failure, ErrorKind::FileMalformed);
        const LoadedMap& loaded = *record.map;
        const CharacteristicEntry& computed = *::find_characteristic(prepared->entry->evaluated_as);
        prepare_map(loaded.coefficients, loaded.header, loaded.fourier_term_count, loaded.geo_function_count,
                    computed, prepared->sunspot_number, prepared->map);
        prepared->file = file_of_month(state.folder, month).string();
    }
    return prepared;
}

bool is_map(const PreparedCharacteristic& map) { return is_map_characteristic(*map.entry); }

// The series value as the characteristic gives it, or as the map gives it
// when the map was prepared unrounded.
float finished(const PreparedCharacteristic& map, float series_value) {
    return map.rounded ? value_after_series(*map.entry, series_value) : series_value;
}

const char* EVALUATING = "evaluating";

[[noreturn]] void throw_evaluation(const PreparedCharacteristic& map, const std::string& condition) {
    throw Error(ErrorKind::Argument, std::string(EVALUATING) + " characteristic " + std::to_string(map.entry->number), map.file, condition);
}

void require_latitude(const PreparedCharacteristic& map, float lat_deg) {
    if (!(lat_deg >= -90.0f && lat_deg <= 90.0f)) {
        throw_evaluation(map, "latitude " + number_text(lat_deg) + " is outside -90..90 degrees");
    }
}

void require_finite(const PreparedCharacteristic& map, float value, const char* what) {
    if (!std::isfinite(value)) throw_evaluation(map, std::string(what) + " " + number_text(value) + " is not a finite number");
}

float to_rad(float deg) { return deg * model_constants.DEG_TO_RAD; }

// The value of a map characteristic at one time from the sums of its place.
Value map_value(const PreparedCharacteristic& map, const PlaceSums& sums, const SeriesAngles& angles, float ut,
                float lat_rad, float lon_rad) {
    Value value;
    value.median = finished(map, evaluate_series(sums, angles));
    if (map.entry->with_deciles) {
        float upper_ratio = 0.0f;
        float lower_ratio = 0.0f;
        look_up_fof2_decile_ratios_at(lat_rad, lon_rad, map.month, ut, map.sunspot_number, upper_ratio, lower_ratio);
        fof2_decile_values(value.median, upper_ratio, lower_ratio, value.lower, value.upper);
        value.has_deciles = true;
    }
    return value;
}

// foE or foF1: the latitude on a fresh copy (foE may limit it).
float closed_form_value(const PreparedCharacteristic& map, float ut, float lat_rad, float lon_rad) {
    float lat_work = lat_rad;
    float declination = 0.0f;
    return compute_solar_layer_at(*map.entry, lat_work, lon_rad, map.month, ut, map.sunspot_number, map.index.flux,
                                  declination);
}

// The value at a place and time, every step made here.
Value evaluate_at(const PreparedCharacteristic& map, float ut, float lat_deg, float lon_deg) {
    require_latitude(map, lat_deg);
    require_finite(map, lon_deg, "longitude");
    require_finite(map, ut, "UT");
    const float lat_rad = to_rad(lat_deg);
    const float lon_rad = to_rad(lon_deg);
    if (!is_map(map)) {
        Value value;
        value.median = closed_form_value(map, ut, lat_rad, lon_rad);
        return value;
    }
    // The time's angles first: they do not wait for the place, so the
    // processor works on them while the field step's long chain of
    // dependent operations runs (the same floats in either order).
    SeriesAngles angles;
    compute_series_angles(ut, map.map.order_limit[9], angles);
    PlaceSums sums;
    compute_place(map.map, lat_rad, lon_rad, sums);
    return map_value(map, sums, angles, ut, lat_rad, lon_rad);
}

// ---------------------------------------------------------------- grids

// Places are taken in blocks: the sums of a block are made once and then
// every time is run over them, the series' cosines and sines once per time
// and block.
constexpr std::size_t BLOCK_PLACES = 256;
static_assert(BLOCK_PLACES % PLACE_LANES == 0, "a block is whole groups of lanes");

struct GridJob {
    const PreparedCharacteristic* map;
    const GridAxes* axes;
    const GridOutput* out;
    std::size_t blocks_per_row;
    std::size_t block_width;  // places of a block, whole groups of lanes; the row's last block may have fewer
    std::size_t block_count;
    // On a cache line of its own: every thread takes its blocks from it,
    // and the fields above are read by all of them on every block.
    alignas(64) std::atomic<std::size_t> next_block{0};
};

void run_block(const GridJob& job, std::size_t block) {
    const PreparedCharacteristic& map = *job.map;
    const GridAxes& axes = *job.axes;
    const GridOutput& out = *job.out;
    const std::size_t lat_count = axes.lat_deg.size();
    const std::size_t lon_count = axes.lon_deg.size();
    const std::size_t i = block / job.blocks_per_row;
    const std::size_t first = (block % job.blocks_per_row) * job.block_width;
    const std::size_t last = first + job.block_width < lon_count ? first + job.block_width : lon_count;
    const float lat_rad = to_rad(axes.lat_deg[i]);
    const bool deciles = map.entry->with_deciles && !out.lower.empty();
    // Whether finished() changes a series value (M(3000)F2's rounding).
    const bool rounds = map.rounded && map.entry->rounded_to_twentieth;

    if (is_map(map)) {
        // PLACE_LANES places at a time; the last group of a block filled up
        // with its last place, whose copies are computed and not stored.
        constexpr std::size_t GROUPS = BLOCK_PLACES / PLACE_LANES;
        PlaceSumsLanes sums[GROUPS];
        const std::size_t count = last - first;
        const std::size_t groups = (count + PLACE_LANES - 1) / PLACE_LANES;
        for (std::size_t group = 0; group < groups; ++group) {
            float lat_lanes[PLACE_LANES];
            float lon_lanes[PLACE_LANES];
            for (std::size_t l = 0; l < PLACE_LANES; ++l) {
                const std::size_t place = group * PLACE_LANES + l;
                lat_lanes[l] = lat_rad;
                lon_lanes[l] = to_rad(axes.lon_deg[first + (place < count ? place : count - 1)]);
            }
            compute_places(map.map, lat_lanes, lon_lanes, sums[group]);
        }
        for (std::size_t t = 0; t < axes.ut_h.size(); ++t) {
            const float ut = axes.ut_h[t];
            SeriesAngles angles;
            compute_series_angles(ut, map.map.order_limit[9], angles);
            const std::size_t row = (t * lat_count + i) * lon_count;
            // The series values straight into the row; then the rule after
            // the series and the deciles where there are any.
            evaluate_series_row(sums, count, angles, &out.median[row + first]);
            if (!rounds && !deciles) continue;
            for (std::size_t k = first; k < last; ++k) {
                const float median = finished(map, out.median[row + k]);
                out.median[row + k] = median;
                if (deciles) {
                    float upper_ratio = 0.0f;
                    float lower_ratio = 0.0f;
                    look_up_fof2_decile_ratios_at(lat_rad, to_rad(axes.lon_deg[k]), map.month, ut,
                                                  map.sunspot_number, upper_ratio, lower_ratio);
                    fof2_decile_values(median, upper_ratio, lower_ratio, out.lower[row + k], out.upper[row + k]);
                }
            }
        }
        return;
    }
    for (std::size_t t = 0; t < axes.ut_h.size(); ++t) {
        const std::size_t row = (t * lat_count + i) * lon_count;
        for (std::size_t k = first; k < last; ++k) {
            out.median[row + k] = closed_form_value(map, axes.ut_h[t], lat_rad, to_rad(axes.lon_deg[k]));
        }
    }
}

void grid_worker(void* context) noexcept {
    GridJob& job = *static_cast<GridJob*>(context);
    for (;;) {
        const std::size_t block = job.next_block.fetch_add(1, std::memory_order_relaxed);
        if (block >= job.block_count) return;
        run_block(job, block);
    }
}

void check_grid(const PreparedCharacteristic& map, const GridAxes& axes, const GridOutput& out) {
    const std::size_t size = axes.size();
    auto check_buffer = [&](std::span<float> buffer, const char* name) {
        if (buffer.size() != size) {
            throw_evaluation(map, std::string("the ") + name + " buffer holds " + std::to_string(buffer.size()) +
                                      " values, the grid has " + std::to_string(size) + " (" +
                                      std::to_string(axes.ut_h.size()) + " times x " +
                                      std::to_string(axes.lat_deg.size()) + " latitudes x " +
                                      std::to_string(axes.lon_deg.size()) + " longitudes)");
        }
    };
    check_buffer(out.median, "median");
    if (map.entry->with_deciles && (!out.lower.empty() || !out.upper.empty())) {
        check_buffer(out.lower, "lower-decile");
        check_buffer(out.upper, "upper-decile");
    }
    for (float ut : axes.ut_h) require_finite(map, ut, "UT");
    for (float lat : axes.lat_deg) require_latitude(map, lat);
    for (float lon : axes.lon_deg) require_finite(map, lon, "longitude");
}

}  // namespace

// ---------------------------------------------------------------- MonthlyMap

MonthlyMap::MonthlyMap(std::shared_ptr<detail::SetState> set,
                       std::shared_ptr<const detail::PreparedCharacteristic> map)
    : set_(std::move(set)), map_(std::move(map)) {}

const Characteristic& MonthlyMap::characteristic() const noexcept { return *map_->info; }
int MonthlyMap::month() const noexcept { return map_->month; }
const SolarIndex& MonthlyMap::index() const noexcept { return map_->index; }
float MonthlyMap::sunspot_number() const noexcept { return map_->sunspot_number; }

Value MonthlyMap::evaluate(float ut_h, float lat_deg, float lon_deg) const {
    return evaluate_at(*map_, ut_h, lat_deg, lon_deg);
}

PlaceSeries MonthlyMap::place(float lat_deg, float lon_deg) const {
    const PreparedCharacteristic& map = *map_;
    require_latitude(map, lat_deg);
    require_finite(map, lon_deg, "longitude");
    PlaceSeries place;
    place.map_ = map_;
    place.lat_deg_ = lat_deg;
    place.lon_deg_ = lon_deg;
    place.lat_rad_ = to_rad(lat_deg);
    place.lon_rad_ = to_rad(lon_deg);
    if (is_map(map)) {
        PlaceSums sums;
        compute_place(map.map, place.lat_rad_, place.lon_rad_, sums);
        place.mean_sum_ = sums.mean_sum;
        place.harmonic_count_ = sums.harmonic_count;
        for (int32_t i = 0; i < sums.harmonic_count; ++i) {
            place.cos_sum_[i] = sums.cos_sum[i];
            place.sin_sum_[i] = sums.sin_sum[i];
        }
    }
    return place;
}

void MonthlyMap::evaluate_grid(const GridAxes& axes, const GridOutput& out) const {
    const PreparedCharacteristic& map = *map_;
    check_grid(map, axes, out);
    if (axes.size() == 0) return;
    GridJob job;
    job.map = &map;
    job.axes = &axes;
    job.out = &out;
    // A row's places in blocks of nearly equal width (360 longitudes: 184
    // and 176, not 256 and 104), so that the last blocks the threads take
    // end close together. Each width is at most BLOCK_PLACES, so every
    // block of the row holds at least one place.
    const std::size_t lon_count = axes.lon_deg.size();
    job.blocks_per_row = (lon_count + BLOCK_PLACES - 1) / BLOCK_PLACES;
    const std::size_t even = (lon_count + job.blocks_per_row - 1) / job.blocks_per_row;
    job.block_width = (even + PLACE_LANES - 1) / PLACE_LANES * PLACE_LANES;
    job.block_count = job.blocks_per_row * axes.lat_deg.size();
    set_->pool.run(grid_worker, &job);
}

void MonthlyMap::evaluate_points(std::span<const float> ut_h, std::span<const float> lat_deg,
                                 std::span<const float> lon_deg, std::span<Value> out) const {
    const PreparedCharacteristic& map = *map_;
    const std::size_t count = out.size();
    if (ut_h.size() != count || lat_deg.size() != count || lon_deg.size() != count) {
        throw_evaluation(map, "the points' spans differ in size (" + std::to_string(ut_h.size()) + " times, " +
                                  std::to_string(lat_deg.size()) + " latitudes, " + std::to_string(lon_deg.size()) +
                                  " longitudes, " + std::to_string(count) + " values)");
    }
    for (std::size_t k = 0; k < count; ++k) {
        require_latitude(map, lat_deg[k]);
        require_finite(map, lon_deg[k], "longitude");
        require_finite(map, ut_h[k], "UT");
    }
    if (!is_map(map)) {
        for (std::size_t k = 0; k < count; ++k) out[k] = evaluate_at(map, ut_h[k], lat_deg[k], lon_deg[k]);
        return;
    }
    // PLACE_LANES points at a time, the last group filled up with its last
    // point, whose copies are computed and not stored.
    for (std::size_t first = 0; first < count; first += PLACE_LANES) {
        const std::size_t in_group = count - first < PLACE_LANES ? count - first : PLACE_LANES;
        float ut[PLACE_LANES], lat_rad[PLACE_LANES], lon_rad[PLACE_LANES];
        for (std::size_t l = 0; l < PLACE_LANES; ++l) {
            const std::size_t k = first + (l < in_group ? l : in_group - 1);
            ut[l] = ut_h[k];
            lat_rad[l] = to_rad(lat_deg[k]);
            lon_rad[l] = to_rad(lon_deg[k]);
        }
        PlaceSumsLanes sums;
        compute_places(map.map, lat_rad, lon_rad, sums);
        float series[PLACE_LANES];
        evaluate_series_lanes_at(sums, ut, series);
        for (std::size_t l = 0; l < in_group; ++l) {
            Value& value = out[first + l];
            value = Value{};
            value.median = finished(map, series[l]);
            if (map.entry->with_deciles) {
                float upper_ratio = 0.0f;
                float lower_ratio = 0.0f;
                look_up_fof2_decile_ratios_at(lat_rad[l], lon_rad[l], map.month, ut[l], map.sunspot_number,
                                              upper_ratio, lower_ratio);
                fof2_decile_values(value.median, upper_ratio, lower_ratio, value.lower, value.upper);
                value.has_deciles = true;
            }
        }
    }
}

// ---------------------------------------------------------------- the circuit layer's places

void detail::PlaceAccess::circuit_places(const MonthlyMap& fof2, const MonthlyMap& m3000, const MonthlyMap& foe,
                                         const float* lat_deg, const float* lon_deg, int count,
                                         std::optional<PlaceSeries>* const* fof2_out,
                                         std::optional<PlaceSeries>* const* m3000_out,
                                         std::optional<PlaceSeries>* const* foe_out, float* fh_mhz) {
    const PreparedCharacteristic& a = *fof2.map_;
    const PreparedCharacteristic& b = *m3000.map_;
    if (!is_map(a) || !is_map(b)) {
        for (int l = 0; l < count; ++l) {
            *fof2_out[l] = fof2.place(lat_deg[l], lon_deg[l]);
            *m3000_out[l] = m3000.place(lat_deg[l], lon_deg[l]);
            *foe_out[l] = foe.place(lat_deg[l], lon_deg[l]);
            fh_mhz[l] = gyrofrequency_mhz(lat_deg[l], lon_deg[l], MAP_FIELD_HEIGHT_KM);
        }
        return;
    }
    // The last lanes of a partial group repeat the last point (computed, not kept).
    float lat_rad[PLACE_LANES], lon_rad[PLACE_LANES];
    for (int l = 0; l < PLACE_LANES; ++l) {
        const int k = l < count ? l : count - 1;
        lat_rad[l] = to_rad(lat_deg[k]);
        lon_rad[l] = to_rad(lon_deg[k]);
    }
    PlaceSumsLanes sums[2];
    float intensity[PLACE_LANES];
    compute_places_pair(a.map, b.map, lat_rad, lon_rad, sums[0], sums[1], intensity);
    const MonthlyMap* maps[2] = {&fof2, &m3000};
    std::optional<PlaceSeries>* const* outs[2] = {fof2_out, m3000_out};
    for (int l = 0; l < count; ++l) {
        for (int m = 0; m < 2; ++m) {
            PlaceSeries place;
            place.map_ = maps[m]->map_;
            place.lat_deg_ = lat_deg[l];
            place.lon_deg_ = lon_deg[l];
            place.lat_rad_ = lat_rad[l];
            place.lon_rad_ = lon_rad[l];
            place.mean_sum_ = sums[m].mean_sum[l];
            place.harmonic_count_ = sums[m].harmonic_count;
            for (int32_t i = 0; i < sums[m].harmonic_count; ++i) {
                place.cos_sum_[i] = sums[m].cos_sum[i][l];
                place.sin_sum_[i] = sums[m].sin_sum[i][l];
            }
            *outs[m][l] = std::move(place);
        }
        *foe_out[l] = foe.place(lat_deg[l], lon_deg[l]);
        // The gyrofrequency takes the field at the point's own degrees, the
        // maps at the round trip of its radians: the same field where they agree.
        const float lat_back = lat_rad[l] * model_constants.RAD_TO_DEG;
        const float lon_back = lon_rad[l] * model_constants.RAD_TO_DEG;
        if (std::memcmp(&lat_back, &lat_deg[l], sizeof lat_back) == 0 &&
            std::memcmp(&lon_back, &lon_deg[l], sizeof lon_back) == 0) {
            fh_mhz[l] = GYROFREQUENCY_MHZ_PER_GAUSS * intensity[l];
        } else {
            fh_mhz[l] = gyrofrequency_mhz(lat_deg[l], lon_deg[l], MAP_FIELD_HEIGHT_KM);
        }
    }
}

float detail::PlaceAccess::median(const PlaceSeries& place, const SeriesTime& time) {
    const PreparedCharacteristic& map = *place.map_;
    if (!is_map(map)) return place.at(time).median;
    PlaceSums sums;
    sums.mean_sum = place.mean_sum_;
    sums.harmonic_count = place.harmonic_count_;
    SeriesAngles angles;
    for (int i = 0; i < place.harmonic_count_; ++i) {
        sums.cos_sum[i] = place.cos_sum_[i];
        sums.sin_sum[i] = place.sin_sum_[i];
        angles.cos_angle[i] = time.cos_angle_[i];
        angles.sin_angle[i] = time.sin_angle_[i];
    }
    return finished(map, evaluate_series(sums, angles));
}

bool detail::PlaceAccess::closed_form_foe(const MonthlyMap& map, int month, float& flux) {
    const PreparedCharacteristic& prepared = *map.map_;
    if (is_map(prepared) || prepared.entry->method != CharacteristicMethod::Foe || prepared.month != month) return false;
    flux = prepared.index.flux;
    return true;
}

// ---------------------------------------------------------------- PlaceSeries

Value PlaceSeries::at(float ut_h) const {
    const PreparedCharacteristic& map = *map_;
    require_finite(map, ut_h, "UT");
    if (!is_map(map)) {
        Value value;
        value.median = closed_form_value(map, ut_h, lat_rad_, lon_rad_);
        return value;
    }
    PlaceSums sums;
    sums.mean_sum = mean_sum_;
    sums.harmonic_count = harmonic_count_;
    for (int i = 0; i < harmonic_count_; ++i) {
        sums.cos_sum[i] = cos_sum_[i];
        sums.sin_sum[i] = sin_sum_[i];
    }
    SeriesAngles angles;
    compute_series_angles(ut_h, harmonic_count_, angles);
    return map_value(map, sums, angles, ut_h, lat_rad_, lon_rad_);
}

// ---------------------------------------------------------------- SeriesTime

static_assert(detail::SERIES_HARMONICS == MAX_HARMONICS,
              "SeriesTime and PlaceSeries hold the angles and sums of every harmonic a map may have");

SeriesTime::SeriesTime(float ut_h) : ut_h_(ut_h) {
    if (!std::isfinite(ut_h)) throw Error(ErrorKind::Argument, EVALUATING, "", "UT " + number_text(ut_h) + " is not a finite number");
    SeriesAngles angles;
    compute_series_angles(ut_h, MAX_HARMONICS, angles);
    for (int i = 0; i < MAX_HARMONICS; ++i) {
        cos_angle_[i] = angles.cos_angle[i];
        sin_angle_[i] = angles.sin_angle[i];
    }
}

Value PlaceSeries::at(const SeriesTime& time) const {
    const PreparedCharacteristic& map = *map_;
    if (!is_map(map)) return at(time.ut_h_);
    PlaceSums sums;
    sums.mean_sum = mean_sum_;
    sums.harmonic_count = harmonic_count_;
    SeriesAngles angles;
    for (int i = 0; i < harmonic_count_; ++i) {
        sums.cos_sum[i] = cos_sum_[i];
        sums.sin_sum[i] = sin_sum_[i];
        angles.cos_angle[i] = time.cos_angle_[i];
        angles.sin_angle[i] = time.sin_angle_[i];
    }
    return map_value(map, sums, angles, time.ut_h_, lat_rad_, lon_rad_);
}

// ---------------------------------------------------------------- CoefficientSet

CoefficientSet::CoefficientSet(const std::filesystem::path& folder, unsigned threads) {
    if (threads > MAX_THREADS) {
        throw Error(ErrorKind::Argument, "making a coefficient set", folder.string(),
                    "threads must be 0.." + std::to_string(MAX_THREADS) + " (0: every core), not " +
                        std::to_string(threads));
    }
    // A folder that is not there (or is a file) is said at once rather than
    // at the first month used; the empty path is the current directory.
    if (!folder.empty()) {
        struct stat status{};
        if (::stat(folder.c_str(), &status) != 0) {
            const int error = errno;
            throw Error(error == ENOENT ? ErrorKind::FileMissing : ErrorKind::FileUnreadable,
                        "opening the coefficient folder", folder.string(),
                        std::string("cannot open the folder: ") + std::strerror(error), error);
        }
        if (!S_ISDIR(status.st_mode)) {
            throw Error(ErrorKind::FileUnreadable, "opening the coefficient folder", folder.string(),
                        "cannot open the folder: it is not a directory", ENOTDIR);
        }
    }
    // At least 1: usable_cpu_count counts the processor it runs on.
    if (threads == 0) threads = detail::usable_cpu_count();
    state_ = std::make_shared<SetState>(folder, threads);
}

CoefficientSet::CoefficientSet() : CoefficientSet(default_folder()) {}

namespace {

// The library linked into some program: the installed sets of the prefix it
// was built for, the build tree when that program runs from it.
std::filesystem::path chosen_folder(std::optional<std::string> set_name) {
    CoefficientLookup lookup;
    lookup.set_name = std::move(set_name);
    lookup.installed_sets = installed_sets_of_prefix();
    lookup.running_file = running_program();
    const CoefficientFolderChoice choice = find_coefficient_folder(lookup);
    if (!choice.folder) {
        const bool unknown = lookup.set_name && !is_coefficient_set_name(*lookup.set_name);
        throw Error(unknown ? ErrorKind::Argument : ErrorKind::FileMissing, "finding the coefficient files", "",
                    coefficient_folder_not_found(choice));
    }
    return *choice.folder;
}

}  // namespace

std::filesystem::path CoefficientSet::default_folder() { return chosen_folder(std::nullopt); }

CoefficientSet CoefficientSet::named(const std::string& name, unsigned threads) {
    return CoefficientSet(chosen_folder(name), threads);
}

CoefficientSet::~CoefficientSet() = default;
CoefficientSet::CoefficientSet(CoefficientSet&&) noexcept = default;
CoefficientSet& CoefficientSet::operator=(CoefficientSet&&) noexcept = default;

const std::filesystem::path& CoefficientSet::folder() const noexcept { return state_->folder; }

std::filesystem::path CoefficientSet::month_file(int month) const {
    require_month(*state_, month, "naming a coefficient file");
    return file_of_month(state_->folder, month);
}

unsigned CoefficientSet::thread_count() const noexcept { return state_->pool.thread_count(); }
unsigned CoefficientSet::threads_asked() const noexcept { return state_->pool.threads_asked(); }

std::string CoefficientSet::month_file_sha256(int month) const {
    require_month(*state_, month, "reading coefficient file");
    const MonthData& data = month_data(*state_, month);
    if (!data.file_usable) throw_file_failure(data);
    return data.sha256;
}

void CoefficientSet::load_month(int month) const {
    require_month(*state_, month, "loading a month");
    const MonthData& data = month_data(*state_, month);
    if (!data.file_usable) throw_file_failure(data);
}

MonthlyMap CoefficientSet::map(CharacteristicId id, int month, const SolarIndex& index, AfterSeries after) const {
    const int characteristic = number(id);
    std::shared_ptr<const PreparedCharacteristic> prepared = prepare(*state_, characteristic, month, index);
    if (after == AfterSeries::Unrounded && prepared->rounded && prepared->entry->rounded_to_twentieth) {
        auto unrounded = std::make_shared<PreparedCharacteristic>(*prepared);
        unrounded->rounded = false;
        prepared = std::move(unrounded);
    }
    return MonthlyMap(state_, std::move(prepared));
}

Value CoefficientSet::evaluate(CharacteristicId id, int month, float ut_h, float lat_deg, float lon_deg,
                               const SolarIndex& index) const {
    const int characteristic = number(id);
    SetState& state = *state_;
    std::shared_ptr<const PreparedCharacteristic> prepared;
    {
        std::lock_guard<std::mutex> lock(state.cache_mutex);
        for (const SetState::CacheSlot& slot : state.cache) {
            if (slot.map && slot.characteristic == characteristic && slot.month == month && slot.given == index.given &&
                std::memcmp(&slot.r12, &index.r12, sizeof(float)) == 0 &&
                std::memcmp(&slot.flux, &index.flux, sizeof(float)) == 0) {
                prepared = slot.map;
                break;
            }
        }
    }
    if (!prepared) {
        prepared = prepare(state, characteristic, month, index);
        std::lock_guard<std::mutex> lock(state.cache_mutex);
        SetState::CacheSlot& slot = state.cache[state.next_slot];
        state.next_slot = (state.next_slot + 1) % SetState::CACHE_SLOTS;
        slot = {characteristic, month, index.r12, index.flux, index.given, prepared};
    }
    return evaluate_at(*prepared, ut_h, lat_deg, lon_deg);
}

void CoefficientSet::evaluate_grid(CharacteristicId id, int month, const SolarIndex& index, const GridAxes& axes,
                                   const GridOutput& out) const {
    map(id, month, index).evaluate_grid(axes, out);
}

}  // namespace ionoplan
