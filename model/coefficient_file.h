// Monthly coefficient files "DISKB" + month abbreviation + ".KVD": the
// length-framed binary records of the numerical maps, and the loader.
//
// File layout (every value wider than a byte is little-endian):
//   byte 0                 0x4B, the file mark
//   then per record        one or more blocks: length byte L, L data bytes
//                          (128 when L = 0x81), trailing byte equal to L
//   L = 0x81               128 data bytes, the record goes on in the next block
//   L = 0x00 .. 0x80       the last block of the record, L data bytes
//   0x82 as a length byte  end-of-file mark: no further records
// A map record's data: 20 int32 header entries (80 bytes), then the N1 x N2
// floats of activity level 1 and those of level 2, the N1 Fourier terms of one
// geographic function after another; further bytes are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "records.h"

inline constexpr const char* MONTH_ABBREVIATION[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

struct MapRecordShape {
    int32_t fourier_term_count;  // N1
    int32_t geo_function_count;  // N2
};
inline constexpr int MAP_RECORD_COUNT = 9;
inline constexpr MapRecordShape MAP_RECORD_SHAPE[MAP_RECORD_COUNT] = {
    {5, 55}, {7, 61}, {5, 55}, {13, 76}, {9, 49}, {9, 22}, {13, 29}, {9, 37}, {9, 55}};

// Framing bytes.
inline constexpr unsigned char FILE_MARK = 0x4B;
inline constexpr unsigned char CONTINUED_BLOCK = 0x81;  // 128 data bytes, record goes on
inline constexpr unsigned char END_OF_FILE_MARK = 0x82;
inline constexpr int FULL_BLOCK_BYTES = 128;

// Bytes of a map record that the loader reads: the header, then both levels.
inline constexpr int MAP_HEADER_BYTES = 80;
constexpr int map_record_bytes(const MapRecordShape& shape) {
    return MAP_HEADER_BYTES + 2 * 4 * shape.fourier_term_count * shape.geo_function_count;
}

// Loads record `record` (1..9) of the file of month `month` (1..12) into
// month_coefficients: fourier_term_count, geo_function_count, header and
// coefficients of both levels (elements outside N1 x N2 keep earlier values).
// Every failure ends the run with a message that names the file, the record and
// the condition. Allocates nothing: one fixed read buffer, a plain descriptor.
void load_month_coefficients(const int32_t& month, const int32_t& record);

// What a load found wrong: the operation, the file as opened and the
// condition, the three parts of every failure message.
struct LoadFailure {
    std::string operation;
    std::string file;
    std::string condition;
};

// One map record as loaded: the layout of MonthCoefficients' loaded fields.
struct LoadedMap {
    float coefficients[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS];
    int32_t header[HEADER_ENTRIES];
    int32_t fourier_term_count;  // N1
    int32_t geo_function_count;  // N2
};

// The loader itself, for any number of callers at once: reads record
// `record` (1..9) of the coefficient file `path` into the arrays given, with
// the framing rules above (only elements 1..N1 x 1..N2 are written). Returns
// false, with `failure` filled, at the first fault; nothing ends the run.
bool read_map_record_file(const char* path, int32_t record,
                          float (&coefficients)[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS],
                          int32_t (&header)[HEADER_ENTRIES], int32_t& fourier_term_count,
                          int32_t& geo_function_count, LoadFailure& failure);

// The same from the whole file's bytes already in memory (`path` names them
// in the failure).
bool read_map_record_bytes(const unsigned char* bytes, std::size_t size, const char* path, int32_t record,
                           LoadedMap& map, LoadFailure& failure);

// The check of a map record's header against its shape, made before a map is
// evaluated: entries 1..9 within 0..N2-1, not decreasing, each longitude
// order from 1 up adding cosine/sine pairs; entry 10 (the harmonics) within
// 0..(N1-1)/2. A header that passes cannot make the evaluation index outside
// the record. Returns false with `failure` naming the file, the record and
// the entry.
bool check_map_header(const int32_t (&header)[HEADER_ENTRIES], int32_t fourier_term_count,
                      int32_t geo_function_count, const char* path, int32_t record, LoadFailure& failure);

// The same check, every fault of the header in the order of its entries,
// each given to `sink` in words ("header entry 3 is -2, below 0"); kvdtool
// check lists them all. Returns the number of faults.
using HeaderFaultSink = std::function<void(const std::string& fault)>;
int for_each_header_fault(const int32_t (&header)[HEADER_ENTRIES], int32_t fourier_term_count,
                          int32_t geo_function_count, const HeaderFaultSink& sink);

// The directory in which the coefficient files are looked for; the report
// programs keep the default, the current directory (empty). Set once at
// start-up by the tools; a directory longer than the fixed storage (4000
// bytes) ends the run.
void set_coefficient_directory(std::string_view directory);

// "DISKB" + MONTH_ABBREVIATION[month-1] + ".KVD" for month 1..12, the empty
// view otherwise.
std::string_view coefficient_file_name(int32_t month);

// The name as opened: the coefficient directory joined with the file name.
std::string coefficient_file_path(int32_t month);
