// Lines of the file to print: the three line ends, the LF or FF that belongs
// to a CR, the end-of-file mark, the unterminated last line and the 255
// character limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvonel/line_reader.h"

using namespace ionoplan;

namespace {

// Reads every line; a too-long line is cut and read on, and marked with a
// leading '!' in the result.
std::vector<std::string> all_lines(const std::string& bytes) {
    MemorySource source(bytes);
    LineReader reader(source);
    std::vector<std::string> lines;
    std::string line;
    for (int guard = 0; guard < 10000; ++guard) {
        LineResult result = reader.read_line(line);
        if (result == LineResult::too_long) {
            result = reader.drop_rest_of_line();
            if (result == LineResult::end) break;
            lines.push_back("!" + line);
            continue;
        }
        if (result == LineResult::end) break;
        lines.push_back(line);
    }
    return lines;
}

struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> want;
};

const std::string L255(255, 'a');
const std::string L256(256, 'b');

const LineCase LINE_CASES[] = {
    {"empty file", "", {}},
    {"CR LF", "1A\r\n B\r\n", {"1A", " B"}},
    {"LF only", " A\n B\n", {" A", " B"}},
    {"CR only", " A\r B\r", {" A", " B"}},
    {"FF ends a line", " A\f B\f", {" A", " B"}},
    {"CR FF is one end", " A\r\f B\r\n", {" A", " B"}},
    {"LF FF is two ends", " A\n\f B\n", {" A", "", " B"}},
    {"CR LF LF leaves an empty line", " A\r\n\n B\n", {" A", "", " B"}},
    {"CR CR leaves an empty line", " A\r\r B\r", {" A", "", " B"}},
    {"LF CR LF", " A\n\r\n", {" A", ""}},
    {"empty lines", "\r\n\r\n", {"", ""}},
    {"unterminated last line", " A\r\n B", {" A"}},
    {"only an unterminated line", " A", {}},
    {"mark ends the data", " A\r\n\x1a B\r\n", {" A"}},
    {"mark inside a line", " A\r\n B\x1a\r\n", {" A"}},
    {"mark after a CR", " A\r\x1a\n B\n", {" A"}},
    {"other control characters are data", " \tA\x1b\x07\r\n", {" \tA\x1b\x07"}},
    {"NUL bytes are data", std::string(" A\0B\r\n", 6), {std::string(" A\0B", 4)}},
    {"high bytes are data", " \xe4\xf6\r\n", {" \xe4\xf6"}},
    {"255 characters fit", L255 + "\r\n", {L255}},
    {"255 characters, unterminated", L255, {}},
    {"256 characters: cut to 255", L256 + "\r\n Z\r\n", {"!" + std::string(255, 'b'), " Z"}},
    {"long line cut, its CR LF kept as one end", L256 + "ccc\r\n\r\n", {"!" + std::string(255, 'b'), ""}},
    {"long line without end", L256, {}},
    {"long line then the mark", L256 + "\x1a\r\n", {}},
};

TEST(LineReader, LinesAsRead) {
    for (const LineCase& c : LINE_CASES) {
        EXPECT_EQ(all_lines(c.bytes), c.want) << c.what;
    }
}

// The mark is the end: nothing after it is read from the source, which
// matters when the source is the keyboard.
class CountingSource : public ByteSource {
public:
    explicit CountingSource(std::string bytes) : bytes_(std::move(bytes)) {}
    int next() override {
        ++reads;
        if (position_ >= bytes_.size()) return -1;
        return static_cast<unsigned char>(bytes_[position_++]);
    }
    int reads = 0;

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

TEST(LineReader, NothingIsReadAfterTheEnd) {
    CountingSource source(" A\n\x1aMORE");
    LineReader reader(source);
    std::string line;
    EXPECT_EQ(reader.read_line(line), LineResult::line);
    EXPECT_EQ(reader.read_line(line), LineResult::end);
    EXPECT_EQ(reader.read_line(line), LineResult::end);
    EXPECT_EQ(source.reads, 4);
}

// A line ended by CR is complete without looking at the next byte (a
// keyboard line is printed before the next one is typed).
TEST(LineReader, CrLineIsCompleteWithoutReadAhead) {
    CountingSource source(" A\r");
    LineReader reader(source);
    std::string line;
    EXPECT_EQ(reader.read_line(line), LineResult::line);
    EXPECT_EQ(line, " A");
    EXPECT_EQ(source.reads, 3);
}

}  // namespace
