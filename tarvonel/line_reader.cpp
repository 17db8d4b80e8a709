#include "tarvonel/line_reader.h"

namespace ionoplan {

namespace {
constexpr int CR = 13;
constexpr int LF = 10;
constexpr int FF = 12;
}  // namespace

int LineReader::next_byte() {
    if (ended_) return -1;
    int c = source_.next();
    if (c < 0 || c == END_OF_FILE_MARK) {
        ended_ = true;
        return -1;
    }
    return c;
}

LineResult LineReader::read_line(std::string& line) {
    line.clear();
    bool first = true;
    for (;;) {
        int c = next_byte();
        if (c < 0) return LineResult::end;
        // The LF or FF that completes a CR line end is looked at only now,
        // when the next line is wanted, so that a line typed at the keyboard
        // and ended by CR is printed without waiting for the next key.
        if (first && after_cr_ && (c == LF || c == FF)) {
            after_cr_ = false;
            first = false;
            continue;
        }
        first = false;
        after_cr_ = false;
        if (c == CR) {
            after_cr_ = true;
            return LineResult::line;
        }
        if (c == LF || c == FF) return LineResult::line;
        if (line.size() == MAX_LINE_CHARS) return LineResult::too_long;
        line.push_back(static_cast<char>(c));
    }
}

LineResult LineReader::drop_rest_of_line() {
    for (;;) {
        int c = next_byte();
        if (c < 0) return LineResult::end;
        if (c == CR) {
            after_cr_ = true;
            return LineResult::line;
        }
        if (c == LF || c == FF) return LineResult::line;
    }
}

}  // namespace ionoplan
