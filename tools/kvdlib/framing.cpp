/*
 * Turns records into the bytes of a coefficient file and back, converts map records between
 * structure and bytes, and does whole-file input and output. Writing goes from encode_map_record
 * through frame_file, which calls append_framed_record for each record, to write_files_atomically;
 * reading goes from read_binary_file through scan_file to decode_map_record. The framing functions
 * know nothing of maps, so the caller of decode_map_record has to supply the shape. Framing faults
 * come back as text in the scan result, whereas file errors are thrown as KvdError.
 */
#include "kvdlib/framing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <unistd.h>

#include "kvdlib/kvd_error.h"
#include "platform/staged_file.h"

namespace ionoplan::kvd {

namespace {

constexpr int FULL_BLOCK = FULL_BLOCK_BYTES;  // 128 data bytes

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace

// The comparison is strict, so the final block is empty only for an empty record: 300 bytes give
// 128, 128, 44, while 256 give 128, 128.
BlockPlan normal_block_plan(std::size_t record_bytes) {
    BlockPlan plan;
    std::size_t left = record_bytes;
    while (left > static_cast<std::size_t>(FULL_BLOCK)) {
        plan.push_back(FULL_BLOCK);
        left -= FULL_BLOCK;
    }
    plan.push_back(static_cast<int>(left));
    return plan;
}

// Fits only sizes that are multiples of 128: 256 bytes give 128, 128, 0. This is the other valid
// framing of such a record, with each full block marked as continued and an empty one ending it.
BlockPlan empty_final_block_plan(std::size_t record_bytes) {
    BlockPlan plan(record_bytes / FULL_BLOCK, FULL_BLOCK);
    plan.push_back(0);
    return plan;
}

std::string block_plan_problem(const BlockPlan& plan, std::size_t record_bytes) {
    if (plan.empty()) return "a record needs at least one block";
    std::size_t total = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const int size = plan[i];
        const bool last = i + 1 == plan.size();
        if (!last && size != FULL_BLOCK) {
            return "block " + std::to_string(i + 1) + " of " + std::to_string(plan.size()) +
                   " carries " + std::to_string(size) + " bytes; every block but the last carries 128";
        }
        if (last && (size < 0 || size > FULL_BLOCK)) {
            return "the last block carries " + std::to_string(size) + " bytes; it can carry 0..128";
        }
        // A size that gets this far is within 0..128, so the cast cannot wrap a negative number.
        total += static_cast<std::size_t>(size);
    }
    if (total != record_bytes) {
        return "the blocks carry " + std::to_string(total) + " bytes, the record holds " +
               std::to_string(record_bytes);
    }
    return {};
}

void append_framed_record(Bytes& out, std::span<const std::uint8_t> data, const BlockPlan& plan) {
    const BlockPlan& blocks = plan.empty() ? normal_block_plan(data.size()) : plan;
    std::size_t at = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const bool last = b + 1 == blocks.size();
        // A full last block gets its plain size, 0x80, and not 0x81: both carry 128 bytes, but
        // 0x81 would tell a reader that another block follows.
        const std::uint8_t length = last ? static_cast<std::uint8_t>(blocks[b]) : CONTINUED_BLOCK;
        const std::size_t count = static_cast<std::size_t>(blocks[b]);
        out.push_back(length);
        // The copy moves through data by the plan's sizes alone, so a given plan must add up to
        // exactly the data size.
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
        out.push_back(length);
    }
}

Bytes frame_file(std::span<const Bytes> records, std::span<const BlockPlan> plans) {
    Bytes out;
    out.push_back(COEFFICIENT_FILE_MARK);
    for (std::size_t r = 0; r < records.size(); ++r) {
        // Records beyond the end of plans get an empty plan and so normal framing. With no records
        // the file is just its two marks.
        append_framed_record(out, records[r], r < plans.size() ? plans[r] : BlockPlan{});
    }
    out.push_back(COEFFICIENT_END_MARK);
    return out;
}

// The outer loop runs once per record, the inner once per block. A record joins the result only
// after its final block has been checked, so the data of a record broken by a fault is dropped
// while the records before it stay.
ScanResult scan_file(std::span<const std::uint8_t> bytes) {
    ScanResult result;
    if (bytes.empty()) {
        result.problem = "the file is empty (no file mark 0x4B)";
        return result;
    }
    if (bytes[0] != COEFFICIENT_FILE_MARK) {
        result.problem = "first byte " + hex_byte(bytes[0]) + " is not the file mark 0x4B";
        return result;
    }
    std::size_t at = 1;
    while (true) {
        if (at == bytes.size()) {
            result.end_offset = at;
            return result;  // physical end at a record boundary
        }
        // 0x82 ends the file only here, between records; after a continued block it is above 0x81
        // and is reported as a bad length byte.
        if (bytes[at] == COEFFICIENT_END_MARK) {
            result.end_mark = true;
            result.end_offset = at + 1;
            result.bytes_after_end_mark = bytes.size() - (at + 1);
            return result;
        }
        ScannedRecord record;
        record.offset = at;
        const std::string which = "record " + std::to_string(result.records.size() + 1);
        while (true) {
            // Met only after a continued block, since the outer loop has already ruled out the end
            // for a record's first block.
            if (at == bytes.size()) {
                result.problem = which + ": the file ends at byte " + std::to_string(at) +
                                 " where a block length byte is due";
                result.end_offset = at;
                return result;
            }
            const std::uint8_t length = bytes[at];
            if (length > CONTINUED_BLOCK) {
                result.problem = which + ": byte " + std::to_string(at) + " is " + hex_byte(length) +
                                 ", not a block length (0x00..0x81)";
                result.end_offset = at;
                return result;
            }
            const std::size_t count = length == CONTINUED_BLOCK ? FULL_BLOCK : length;
            // What remains must hold the data and the trailing length byte. As at is below the
            // size, the subtraction cannot wrap; with length 5 at byte 1, a 7-byte file has 5
            // bytes left and needs 6.
            if (bytes.size() - at - 1 < count + 1) {
                result.problem = which + ": block at byte " + std::to_string(at) + " (length " +
                                 hex_byte(length) + ") runs past the end of the file";
                result.end_offset = bytes.size();
                return result;
            }
            record.data.insert(record.data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 1),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + 1 + count));
            const std::uint8_t trailing = bytes[at + 1 + count];
            if (trailing != length) {
                result.problem = which + ": block at byte " + std::to_string(at) + " has length byte " +
                                 hex_byte(length) + " but trailing byte " + hex_byte(trailing);
                result.end_offset = at + 1 + count;
                return result;
            }
            record.blocks.push_back(static_cast<int>(count));
            at += count + 2;
            if (length != CONTINUED_BLOCK) break;
        }
        result.records.push_back(std::move(record));
    }
}

