// The input data file: buffered record reading and checked field access.
#include "recordio/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run_failure.h"
#include "recordio/fields.h"

namespace ionoplan {

namespace {

// Turns a file descriptor into numbered line records and hands out their columns as numbers or
// text. A successful open must come first; next_record then pulls bytes through next_byte, which
// refills one shared buffer, and leaves the line in record_ for the field methods. Those read only
// the current record, so their results change with each next_record. Failures after opening go to
// end_run_on_failure with the file name, while open itself reports through its error argument.
constexpr size_t READ_CHUNK = 64 * 1024;
constexpr std::string_view READING = "reading input data file";

}  // namespace

InputDataFile::~InputDataFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool InputDataFile::open(const std::string& name, std::string& error) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // State is reset before anything can fail, so a reused object keeps no record or count of the
    // previous file. Equal fill and position make the first next_byte read.
    name_ = name;
    record_.clear();
    record_number_ = 0;
    buffer_fill_ = 0;
    buffer_at_ = 0;
    at_end_ = false;
    bytes_read_ = 0;
    // c_str() would end at the NUL, and a different, shorter name would be opened.
    if (name.find('\0') != std::string::npos) {
        error = "the name holds a NUL character";
        return false;
    }
    // The descriptor itself, read in whole chunks into our own buffer: no
    // stdio stream to set up, allocate and ask the file's block size.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    const bool known = fstat(fd, &status) == 0;
    // Opening a directory read-only succeeds on POSIX systems; without this test the failure would
    // only show at the first read.
    if (known && S_ISDIR(status.st_mode)) {
        ::close(fd);
        error = "it is a directory, not a file";
        return false;
    }
    regular_ = known && S_ISREG(status.st_mode);
    // 0 means the size is unknown or the file is empty; next_byte then finds the end only by a
    // read that returns 0.
    size_ = regular_ && status.st_size > 0 ? static_cast<unsigned long long>(status.st_size) : 0;
    device_ = known ? static_cast<unsigned long long>(status.st_dev) : 0;
    inode_ = known ? static_cast<unsigned long long>(status.st_ino) : 0;
    fd_ = fd;
    // Not zero-filled (make_unique would clear all 64 kB): only the pages
    // a read fills are ever touched, one for a small input file.
    if (!buffer_) buffer_.reset(new char[READ_CHUNK]);
    return true;
}

// Compares device and inode, not names, so another path, a hard link or a symbolic link to the
// open file also matches. Inode 0 stands for a failed fstat and matches nothing.
bool InputDataFile::is_same_file(const std::string& path) const {
    if (fd_ < 0 || inode_ == 0) return false;
    struct stat other {};
    if (stat(path.c_str(), &other) != 0) return false;
    return device_ == static_cast<unsigned long long>(other.st_dev) && inode_ == static_cast<unsigned long long>(other.st_ino);
}

// Returns the next byte as 0 to 255, or -1 at the end of the file, and again -1 on later calls.
int InputDataFile::next_byte() {
    if (buffer_at_ == buffer_fill_) {
        if (at_end_) return -1;
        ssize_t got = 0;
        do {
            got = ::read(fd_, buffer_.get(), READ_CHUNK);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            end_run_on_failure(READING, name_,
                               "record " + std::to_string(record_number_ + 1) + ": read error: " + std::strerror(errno));
        }
        buffer_fill_ = static_cast<size_t>(got);
        buffer_at_ = 0;
        if (buffer_fill_ == 0) {
            at_end_ = true;
            return -1;
        }
        bytes_read_ += buffer_fill_;
        // A regular file of known size ends where its last byte comes in a
        // short read.
        if (regular_ && size_ > 0 && bytes_read_ >= size_ && buffer_fill_ < READ_CHUNK) at_end_ = true;
    }
    // Without the cast a byte 0xFF could come out as -1 and pass for the end of the file.
    return static_cast<unsigned char>(buffer_[buffer_at_++]);
}

// A last line without a line end still counts as a record, but nothing after a final line end
// does: "a\nb" and "a\nb\n" both give two.
void InputDataFile::next_record(std::string_view what) {
    if (fd_ < 0) end_run_on_failure(READING, name_, "the file is not open");
    record_.clear();
    int byte = next_byte();
    if (byte < 0) {
        std::string condition = "end of file where record " + std::to_string(record_number_ + 1);
        if (!what.empty()) {
            condition += " (";
            condition += what;
            condition += ")";
        }
        condition += " was needed";
        end_run_on_failure(READING, name_, condition);
    }
    while (byte >= 0 && byte != '\n' && byte != '\r') {
        if (record_.size() < MAX_RECORD_LENGTH) record_.push_back(static_cast<char>(byte));
        // Scan the rest of the buffered line in one step (long lines are
        // skipped here without a call per byte).
        const char* data = buffer_.get();
        size_t at = buffer_at_;
        while (at < buffer_fill_ && data[at] != '\n' && data[at] != '\r') ++at;
        // Cannot wrap below zero, since record_ never grows past MAX_RECORD_LENGTH. Characters
        // beyond that are dropped, yet still consumed up to the line end.
        size_t room = MAX_RECORD_LENGTH - record_.size();
        size_t run = at - buffer_at_;
        record_.append(data + buffer_at_, run < room ? run : room);
        buffer_at_ = at;
        byte = next_byte();
    }
    if (byte == '\r') {
        int following = next_byte();
        // Stepping back is possible even if next_byte has just refilled the buffer: the byte it
        // returned lies at index 0 and buffer_at_ is 1.
        if (following >= 0 && following != '\n') --buffer_at_;  // a lone CR: keep what follows
    }
    ++record_number_;
}

void InputDataFile::bad_field(int first_column, int width, std::string_view what,
                              std::string_view condition) const {
    std::string text = "record " + std::to_string(record_number_) + ", ";
    if (width == 1) {
        text += "column " + std::to_string(first_column);
    } else {
        // The last column is inclusive: first column 6 and width 5 give "columns 6-10".
        text += "columns " + std::to_string(first_column) + "-" + std::to_string(first_column + width - 1);
    }
    if (!what.empty()) {
        text += " (";
        text += what;
        text += ")";
    }
    text += ": '";
    text += shown_text(field_text(record_, first_column, width));
    text += "' ";
    text += condition;
    end_run_on_failure(READING, name_, text);
}

// Blanks are ignored, so "1 2" reads as 12 and an empty field as 0 without a failure.
int32_t InputDataFile::integer_field(int first_column, int width, std::string_view what) const {
    int32_t value = 0;
    if (!parse_integer_field(field_text(record_, first_column, width), value)) {
        bad_field(first_column, width, what, "is not a number");
    }
    return value;
}

// The implied decimals apply only when no point is typed: with one implied decimal, "60" reads as
// 6.0 and "60." as 60.
float InputDataFile::real_field(int first_column, int width, int implied_decimals, std::string_view what) const {
    float value = 0.0f;
    if (!parse_real_field(field_text(record_, first_column, width), implied_decimals, value)) {
        bad_field(first_column, width, what, "is not a number");
    }
    return value;
}

std::string InputDataFile::text_field(int first_column, int width) const {
    std::string text;
    append_text(text, field_text(record_, first_column, width), width);
    return text;
}

}  // namespace ionoplan
