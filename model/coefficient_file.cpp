// Loader of the monthly coefficient files.
//
// Notation:
//   month   1..12, the month whose file "DISKB" + MON + ".KVD" is read
//   record  1..9, the map record wanted; records before it are passed over
//   N1, N2  Fourier terms and geographic functions of the record (fixed per
//           record number, MAP_RECORD_SHAPE)
//   offset  byte position in the file, counted from 0 at the file mark
//
// The file is read sequentially through a fixed buffer over a plain file
// descriptor (or from the whole file's bytes in memory); nothing is allocated
// and the data of skipped records is not stored. Every framing byte is
// checked where it is met. The core loaders return every failure, naming the
// file, the record wanted and the condition (with the byte offset where the
// fault lies), to their caller; load_month_coefficients (with the coefficient
// directory, in documented_routines.cpp) ends the run with it.
#include "model/coefficient_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "model/records.h"

std::string coefficient_file_refusal(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) return "cannot open the file: it is a directory";
    if (S_ISFIFO(status.st_mode)) return "cannot open the file: it is a FIFO (named pipe), not a regular file";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "cannot open the file: it is a device, not a regular file";
    if (!S_ISREG(status.st_mode)) return "cannot open the file: it is not a regular file";
    if (static_cast<unsigned long long>(status.st_size) > MAX_COEFFICIENT_FILE_BYTES) {
        return "the file holds " + std::to_string(static_cast<unsigned long long>(status.st_size)) + " bytes, more than the " +
               std::to_string(MAX_COEFFICIENT_FILE_BYTES) + " of the largest coefficient file";
    }
    return {};
}

namespace {

constexpr const char* LOAD_OPERATION = "reading coefficient file";

// Sequential reader of one coefficient file, from a descriptor through its
// own buffer or from bytes already in memory: the framing state of the
// record being read and the failure report. One instance per load, on the
// caller's stack, so that any number of loads may run at once. The first
// fault is recorded in the LoadFailure and every call after it returns
// false.
class RecordReader {
public:
    explicit RecordReader(LoadFailure& failure) : failure_(failure) {}