// The size comes from values and extra, not from fourier_terms and geo_functions, so the caller
// must supply all 2*N1*N2 values.
Bytes encode_map_record(const MapRecord& map) {
    Bytes out(MAP_HEADER_BYTES + 4 * map.values.size());
    std::uint8_t* at = out.data();
    for (std::int32_t entry : map.header) {
        write_int32_le(entry, at);
        at += 4;
    }
    for (float value : map.values) {
        write_float_le(value, at);
        at += 4;
    }
    out.insert(out.end(), map.extra.begin(), map.extra.end());
    return out;
}

// Data that is too short returns before map is touched. Longer data is accepted, and the bytes
// after the coefficients go to extra, where encode_map_record picks them up again.
bool decode_map_record(std::span<const std::uint8_t> data, int fourier_terms, int geo_functions, MapRecord& map) {
    const std::size_t needed = map_record_bytes({fourier_terms, geo_functions});
    if (data.size() < needed) return false;
    map.fourier_terms = fourier_terms;
    map.geo_functions = geo_functions;
    for (std::size_t i = 0; i < map.header.size(); ++i) map.header[i] = read_int32_le(&data[4 * i]);
    map.values.resize((needed - MAP_HEADER_BYTES) / 4);
    for (std::size_t k = 0; k < map.values.size(); ++k) map.values[k] = read_float_le(&data[MAP_HEADER_BYTES + 4 * k]);
    map.extra.assign(data.begin() + static_cast<std::ptrdiff_t>(needed), data.end());
    return true;
}

Bytes read_binary_file(const std::filesystem::path& path, const std::string& operation) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw KvdError(operation, path.string(), "cannot open: " + errno_text(errno));
    Bytes bytes;
    std::uint8_t buffer[65536];
    while (true) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        bytes.insert(bytes.end(), buffer, buffer + got);
        // A short read means the end or an error, and ferror tells which after the loop. A file of
        // exactly 65536 bytes takes a second read that returns 0.
        if (got < sizeof buffer) break;
    }
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int error = errno;
    std::fclose(file);
    if (failed) throw KvdError(operation, path.string(), "read error: " + errno_text(error));
    return bytes;
}

std::string read_text_file(const std::filesystem::path& path, const std::string& operation) {
    const Bytes bytes = read_binary_file(path, operation);
    return std::string(bytes.begin(), bytes.end());
}

// Works in passes over all the files, so a failure before the last pass leaves the targets as they
// were. The last pass replaces them one by one, so a failure there can leave some new and some
// old.
void write_files_atomically(std::span<const PendingFile> files, const std::string& operation) {
    // A target that exists and is not a plain file is refused: a device (a
    // target of /dev/null or /dev/full), a pipe or a folder must not turn
    // into a plain file. Only a plain file, or nothing yet, is replaced.
    for (const PendingFile& file : files) {
        std::error_code error;
        // status follows symbolic links, so a link to a device is refused like the device itself.
        const std::filesystem::file_status status = std::filesystem::status(file.path, error);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            throw KvdError(operation, file.path.string(),
                           "it exists and is not a plain file (a device, a pipe or a folder); nothing was written");
        }
    }
    // Every file is opened (its folder checked) before any is written, and
    // every one is complete before any is put in place.
    std::vector<std::unique_ptr<StagedFile>> staged;
    for (const PendingFile& file : files) {
        std::string error;
        staged.push_back(StagedFile::open(file.path.string(), error));
        if (!staged.back()) throw KvdError(operation, file.path.string(), "cannot create the file: " + error);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Bytes& bytes = files[i].bytes;
        const int fd = staged[i]->fd();
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // fsync gets the data to the disk before the file takes its final name; otherwise a crash
        // could leave that name on incomplete content.
        if (!write_all(fd, text) || ::fsync(fd) != 0) {
            // Taken before keep_partial, whose own calls may change errno.
            const int error = errno;
            const std::string kept = staged[i]->keep_partial();
            throw KvdError(operation, files[i].path.string(),
                           "cannot write: " + errno_text(error) + kept_partial_words(kept.empty() ? std::vector<std::string>{} : std::vector<std::string>{kept}));
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string error;
        if (!staged[i]->put_in_place(error)) {
            // Files put in place so far are complete; the rest are dropped.
            throw KvdError(operation, files[i].path.string(), "cannot put the finished file in place: " + error);
        }
    }
}

}  // namespace ionoplan::kvd
