// The monthly coefficient file "DISKB" + month abbreviation + ".KVD" as
// bytes: its name, its framing bytes, the shapes and the layout of its map
// records, and the little-endian numbers in them. Read by the model's loader
// and the library, scanned and written by kvdlib; everything here is pure.
//
// File layout (every value wider than a byte is little-endian):
//   byte 0                 0x4B, the file mark
//   then per record        one or more blocks: length byte L, the data bytes
//                          (128 when L = 0x81, else L), trailing byte equal to L
//   L = 0x81               128 data bytes, the record goes on in the next block
//   L = 0x00 .. 0x80       the last block of the record, L data bytes
//   0x82 as a length byte  end-of-file mark: no further records
// The data of a record is the concatenation of its blocks' data bytes.
//
// Map record r (1..9) has N1 Fourier terms and N2 geographic functions, fixed
// by MAP_RECORD_SHAPE and not stored in the file. Its data, in order:
//   80 bytes   20 int32 header entries: entries 1..9 the last geographic
//              function (counted from 0) of longitude orders 0..8, entry 10
//              the UT harmonics NH (N1 = 2 NH + 1), entries 11..20 unused
//   8 N1 N2    float32 coefficients, level 1 (lower solar activity) first,
//              then level 2; within a level function 1..N2, each with its N1
//              Fourier terms (constant, then sin and cos of each harmonic)
//   the rest   ignored
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ---- File names ----

// The three-letter month names of the file names, January first.
inline constexpr const char* MONTH_ABBREVIATION[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The length of every file name, "DISKBJAN.KVD".
inline constexpr std::size_t COEFFICIENT_FILE_NAME_LENGTH = 12;

// coefficient_file_name
//   given:    month, 1..12
//   returns:  "DISKB" + MONTH_ABBREVIATION[month-1] + ".KVD" (12 characters,
//             no directory); the empty view for any other month
//   notes:    the view points into a fixed table and stays valid for the run
std::string_view coefficient_file_name(int32_t month);

// ---- Framing bytes ----

inline constexpr unsigned char COEFFICIENT_FILE_MARK = 0x4B;  // first byte of every file
inline constexpr unsigned char CONTINUED_BLOCK = 0x81;        // 128 data bytes, the record goes on
inline constexpr unsigned char COEFFICIENT_END_MARK = 0x82;   // where a length byte is due: no more records
inline constexpr int FULL_BLOCK_BYTES = 128;                  // data bytes of a 0x81 block, the most of any block

// ---- Map records ----

struct MapRecordShape {
    int32_t fourier_term_count;  // N1
    int32_t geo_function_count;  // N2
};
inline constexpr int MAP_RECORD_COUNT = 9;
inline constexpr MapRecordShape MAP_RECORD_SHAPE[MAP_RECORD_COUNT] = {
    {5, 55}, {7, 61}, {5, 55}, {13, 76}, {9, 49}, {9, 22}, {13, 29}, {9, 37}, {9, 55}};

inline constexpr int MAP_HEADER_ENTRIES = 20;
inline constexpr std::size_t MAP_HEADER_BYTES = 4 * MAP_HEADER_ENTRIES;
// Header entries 1..10 (order limits and harmonics) are the ones the model
// reads; 11..20 are read and not used.
inline constexpr int MAP_HEADER_USED_ENTRIES = 10;

// map_record_bytes
//   given:    the shape (N1, N2) of a map record
//   returns:  80 + 8 N1 N2, the bytes of the record that a map read needs
//             (header, then both levels); a record may hold more
constexpr std::size_t map_record_bytes(const MapRecordShape& shape) {
    return MAP_HEADER_BYTES + 2u * 4u * static_cast<std::size_t>(shape.fourier_term_count) *
                                  static_cast<std::size_t>(shape.geo_function_count);
}
static_assert(map_record_bytes(MAP_RECORD_SHAPE[3]) == 7984, "foF2, 13 x 76, is the largest map record");

// framed_record_bytes
//   given:    data, the data bytes of a record
//   returns:  the most bytes the record can take in the file: data/128 full
//             blocks and a last block of 0..128 bytes, each between its two
//             length bytes
constexpr std::size_t framed_record_bytes(std::size_t data) {
    return data + 2u * (data / static_cast<std::size_t>(FULL_BLOCK_BYTES) + 1u);
}

// MAX_COEFFICIENT_FILE_BYTES: the largest file that is read, the file
// mark, the nine map records of MAP_RECORD_SHAPE framed in the most blocks,
// each with room for as many ignored bytes after its map data as the data
// itself (a record may hold more than a map read needs), and the end mark:
// 63 370 bytes (a file of just the map data takes about half). A longer file is
// refused before it is read; bytes after the last record within it are
// ignored.
inline constexpr std::size_t MAX_COEFFICIENT_FILE_BYTES = [] {
    std::size_t total = 2;  // the file mark and the end mark
    for (const MapRecordShape& shape : MAP_RECORD_SHAPE) total += framed_record_bytes(2 * map_record_bytes(shape));
    return total;
}();

// ---- Little-endian numbers ----

// read_int32_le, read_float_le
//   given:    at, 4 readable bytes, the least significant first
//   returns:  the signed 32-bit integer, or the IEEE 754 single-precision
//             number, whose bits they are (whatever this machine's order)
int32_t read_int32_le(const unsigned char* at);
float read_float_le(const unsigned char* at);

// write_int32_le, write_float_le
//   given:    value; out, 4 writable bytes
//   returns:  nothing; out holds the bits of value, the least significant
//             byte first (the inverse of the reads above, NaN payloads kept)
void write_int32_le(int32_t value, unsigned char* out);
void write_float_le(float value, unsigned char* out);

// ---- Messages ----

// hex_byte
//   given:    value (only its low 8 bits count)
//   returns:  "0x" and two upper-case hexadecimal digits, as "0x4B": how
//             every message about the file names a byte
std::string hex_byte(unsigned value);
