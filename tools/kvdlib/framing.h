// Monthly coefficient files as bytes: the length-framed records, the map
// record layout (20 header integers, then the coefficients of both activity
// levels) and whole-file reading and writing.
//
// Framing: file mark 0x4B; per record one or more blocks, each a length byte
// L, L data bytes and L again; L = 0x81 carries 128 bytes and the record goes
// on, L = 0..128 ends the record; 0x82 where a length byte is due ends the
// file. Multi-byte values are little-endian. Files written here use the
// normal framing (full 0x81 blocks while more than 128 bytes remain, then
// one final block of 1..128 bytes) unless an explicit block plan is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kvd {

using Bytes = std::vector<std::uint8_t>;

inline constexpr int RECORD_HEADER_ENTRIES = 20;
inline constexpr std::size_t RECORD_HEADER_BYTES = 80;
// A record of exactly this many bytes stands in for a map a file does not
// hold: it can be skipped on the way to a later record, and a read of it as
// a map fails with the record-too-short report.
inline constexpr std::size_t PLACEHOLDER_RECORD_BYTES = 4;

// Data sizes of the blocks of one record: every block but the last carries
// 128 bytes and is marked 0x81; the last carries 0..128 bytes.
using BlockPlan = std::vector<int>;
BlockPlan normal_block_plan(std::size_t record_bytes);
// Empty when the plan fits the record; otherwise why not.
std::string block_plan_problem(const BlockPlan& plan, std::size_t record_bytes);

// The whole file: mark, records, end-of-file mark. `plans` is either empty
// (normal framing throughout) or holds one plan per record, where an empty
// plan means the normal one. Plans must fit (see block_plan_problem).
Bytes frame_file(std::span<const Bytes> records, std::span<const BlockPlan> plans = {});

struct ScannedRecord {
    Bytes data;
    BlockPlan blocks;       // data sizes of its blocks, as found
    std::size_t offset;     // byte offset of its first length byte
};

struct ScanResult {
    std::vector<ScannedRecord> records;  // the whole records read before any problem
    bool end_mark = false;               // 0x82 met where a length byte was due
    std::size_t end_offset = 0;          // offset just past the last byte examined
    std::size_t bytes_after_end_mark = 0;
    std::string problem;                 // framing fault; empty when none
};

// Reads the framing without giving up at the first fault: the records read
// before a fault are kept and the fault is described with its byte offset.
ScanResult scan_file(std::span<const std::uint8_t> bytes);

// A map record decoded: header, the coefficients of both levels in file
// order (level, then function, then Fourier term), and any bytes after them.
struct MapRecord {
    std::array<std::int32_t, RECORD_HEADER_ENTRIES> header{};
    int fourier_terms = 0;       // N1
    int geo_functions = 0;       // N2
    std::vector<float> values;   // 2*N1*N2
    Bytes extra;
};

std::size_t map_record_bytes(int fourier_terms, int geo_functions);
Bytes encode_map_record(const MapRecord& map);
// The record's bytes as a map of the given shape; false when it is shorter.
bool decode_map_record(std::span<const std::uint8_t> data, int fourier_terms, int geo_functions,
                       MapRecord& map);

void put_int32(Bytes& out, std::int32_t value);
void put_float(Bytes& out, float value);
std::int32_t get_int32(const std::uint8_t* at);
float get_float(const std::uint8_t* at);

// "DISKB" + month abbreviation + ".KVD", month 1..12.
std::string coefficient_file_name(int month);

// Whole-file input and output; failures throw KvdError naming the file.
Bytes read_binary_file(const std::filesystem::path& path, const std::string& operation);
std::string read_text_file(const std::filesystem::path& path, const std::string& operation);

// Writes files so that none is left half-written: every file goes to a
// temporary name beside its target first, and only when all of them are
// complete are they renamed into place. On a failure every temporary is
// removed and nothing was renamed.
struct PendingFile {
    std::filesystem::path path;
    Bytes bytes;
};
void write_files_atomically(std::span<const PendingFile> files, const std::string& operation);

}  // namespace kvd
