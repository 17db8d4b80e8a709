// Monthly coefficient files as whole byte strings, for the tools, tests,
// benchmarks and fuzz targets: framing records into blocks and scanning them
// out again, a map record as a header and a list of values, and whole-file
// reading and writing. The format itself (marks, shapes, header layout,
// little-endian numbers, file names) is coefficient_format.h of the model.
//
// Files written here use the normal framing (full 0x81 blocks while more
// than 128 bytes remain, then one final block of 1..128 bytes) unless an
// explicit block plan is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "model/coefficient_format.h"

namespace ionoplan::kvd {

using Bytes = std::vector<std::uint8_t>;

// A record of exactly this many bytes stands in for a map a file does not
// hold: it can be skipped on the way to a later record, and a read of it as
// a map fails with the record-too-short report.
inline constexpr std::size_t PLACEHOLDER_RECORD_BYTES = 4;

// Data sizes of the blocks of one record: every block but the last carries
// 128 bytes and is marked 0x81; the last carries 0..128 bytes.
using BlockPlan = std::vector<int>;

// normal_block_plan
//   given:    record_bytes, the size of a record's data
//   returns:  the normal plan: 128 while more than 128 bytes remain, then
//             the rest (1..128; a single 0 for an empty record)
BlockPlan normal_block_plan(std::size_t record_bytes);

// empty_final_block_plan
//   given:    record_bytes, a positive multiple of 128
//   returns:  the other framing the reader accepts for such a record: every
//             block a full 0x81 one, then the empty final block 0x00 0x00
BlockPlan empty_final_block_plan(std::size_t record_bytes);

// block_plan_problem
//   given:    plan; record_bytes, the data it is to carry
//   returns:  empty when the plan fits the record (all blocks but the last
//             128, the last 0..128, the sizes adding up); otherwise why not
std::string block_plan_problem(const BlockPlan& plan, std::size_t record_bytes);

// append_framed_record
//   given:    out, the file so far; data, one record; plan, a plan that fits
//             it (see block_plan_problem), or empty for the normal one
//   returns:  nothing; the record's blocks are appended to out
//   notes:    the one writer of blocks: frame_file and the tests' file
//             builder use it.
void append_framed_record(Bytes& out, std::span<const std::uint8_t> data, const BlockPlan& plan = {});

// frame_file
//   given:    records, the data of each record in file order; plans, either
//             empty (normal framing throughout) or one plan per record, an
//             empty plan meaning the normal one
//   returns:  the whole file: file mark, the framed records, end-of-file mark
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

// scan_file
//   given:    bytes, a whole file
//   returns:  the records whose framing is whole, in file order, and either
//             the end found (end-of-file mark, with the bytes after it, or
//             the physical end at a record boundary) or the first framing
//             fault in words with its byte offset
//   notes:    unlike the model's loader it keeps what it read before a
//             fault, so that kvdtool check and unpack can show both.
ScanResult scan_file(std::span<const std::uint8_t> bytes);

// A map record decoded: header, the coefficients of both levels in file
// order (level, then function, then Fourier term), and any bytes after them.
struct MapRecord {
    std::array<std::int32_t, MAP_HEADER_ENTRIES> header{};
    int fourier_terms = 0;       // N1
    int geo_functions = 0;       // N2
    std::vector<float> values;   // 2*N1*N2
    Bytes extra;
};

// encode_map_record
//   given:    map
//   returns:  its record data: the 20 header entries, the values, the extra
//             bytes, numbers little-endian (the shape is not written; it is
//             fixed by the record number)
Bytes encode_map_record(const MapRecord& map);

// decode_map_record
//   given:    data, a record's bytes; fourier_terms N1 and geo_functions N2
//   fills:    map: header, the 2 N1 N2 values, the bytes after them in extra
//   returns:  false, map untouched, when data is shorter than
//             map_record_bytes of the shape
bool decode_map_record(std::span<const std::uint8_t> data, int fourier_terms, int geo_functions,
                       MapRecord& map);

// read_binary_file, read_text_file
//   given:    path; operation, the words of the failure ("checking")
//   returns:  the whole file's bytes, or the same as text
//   notes:    a file that cannot be opened or read throws KvdError naming it.
Bytes read_binary_file(const std::filesystem::path& path, const std::string& operation);
std::string read_text_file(const std::filesystem::path& path, const std::string& operation);

// One file to be written: where, and its whole contents.
struct PendingFile {
    std::filesystem::path path;
    Bytes bytes;
};

// write_files_atomically
//   given:    files; operation, the words of a failure
//   returns:  nothing; every file is in place, or none was replaced
//   notes:    every file is written as a staged file (platform/staged_file.h:
//             nameless in its folder, synced), and only when all are
//             complete are they put in place; a target that exists and is
//             not a plain file is refused before anything is written. On a
//             failure (KvdError) nothing is left but the failing file's
//             NAME.partial, named in the message; files put in place before
//             a failure stay complete.
void write_files_atomically(std::span<const PendingFile> files, const std::string& operation);

}  // namespace ionoplan::kvd
