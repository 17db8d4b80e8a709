// The input data file of a report program, read record by record.
//
// A record is one line; LF, CR LF or a lone CR ends it, and a last line
// without a line end is a record too. Only the first MAX_RECORD_LENGTH
// characters of a record are kept; the rest of a longer line is skipped
// without being stored. Every character counts, a NUL byte included.
// Every failure (end of file where a record is needed, a field that is not a
// number, a read error) ends the run with a message naming the operation,
// the file, the record number, the columns and the text found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ionoplan {

// One fixed-column field of an input record, as a program declares it once
// for both its reader and its input check.
struct InputField {
    int first_column;  // counted from 1
    int width;
    int decimals;      // implied decimals of a real field (0: integer or text)
    const char* name;  // what the field holds, as the messages name it ("latitude count")

    int last_column() const { return first_column + width - 1; }
};

class InputDataFile {
public:
    static constexpr size_t MAX_RECORD_LENGTH = 1024;

    InputDataFile() = default;
    ~InputDataFile();
    InputDataFile(const InputDataFile&) = delete;
    InputDataFile& operator=(const InputDataFile&) = delete;

    // Opens an existing file for reading; false with the reason in error.
    bool open(const std::string& name, std::string& error);
    const std::string& name() const { return name_; }
    // True when path names the open file itself (under any name).
    bool is_same_file(const std::string& path) const;

    // Reads the next record and makes it current. `what` names the record in
    // the end-of-file message ("grid counts record").
    void next_record(std::string_view what);
    std::string_view record() const { return record_; }
    long record_number() const { return record_number_; }

    // Fields of the current record; a bad field ends the run. `what` names
    // the field in the message ("latitude").
    int32_t integer_field(int first_column, int width, std::string_view what = {}) const;
    float real_field(int first_column, int width, int implied_decimals, std::string_view what = {}) const;
    // Exactly width characters, blank-padded where the record is shorter.
    std::string text_field(int first_column, int width) const;

private:
    // Next byte of the file, or -1 at the end; a read error ends the run.
    int next_byte();
    [[noreturn]] void bad_field(int first_column, int width, std::string_view what,
                                std::string_view condition) const;

    int fd_ = -1;
    // A regular file of known size ends once that many bytes are read: no
    // further read is made to see the end. A short read alone does not end
    // it (files of /proc, FUSE and network file systems give short reads
    // in the middle, and some report a size of 0).
    bool regular_ = false;
    unsigned long long size_ = 0;
    unsigned long long bytes_read_ = 0;
    // The file's identity, from the one fstat at open (is_same_file).
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
    std::string name_;
    std::string record_;
    long record_number_ = 0;
    std::unique_ptr<char[]> buffer_;
    size_t buffer_fill_ = 0;
    size_t buffer_at_ = 0;
    bool at_end_ = false;
};

}  // namespace ionoplan