    // Opens the file; a file that is missing or cannot be opened fails.
    bool open(const char* path, int32_t wanted_record) {
        start(path, wanted_record);
        int fd;
        do {
            fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return fail(std::string("cannot open the file: ") + std::strerror(errno));
        fd_ = fd;
        struct stat status{};
        if (::fstat(fd_, &status) != 0) return fail(std::string("cannot open the file: ") + std::strerror(errno));
        const std::string refusal = coefficient_file_refusal(status);
        if (!refusal.empty()) return fail(refusal);
        // The first read: fills the buffer and checks the file mark, so that
        // every offset reported from here on is the byte's place in the file.
        refill();
        return !failed_;
    }

    // Reads from the whole file's bytes, already in memory.
    bool open_bytes(const unsigned char* bytes, std::size_t size, const char* path, int32_t wanted_record) {
        start(path, wanted_record);
        from_memory_ = true;
        memory_ = bytes;
        memory_size_ = size;
        refill();
        return !failed_;
    }

    void close() {
        if (held_) return;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Keeps the descriptor open after the record is read, until the reader
    // is destroyed (for digest).
    void hold_open() { held_ = true; }

    // Hands the descriptor over to the caller (who closes it), so that it
    // can read the very file the record came from again.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        held_ = false;
        return fd;
    }

    ~RecordReader() {
        held_ = false;
        close();
    }

    // Starts record `number`: reads its first length byte. The end-of-file
    // mark or the physical end here means the file holds number-1 records.
    bool begin_record(int32_t number) {
        current_ = number;
        record_bytes_ = 0;
        std::int64_t offset = next_offset();
        int length_byte = next_byte();
        if (failed_) return false;
        if (length_byte < 0) return fail_before_record(offset, "physical end of the file");
        if (length_byte == COEFFICIENT_END_MARK) return fail_before_record(offset, "end-of-file mark");
        return start_block(static_cast<unsigned>(length_byte), offset);
    }

    // Reads `count` data bytes of the current record into `out` (nullptr:
    // passed over), across block boundaries. A record that ends first is too
    // short for the read.
    bool read_data(unsigned char* out, std::size_t count, std::size_t needed_total) {
        while (count > 0) {
            if (block_remaining_ == 0) {
                const bool continues = record_continues();
                if (failed_) return false;
                if (!continues) return fail_too_short(needed_total);
                continue;
            }
            std::size_t moved = take(out, count < block_remaining_ ? count : block_remaining_);
            if (failed_) return false;
            if (out != nullptr) out += moved;
            count -= moved;
        }
        return true;
    }

    // Passes over the rest of the current record, up to and including the
    // trailing byte of its last block.
    bool finish_record() {
        do {
            while (block_remaining_ > 0) {
                take(nullptr, block_remaining_);
                if (failed_) return false;
            }
        } while (record_continues());
        return !failed_;
    }

private:
    void start(const char* path, int32_t wanted_record) {
        failed_ = false;
        path_ = path;
        wanted_ = wanted_record;
        current_ = 0;
        fd_ = -1;
        from_memory_ = false;
        memory_ = nullptr;
        memory_size_ = 0;
        memory_taken_ = false;
        window_ = buffer_;
        buffer_length_ = 0;
        buffer_position_ = 0;
        buffer_offset_ = 0;
        mark_checked_ = false;
    }

    // Sets up the block whose length byte `length_byte` was read at `offset`.
    bool start_block(unsigned length_byte, std::int64_t offset) {
        if (length_byte == CONTINUED_BLOCK) {
            block_remaining_ = FULL_BLOCK_BYTES;
        } else if (length_byte <= static_cast<unsigned>(FULL_BLOCK_BYTES)) {
            block_remaining_ = length_byte;
        } else {
            return fail_framing(offset, "length byte " + hex_byte(length_byte) + " is not valid");
        }
        block_length_ = length_byte;
        trailer_pending_ = true;
        return true;
    }

    // Called when the data of the current block is used up: reads and checks
    // the trailing byte (once) and, after a 0x81 block, starts the next block.
    // Returns false when the record has ended, or on a fault (failed_ set).
    bool record_continues() {
        if (failed_) return false;
        if (trailer_pending_) {
            std::int64_t offset = next_offset();
            int trailer = next_byte();
            if (failed_) return false;
            if (trailer < 0) return fail_inside_record(offset, "physical end of the file");
            if (static_cast<unsigned>(trailer) != block_length_) {
                return fail_framing(offset, "trailing byte " + hex_byte(static_cast<unsigned>(trailer)) +
                                                " differs from length byte " + hex_byte(block_length_));
            }
            trailer_pending_ = false;
        }
        if (block_length_ != CONTINUED_BLOCK) return false;
        std::int64_t offset = next_offset();
        int length_byte = next_byte();
        if (failed_) return false;
        if (length_byte < 0) return fail_inside_record(offset, "physical end of the file");
        if (length_byte == COEFFICIENT_END_MARK) return fail_inside_record(offset, "end-of-file mark");
        return start_block(static_cast<unsigned>(length_byte), offset);
    }

    // Moves up to `wanted` (> 0) data bytes of the current block out of the
    // buffer (into `out` unless it is nullptr), refilling it when empty;
    // returns how many were moved (0 on a fault, failed_ set).
    std::size_t take(unsigned char* out, std::size_t wanted) {
        if (buffer_position_ == buffer_length_ && !refill()) {
            if (!failed_) fail_inside_record(next_offset(), "physical end of the file");
            return 0;
        }
        std::size_t available = buffer_length_ - buffer_position_;
        std::size_t moved = wanted < available ? wanted : available;
        if (out != nullptr) std::memcpy(out, window_ + buffer_position_, moved);
        buffer_position_ += moved;
        block_remaining_ -= moved;
        record_bytes_ += moved;
        return moved;
    }

    std::int64_t next_offset() const {
        return buffer_offset_ + static_cast<std::int64_t>(buffer_position_);
    }

    // The next byte of the file (0..255), or -1 at its physical end. The
    // first byte of the file is the file mark, checked at the first read.
    // The next byte of the file (0..255), or -1 at its physical end or on a
    // fault (failed_ set).
    int next_byte() {
        if (failed_) return -1;
        if (buffer_position_ == buffer_length_) {
            if (!refill()) return -1;
        }
        return window_[buffer_position_++];
    }

    bool refill() {
        buffer_offset_ += static_cast<std::int64_t>(buffer_length_);
        buffer_position_ = 0;
        buffer_length_ = 0;
        if (from_memory_) {
            // The whole file is one window (an empty file has no bytes and
            // may have no address); after it, the physical end.
            if (!memory_taken_) {
                memory_taken_ = true;
                window_ = memory_;
                buffer_length_ = memory_size_;
            }
        } else {
            ssize_t got;
            do {
                got = ::read(fd_, buffer_, sizeof buffer_);
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                return fail("read error at byte offset " + std::to_string(buffer_offset_) + ": " +
                            std::strerror(errno));
            }
            buffer_length_ = static_cast<std::size_t>(got);
        }
        if (!mark_checked_) {
            mark_checked_ = true;
            if (buffer_length_ == 0) return fail("not a coefficient file: the file is empty");
            if (window_[0] != COEFFICIENT_FILE_MARK) {
                return fail("not a coefficient file: first byte " + hex_byte(window_[0]) + ", not " +
                            hex_byte(COEFFICIENT_FILE_MARK));
            }
            buffer_position_ = 1;
        }
        return buffer_position_ < buffer_length_;
    }

    // Where the fault lies, as a phrase: nothing when it is the wanted record.
    std::string passing_over() const {
        if (current_ == wanted_ || current_ == 0) return "";
        return " while passing over record " + std::to_string(current_);
    }

    // Records the first fault; returns false for the caller to pass on.
    bool fail(const std::string& condition) {
        close();
        if (!failed_) {
            failed_ = true;
            failure_.operation = LOAD_OPERATION;
            failure_.file = path_;
            failure_.condition = "record " + std::to_string(wanted_) + ": " + condition;
        }
        return false;
    }

    bool fail_framing(std::int64_t offset, const std::string& what) {
        return fail("framing error at byte offset " + std::to_string(offset) + passing_over() + ": " + what);
    }

    bool fail_before_record(std::int64_t offset, const char* what) {
        int32_t held = current_ - 1;
        return fail("end of file before record " + std::to_string(wanted_) + ": the file holds " +
             std::to_string(held) + (held == 1 ? " record" : " records") + " (" + what + " at byte offset " +
             std::to_string(offset) + ")");
    }

    bool fail_inside_record(std::int64_t offset, const char* what) {
        return fail("end of file inside record " + std::to_string(current_) + " (" + what + " at byte offset " +
             std::to_string(offset) + ")");
    }

    bool fail_too_short(std::size_t needed_total) {
        return fail("record " + std::to_string(current_) + " too short: it holds " + std::to_string(record_bytes_) +
             " bytes, " + std::to_string(needed_total) + " needed" + (current_ == wanted_ ? "" : " to pass over it"));
    }

    LoadFailure& failure_;
    bool failed_ = false;
    const char* path_ = "";
    int32_t wanted_ = 0;
    int32_t current_ = 0;
    int fd_ = -1;
    bool from_memory_ = false;                // read from memory_, not from fd_
    bool held_ = false;                       // close() leaves fd_ open (hold_open)
    const unsigned char* memory_ = nullptr;  // the file's bytes when read from memory
    std::size_t memory_size_ = 0;
    bool memory_taken_ = false;
    const unsigned char* window_ = buffer_;  // buffer_, or memory_
    // A month's file (21.7 kB for the ITU-R and ITS sets) in one read.
    unsigned char buffer_[32768];
    std::size_t buffer_length_ = 0;
    std::size_t buffer_position_ = 0;
    std::int64_t buffer_offset_ = 0;  // file offset of buffer_[0]
    bool mark_checked_ = false;
    unsigned block_length_ = 0;
    std::size_t block_remaining_ = 0;
    bool trailer_pending_ = false;
    std::size_t record_bytes_ = 0;  // data bytes of the current record met so far
};


}  // namespace

namespace {

// Reads record `record` through a reader already opened: passes over records
// 1..record-1 (first 4 bytes read, the rest framed but not stored), reads the
// header and the two levels into the arrays, passes over the rest of the
// record. False at the first fault (the reader has recorded it).
bool read_record(RecordReader& reader, int32_t record, float (&coefficients)[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS],
                 int32_t (&header)[HEADER_ENTRIES], int32_t& fourier_term_count, int32_t& geo_function_count) {
    constexpr std::size_t SKIP_BYTES = 4;
    for (int32_t skipped = 1; skipped < record; ++skipped) {
        if (!reader.begin_record(skipped) || !reader.read_data(nullptr, SKIP_BYTES, SKIP_BYTES) ||
            !reader.finish_record()) {
            return false;
        }
    }

    const MapRecordShape& shape = MAP_RECORD_SHAPE[record - 1];
    fourier_term_count = shape.fourier_term_count;
    geo_function_count = shape.geo_function_count;
    const std::size_t needed = map_record_bytes(shape);

    if (!reader.begin_record(record)) return false;
    static_assert(HEADER_ENTRIES == MAP_HEADER_ENTRIES, "MonthCoefficients holds the whole header");
    unsigned char bytes[MAP_HEADER_BYTES];
    if (!reader.read_data(bytes, MAP_HEADER_BYTES, needed)) return false;
    for (int entry = 0; entry < HEADER_ENTRIES; ++entry) header[entry] = read_int32_le(bytes + 4 * entry);

    // One function's N1 values at a time: level l, function j, terms 1..N1.
    const std::size_t term_bytes = 4 * static_cast<std::size_t>(shape.fourier_term_count);
    for (int level = 0; level < 2; ++level) {
        for (int j = 0; j < shape.geo_function_count; ++j) {
            if (!reader.read_data(bytes, term_bytes, needed)) return false;
            for (int i = 0; i < shape.fourier_term_count; ++i) {
                coefficients[level][j][i] = read_float_le(bytes + 4 * i);
            }
        }
    }
    if (!reader.finish_record()) return false;
    reader.close();
    return true;
}

bool record_in_range(int32_t record, const char* path, LoadFailure& failure) {
    if (record >= 1 && record <= MAP_RECORD_COUNT) return true;
    failure = {LOAD_OPERATION, path,
               "record " + std::to_string(record) + " is outside 1.." + std::to_string(MAP_RECORD_COUNT)};
    return false;
}

}  // namespace

bool read_map_record_file(const char* path, int32_t record,
                          float (&coefficients)[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS],
                          int32_t (&header)[HEADER_ENTRIES], int32_t& fourier_term_count,
                          int32_t& geo_function_count, LoadFailure& failure) {
    if (!record_in_range(record, path, failure)) return false;
    RecordReader reader(failure);
    return reader.open(path, record) &&
           read_record(reader, record, coefficients, header, fourier_term_count, geo_function_count);
}

bool read_map_record_file(const char* path, int32_t record,
                          float (&coefficients)[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS],
                          int32_t (&header)[HEADER_ENTRIES], int32_t& fourier_term_count,
                          int32_t& geo_function_count, LoadFailure& failure, int& descriptor) {
    descriptor = -1;
    if (!record_in_range(record, path, failure)) return false;
    RecordReader reader(failure);
    reader.hold_open();
    if (!reader.open(path, record) ||
        !read_record(reader, record, coefficients, header, fourier_term_count, geo_function_count)) {
        return false;
    }
    descriptor = reader.release();
    return true;
}

bool read_map_record_bytes(const unsigned char* bytes, std::size_t size, const char* path, int32_t record,
                           LoadedMap& map, LoadFailure& failure) {
    if (!record_in_range(record, path, failure)) return false;
    RecordReader reader(failure);
    return reader.open_bytes(bytes, size, path, record) &&
           read_record(reader, record, map.coefficients, map.header, map.fourier_term_count, map.geo_function_count);
}

int for_each_header_fault(const int32_t (&header)[HEADER_ENTRIES], int32_t fourier_term_count,
                          int32_t geo_function_count, const HeaderFaultSink& sink) {
    int faults = 0;
    auto fault = [&](const std::string& what) {
        ++faults;
        sink(what);
    };
    for (int entry = 1; entry <= 9; ++entry) {
        const int32_t value = header[entry - 1];
        if (value < 0) {
            fault("header entry " + std::to_string(entry) + " is " + std::to_string(value) + ", below 0");
        } else if (value >= geo_function_count) {
            fault("header entry " + std::to_string(entry) + " is " + std::to_string(value) + ", above the " +
                  std::to_string(geo_function_count) + " functions of the record (at most " +
                  std::to_string(geo_function_count - 1) + ")");
        }
        if (entry > 1) {
            // Wide: the entries are whatever the file holds, and the
            // difference of two 32-bit values may not fit 32 bits.
            const int64_t previous = header[entry - 2];
            if (value < previous) {
                fault("header entry " + std::to_string(entry) + " is " + std::to_string(value) + ", below entry " +
                      std::to_string(entry - 1) + " (" + std::to_string(previous) + ")");
            } else if ((value - previous) % 2 != 0) {
                fault("header entry " + std::to_string(entry) + " is " + std::to_string(value) + ": longitude order " +
                      std::to_string(entry - 1) + " would have " + std::to_string(value - previous) +
                      " functions, not cosine/sine pairs");
            }
        }
    }
    const int32_t harmonics = header[9];
    const int32_t harmonic_room = (fourier_term_count - 1) / 2;
    if (harmonics < 0 || harmonics > harmonic_room) {
        fault("header entry 10 is " + std::to_string(harmonics) + " harmonics, outside 0.." +
              std::to_string(harmonic_room) + " for the " + std::to_string(fourier_term_count) +
              " Fourier terms of the record");
    }
    return faults;
}

// check_map_header: the first fault for_each_header_fault finds.
bool check_map_header(const int32_t (&header)[HEADER_ENTRIES], int32_t fourier_term_count,
                      int32_t geo_function_count, const char* path, int32_t record, LoadFailure& failure) {
    std::string first;
    const int faults = for_each_header_fault(header, fourier_term_count, geo_function_count, [&](const std::string& what) {
        if (first.empty()) first = what;
    });
    if (faults == 0) return true;
    failure = {LOAD_OPERATION, path, "record " + std::to_string(record) + ": " + first};
    return false;
}

