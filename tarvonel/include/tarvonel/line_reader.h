// Lines of the file to print.
//
// A line ends at a carriage return (CR, 13), a line feed (LF, 10) or a form
// feed (FF, 12); one LF or FF directly after the CR that ends a line belongs
// to that line end (CR LF and CR FF end one line, LF FF ends two). The data
// end at the end-of-file mark (character 26) or at the physical end, and a
// last line without its line end is not a line. A line holds at most 255
// characters; the 256th character is reported and the caller chooses whether
// to drop the rest of that line and go on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ionoplan {

inline constexpr std::size_t MAX_LINE_CHARS = 255;
inline constexpr int END_OF_FILE_MARK = 26;

// A sequence of bytes: next() returns 0..255, or -1 at the physical end.
// Sources that can fail end the run on the failure path themselves.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int next() = 0;
};

// Bytes held in memory (tests, fuzz targets).
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    int next() override {
        if (position_ >= bytes_.size()) return -1;
        return static_cast<unsigned char>(bytes_[position_++]);
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

enum class LineResult {
    line,      // a complete line is in the out-argument
    too_long,  // a 256th character was read; the first 255 are in the out-argument
    end,       // the data have ended; no further line
};

class LineReader {
public:
    explicit LineReader(ByteSource& source) : source_(source) {}

    // Reads the next line (without its line end) into line.
    LineResult read_line(std::string& line);
    // After too_long: skips the rest of the line up to and including its line
    // end. Returns line when the line end was found (the 255 characters kept
    // by read_line are then a complete line), end when the data ended first.
    LineResult drop_rest_of_line();

private:
    // The next data byte; -1 once the mark or the physical end is met, and
    // from then on without touching the source again.
    int next_byte();

    ByteSource& source_;
    bool ended_ = false;
    bool after_cr_ = false;  // the last line end was a CR: an LF or FF may follow
};

}  // namespace ionoplan
