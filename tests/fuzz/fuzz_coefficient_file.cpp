// Fuzz target: the monthly coefficient-file loader, all nine records, and
// the map evaluation that trusts the loaded header.
//
// The input bytes become DISKBJAN.KVD in the work folder. Each of records
// 1..9 is loaded; each map characteristic is then evaluated at a few places
// and hours. The outcome of every load is compared with an independent scan
// of the same bytes (the kvdtool framing reader): a load succeeds exactly
// when the first `record` records are well framed, each skipped one holds at
// least 4 bytes and the wanted one the whole map, and then the header and the
// coefficients loaded are the bytes of that record. kvdtool's check of the
// file runs on the same bytes.
#include <cmath>
#include <cstring>
#include <span>
#include <string>

#include "kvdlib/check.h"
#include "kvdlib/framing.h"
#include "model/coefficient_file.h"
#include "model/maps.h"
#include "model/records.h"
#include "model/characteristic_table.h"
#include "model/numeric.h"
#include "recordio/fields.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ionoplan;

namespace {

// The largest record is 7984 bytes; nine of them with framing stay below this.
constexpr std::size_t MAX_INPUT_BYTES = 96 * 1024;

struct Place {
    float lat_rad;
    float long_rad;
    float ut;
};
constexpr Place PLACES[] = {{0.0f, 0.0f, 0.0f}, {1.2f, -2.0f, 13.5f}, {-1.5707964f, 3.1415927f, 23.0f}};

bool load(int32_t record, const std::string& path) {
    const int32_t month = 1;
    try {
        load_month_coefficients(month, record);
        return true;
    } catch (const fuzz::RunEnded& ended) {
        fuzz::require_failure_names(ended, path);
        return false;
    }
}

// What an independent framing scan says a load of `record` must give.
bool load_must_succeed(const kvd::ScanResult& scan, int32_t record) {
    if (scan.records.size() < static_cast<std::size_t>(record)) return false;
    for (int32_t k = 1; k < record; ++k) {
        if (scan.records[static_cast<std::size_t>(k - 1)].data.size() < 4) return false;
    }
    const MapRecordShape& shape = MAP_RECORD_SHAPE[record - 1];
    return scan.records[static_cast<std::size_t>(record - 1)].data.size() >= map_record_bytes(shape);
}

void compare_with_scan(const kvd::ScannedRecord& scanned, int32_t record) {
    const MapRecordShape& shape = MAP_RECORD_SHAPE[record - 1];
    kvd::MapRecord map;
    fuzz::require(kvd::decode_map_record(scanned.data, shape.fourier_term_count, shape.geo_function_count, map),
                  "the scan cannot decode a record the loader loaded");
    const MonthCoefficients& loaded = month_coefficients;
    fuzz::require(loaded.fourier_term_count == shape.fourier_term_count &&
                      loaded.geo_function_count == shape.geo_function_count,
                  "the loaded shape is not the record's");
    for (int k = 0; k < HEADER_ENTRIES; ++k) {
        fuzz::require(loaded.header[k] == map.header[static_cast<std::size_t>(k)], "a header entry differs",
                      "record " + std::to_string(record) + " entry " + std::to_string(k + 1));
    }
    std::size_t at = 0;
    for (int level = 0; level < 2; ++level) {
        for (int j = 0; j < shape.geo_function_count; ++j) {
            for (int i = 0; i < shape.fourier_term_count; ++i, ++at) {
                // Bit patterns, so that NaNs compare too.
                fuzz::require(std::memcmp(&loaded.coefficients[level][j][i], &map.values[at], sizeof(float)) == 0,
                              "a loaded coefficient differs from the record's bytes",
                              "record " + std::to_string(record) + " value " + std::to_string(at));
            }
        }
    }
}

// Only the maps whose record loaded: a record that fails to load fails the
// same way here, and skipping it keeps the executions per second up.
void evaluate_every_map(const std::string& path, const bool (&loaded)[MAP_RECORD_COUNT]) {
    run_state.month = 1;
    std::string printed;
    for (const CharacteristicEntry& entry : CHARACTERISTIC_TABLE) {
        if (!is_map_characteristic(entry) || !loaded[entry.record - 1]) continue;
        for (float sunspot_number : {0.0f, 150.0f}) {
            run_state.sunspot_number = sunspot_number;
            try {
                for (const Place& place : PLACES) {
                    run_state.ut = place.ut;
                    const float value =
                        evaluate_map_characteristic(entry.number, place.lat_rad, place.long_rad, place.ut, sunspot_number);
                    // Whatever the coefficients, the value must print.
                    printed.clear();
                    append_fixed(printed, value, 6, entry.print_form == PrintForm::F6_2 ? 2 : 1);
                    append_integer(printed, nearest_integer(value), 6);
                    fuzz::require(printed.size() == 12, "a value does not fill its fields", printed);
                }
            } catch (const fuzz::RunEnded& ended) {
                fuzz::require_failure_names(ended, path);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_INPUT_BYTES) return 0;
    static const bool ready = [] {
        fuzz::install_hooks("korva");
        set_coefficient_directory(fuzz::work_dir());
        return true;
    }();
    (void)ready;
    const std::string path = fuzz::write_work_file("DISKBJAN.KVD", data, size);
    const std::span<const std::uint8_t> bytes(data, size);
    const kvd::ScanResult scan = kvd::scan_file(bytes);

    bool loaded_records[MAP_RECORD_COUNT] = {};
    for (int32_t record = 1; record <= MAP_RECORD_COUNT; ++record) {
        const bool loaded = load(record, path);
        loaded_records[record - 1] = loaded;
        const bool expected = load_must_succeed(scan, record);
        fuzz::require(loaded == expected, loaded ? "the loader took a record the scan refuses"
                                                 : "the loader refused a record the scan takes",
                      "record " + std::to_string(record) + "; scan: " + scan.problem);
        if (loaded) compare_with_scan(scan.records[static_cast<std::size_t>(record - 1)], record);
    }
    evaluate_every_map(path, loaded_records);

    const kvd::CheckReport report = kvd::check_file_bytes(kvd::Bytes(data, data + size), "DISKBJAN.KVD");
    fuzz::require(!report.lines.empty(), "the check says nothing about the file");
    return 0;
}
