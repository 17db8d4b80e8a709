/*
 * Turns scanned coefficient records into editable text, and such text back into record bytes. On
 * the way out, file_text calls record_text for each record, which writes a decoded map value by
 * value, or plain hexadecimal bytes when no map can be decoded. On the way in, parse_text_form
 * moves one Reader forward through the lines; parse_record and parse_level share its position and
 * one running total of left-out bytes. The first mistake throws KvdError, so no partial result is
 * returned. Writer and parser must agree on the keywords, their order and the order of the values.
 */
#include "kvdlib/text_form.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "kvdlib/kvd_error.h"
#include "kvdlib/numbers.h"
#include "model/bit_cast.h"
#include "model/coefficient_file.h"

namespace ionoplan::kvd {

namespace {

constexpr const char* PACK_OPERATION = "reading coefficient text";
// The parser compares the whole first line with this, so changing it makes texts written earlier
// unreadable.
constexpr std::string_view FORM_LINE = "kvdtext 1";
// Shapes the output only: hex_bytes accepts any number of bytes on a line.
constexpr int HEX_BYTES_PER_LINE = 16;
// The most zeros the function lines left out of one text may stand for. The
// lines given take their room in the text; without a limit on those left
// out, a short text could ask for any amount of memory (a monthly file holds
// about 63 kB, a record after 9 at most 2 x 1000 x 1000 values, 8 MB).
constexpr std::size_t MAX_LEFT_OUT_BYTES = 16u << 20;

// Infinities and NaNs go out as bits because printf would write words such as "inf" or "nan",
// which lose a NaN's payload; positive infinity becomes 0x7F800000. Negative zero is finite and
// keeps its sign as "-0". The longest decimals, such as -1.17549435e-38, have 15 characters, well
// within the 32.
std::string value_text(float value) {
    char text[32];
    if (std::isfinite(value)) {
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    } else {
        std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(bit_cast_of<std::uint32_t>(value)));
    }
    return text;
}

// A line ends after its 16th byte or after the last byte: 18 bytes give lines of 16 and 2, and 32
// bytes end in one newline, not a blank line. With count 0 nothing is written, which matches
// hex_bytes taking no line for 0 bytes.
void append_hex(std::string& out, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        char text[4];
        std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(bytes[k]));
        out += text;
        out += (k + 1) % HEX_BYTES_PER_LINE == 0 || k + 1 == count ? '\n' : ' ';
    }
}

// Callers must test for -1 before they combine digits, since a cast -1 would set all the bits of
// an unsigned value.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The meaningful lines of the text (comments and blank lines dropped), each
// with its line number for messages.
class Reader {
public:
    // The stored lines are views into `text`, not copies, so the caller's string must outlive the
    // Reader and the tokens taken from it.
    Reader(const std::string& text, std::string name) : name_(std::move(name)) {
        const std::vector<std::string_view> lines = split_lines(text);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::string_view line = trim_blanks(lines[k]);
            // '#' starts a comment only as the first character after the blanks; further along a
            // line it is part of a token.
            if (line.empty() || line[0] == '#') continue;
            // k counts dropped lines too, so the number matches what an editor shows.
            lines_.push_back({line, k + 1});
        }
    }

    bool at_end() const { return next_ == lines_.size(); }
    // Must not be called at the end of the text; test at_end() first, as the callers here do.
    std::string_view peek() const { return lines_[next_].text; }
    std::vector<std::string_view> peek_tokens() const { return split_tokens(peek()); }

    // The next line, which must exist; `what` names what was expected.
    std::vector<std::string_view> take(const std::string& what) {
        if (at_end()) fail_end(what);
        std::vector<std::string_view> tokens = peek_tokens();
        // Moves the line number used by fail() together with the position. Peeking leaves it
        // alone, so a caller takes a line before rejecting it, or the message would name the line
        // before.
        current_ = lines_[next_].number;
        ++next_;
        return tokens;
    }

    [[noreturn]] void fail(const std::string& condition) const {
        throw KvdError(PACK_OPERATION, name_, "line " + std::to_string(current_) + ": " + condition);
    }
    // Unlike fail(), names the last meaningful line of the text, as there is no current line to
    // blame.
    [[noreturn]] void fail_end(const std::string& what) const {
        throw KvdError(PACK_OPERATION, name_,
                       "the text ends after line " + std::to_string(last_line_number()) + " where " + what +
                           " is due (text cut short?)");
    }

    std::int32_t integer(std::string_view token, const std::string& what) const {
        std::int32_t value = 0;
        std::string why;
        if (!parse_int32(token, value, why)) fail(what + ": " + why);
        return value;
    }

    float real(std::string_view token, const std::string& what) const {
        // Only an unsigned 0x prefix with something after it selects the bit form; "-0x1" or a
        // bare "0x" goes on to the decimal parser.
        if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
            if (token.size() != 10) fail(what + ": '" + std::string(token) + "' is not 0x and 8 hexadecimal digits");
            std::uint32_t bits = 0;
            for (std::size_t k = 2; k < token.size(); ++k) {
                const int digit = hex_digit(token[k]);
                if (digit < 0) fail(what + ": '" + std::string(token) + "' is not 0x and 8 hexadecimal digits");
                // Each digit pushes the earlier ones up four bits, so the first digit ends in the
                // top place: 0x3F800000 gives the bits of 1.0. Exactly eight digits fill the 32
                // bits, so nothing is shifted out.
                bits = (bits << 4) | static_cast<std::uint32_t>(digit);
            }
            return bit_cast_of<float>(bits);
        }
        float value = 0;
        std::string why;
        if (!parse_decimal_real(token, value, why)) fail(what + ": " + why);
        return value;
    }

    // `count` bytes of two-digit hexadecimal on the lines that follow.
    void hex_bytes(std::size_t count, Bytes& out, const std::string& what) {
        std::size_t got = 0;
        // A count of 0 takes no line at all. Otherwise whole lines are taken until the count is
        // reached.
        while (got < count) {
            const std::vector<std::string_view> tokens = take(what + " (" + std::to_string(count - got) + " more bytes)");
            for (std::string_view token : tokens) {
                // Tested before each token, so extra bytes on the last line are refused; extra
                // bytes on a further line are left for the caller to meet as an unexpected line.
                if (got == count) {
                    fail(what + ": more than the " + std::to_string(count) + " bytes announced");
                }
                const int high = token.size() == 2 ? hex_digit(token[0]) : -1;
                const int low = token.size() == 2 ? hex_digit(token[1]) : -1;
                if (high < 0 || low < 0) {
                    fail(what + ": '" + std::string(token) + "' is not a two-digit hexadecimal byte (" +
                         std::to_string(got) + " of the " + std::to_string(count) + " bytes read)");
                }
                // The output grows only with bytes really read, so a huge announced count reserves
                // no memory by itself.
                out.push_back(static_cast<std::uint8_t>(high * 16 + low));
                ++got;
            }
        }
    }

private:
    struct Line {
        std::string_view text;
        std::size_t number;
    };
    std::size_t last_line_number() const { return lines_.empty() ? 0 : lines_.back().number; }
    std::string name_;
    std::vector<Line> lines_;
    // Index into lines_ of the line take() will return next.
    std::size_t next_ = 0;
    // Number in the text of the line last taken; 0 before the first take().
    std::size_t current_ = 0;
};

bool is_keyword(const std::vector<std::string_view>& tokens, std::string_view keyword) {
    return !tokens.empty() && tokens[0] == keyword;
}

// `want` includes the keyword itself, hence the - 1 in the message: 'shape' passes 3 for its two
// numbers.
void expect_count(const Reader& reader, const std::vector<std::string_view>& tokens, std::size_t want,
                  const std::string& what) {
    if (tokens.size() != want) {
        reader.fail(what + " needs " + std::to_string(want - 1) + " numbers, found " + std::to_string(tokens.size() - 1));
    }
}

// Whether a line starts as a function line "J: ...": a number, then a colon.
bool is_function_line(const std::vector<std::string_view>& tokens) {
    // The length test refuses a lone ":", which would leave no number to parse.
    if (tokens.empty() || tokens[0].size() < 2 || tokens[0].back() != ':') return false;
    // Deliberately loose: "-3:" or "1-2:" also counts as a function line, so that the number and
    // range checks in parse_level can give a more exact message.
    return tokens[0].substr(0, tokens[0].size() - 1).find_first_not_of("+-0123456789") == std::string_view::npos;
}

// The function lines of one level: "J: C1 .. CN1" in increasing order of J,
// each function at most once; a function left out has N1 zeros (values
// holds zeros where no line gives them). The level ends at the first line
// that is not a function line. left_out counts the bytes of the functions
// left out so far in the whole text.
void parse_level(Reader& reader, const std::string& which, int level, int terms, int functions,
                 std::vector<float>& values, std::size_t& left_out) {
    const std::string where_level = which + " level " + std::to_string(level);
    // Adds to the total of the whole text, not of this level, so many records with few lines
    // cannot pass the limit piece by piece. The sum is checked after each gap.
    const auto leave_out = [&](int count) {
        left_out += static_cast<std::size_t>(count) * static_cast<std::size_t>(terms) * sizeof(float);
        if (left_out > MAX_LEFT_OUT_BYTES) {
            reader.fail(where_level + ": the function lines left out of the text stand for more than " +
                        std::to_string(MAX_LEFT_OUT_BYTES >> 20) + " MiB of zeros (a monthly file holds about 63 kB)");
        }
    };
    int next = 1;  // the lowest function number the next line may give
    while (true) {
        const std::string where = where_level + " function " + std::to_string(next);
        if (reader.at_end()) {
            // At the end of the text a level is accepted only when its last function was given.
            // Lines may be left out only before another keyword, so that a text cut short is not
            // taken for one with zeros at its end.
            if (next > functions) return;
            reader.fail_end(where);
        }
        const std::vector<std::string_view> ahead = reader.peek_tokens();
        const bool follows = is_keyword(ahead, "level") || is_keyword(ahead, "extra") ||
                             is_keyword(ahead, "record") || is_keyword(ahead, "end");
        // A keyword ends the level at any point, and the functions from next on count as zeros;
        // after the last function, next is functions + 1 and the count is 0. With all functions
        // read, any other line that is not a function line also ends the level and is left for the
        // caller to judge. A surplus function line goes on to the checks below, which refuse it.
        if (follows || (next > functions && !is_function_line(ahead))) {
            leave_out(functions + 1 - next);
            return;
        }
        // Taken before it is checked, so that the messages below name this line.
        const std::vector<std::string_view> tokens = reader.take(where);
        if (!is_function_line(tokens)) {
            reader.fail(where + ": the line must start with '" + std::to_string(next) +
                        ":' or the number of a later function (found '" + std::string(tokens[0]) + "')");
        }
        // Drops the colon before parsing: "12:" gives 12.
        const int j = reader.integer(tokens[0].substr(0, tokens[0].size() - 1), where_level + " function number");
        if (j < 1 || j > functions) {
            reader.fail(where_level + ": function " + std::to_string(j) + " given, this record's functions are 1.." +
                        std::to_string(functions));
        }
        // next is one above the last function read, so this catches both a repeated and a backward
        // number.
        if (j < next) {
            reader.fail(where_level + ": function " + std::to_string(j) + " after function " + std::to_string(next - 1) +
                        " (the function lines go in increasing order, each function once)");
        }
        // With next at 4, a line "7:" leaves out functions 4, 5 and 6; at 5 terms that is 3 x 5 x
        // 4 = 60 bytes.
        leave_out(j - next);
        const std::string row = where_level + " function " + std::to_string(j);
        if (tokens.size() != static_cast<std::size_t>(terms) + 1) {
            reader.fail(row + ": " + std::to_string(terms) + " values needed, found " + std::to_string(tokens.size() - 1));
        }
        // Values lie level by level, then function by function, with the terms of one function
        // side by side. For shape 5 55, level 2, function 3 starts at (1 x 55 + 2) x 5 = 285.
        // record_text writes in this same order.
        const std::size_t first =
            (static_cast<std::size_t>(level - 1) * static_cast<std::size_t>(functions) + static_cast<std::size_t>(j - 1)) *
            static_cast<std::size_t>(terms);
        for (int i = 1; i <= terms; ++i) {
            values[first + static_cast<std::size_t>(i - 1)] =
                reader.real(tokens[static_cast<std::size_t>(i)], row + " term " + std::to_string(i));
        }
        next = j + 1;
    }
}

// Reads one record from its "record N" line to its last line and returns its bytes. The order is
// fixed: an optional 'blocks', then either 'raw', or 'header', 'shape', both levels and an
// optional 'extra'. Both ways fill record.data, so the block check at the end serves both.
TextRecord parse_record(Reader& reader, int number, std::size_t& left_out) {
    const std::string which = "record " + std::to_string(number);
    TextRecord record;
    std::vector<std::string_view> tokens = reader.take("'" + which + "'");
    if (!is_keyword(tokens, "record") || tokens.size() != 2) reader.fail("'" + which + "' expected");
    if (reader.integer(tokens[1], "record number") != number) {
        reader.fail("'record " + std::string(tokens[1]) + "' found, records are numbered in file order and " +
                    which + " is due");
    }

    tokens = reader.take(which + ": 'header', 'raw' or 'blocks'");
    if (is_keyword(tokens, "blocks")) {
        if (tokens.size() < 2) reader.fail(which + ": 'blocks' needs the data size of each block");
        // The sizes can only be stored here; whether they fit is known once the record's bytes are
        // complete.
        for (std::size_t k = 1; k < tokens.size(); ++k) record.blocks.push_back(reader.integer(tokens[k], "block size"));
        tokens = reader.take(which + ": 'header' or 'raw'");
    }

    if (is_keyword(tokens, "raw")) {
        if (tokens.size() != 2) reader.fail(which + ": 'raw' needs the byte count");
        const std::int32_t count = reader.integer(tokens[1], "byte count");
        // Must come before the cast to size_t, which would turn -1 into an enormous count.
        if (count < 0) reader.fail(which + ": a negative byte count");
        reader.hex_bytes(static_cast<std::size_t>(count), record.data, which + " raw bytes");
    } else if (is_keyword(tokens, "header")) {
        if (tokens.size() != 1 + MAP_HEADER_ENTRIES) {
            reader.fail(which + ": 'header' needs 20 integers, found " + std::to_string(tokens.size() - 1));
        }
        MapRecord map;
        for (int k = 0; k < MAP_HEADER_ENTRIES; ++k) {
            map.header[static_cast<std::size_t>(k)] =
                reader.integer(tokens[static_cast<std::size_t>(k) + 1], which + " header entry " + std::to_string(k + 1));
        }
        tokens = reader.take(which + ": 'shape'");
        if (!is_keyword(tokens, "shape")) reader.fail(which + ": 'shape N1 N2' expected after the header");
        expect_count(reader, tokens, 3, "'shape'");
        const std::int32_t terms = reader.integer(tokens[1], "N1");
        const std::int32_t functions = reader.integer(tokens[2], "N2");
        int fixed_terms = 0, fixed_functions = 0;
        // For records 1 to 9 the shape line carries no choice, but it must still be there and
        // agree with the table.
        if (fixed_record_shape(number, fixed_terms, fixed_functions)) {
            if (terms != fixed_terms || functions != fixed_functions) {
                reader.fail(which + ": shape " + std::to_string(terms) + " " + std::to_string(functions) +
                            " given, the shape of this record is " + std::to_string(fixed_terms) + " " +
                            std::to_string(fixed_functions));
            }
        } else if (terms < 1 || functions < 1 || terms > 1000 || functions > 1000) {
            reader.fail(which + ": shape " + std::to_string(terms) + " " + std::to_string(functions) +
                        " is not 1..1000 by 1..1000");
        }
        map.fourier_terms = terms;
        map.geo_functions = functions;
        // Two levels of zeros, 2 x 5 x 55 = 550 values for shape 5 55. parse_level writes only the
        // functions it is given, so this fill supplies the rest.
        map.values.assign(2u * static_cast<std::size_t>(terms) * static_cast<std::size_t>(functions), 0.0f);
        for (int level = 1; level <= 2; ++level) {
            tokens = reader.take(which + ": 'level " + std::to_string(level) + "'");
            // Compared as text, so "level 01" is refused.
            if (!is_keyword(tokens, "level") || tokens.size() != 2 || tokens[1] != std::to_string(level)) {
                reader.fail(which + ": 'level " + std::to_string(level) + "' expected");
            }
            parse_level(reader, which, level, terms, functions, map.values, left_out);
        }
        // The end is tested first because peek_tokens() needs a line to look at.
        if (!reader.at_end() && is_keyword(reader.peek_tokens(), "extra")) {
            tokens = reader.take("'extra'");
            if (tokens.size() != 2) reader.fail(which + ": 'extra' needs the byte count");
            const std::int32_t count = reader.integer(tokens[1], "byte count");
            if (count < 0) reader.fail(which + ": a negative byte count");
            reader.hex_bytes(static_cast<std::size_t>(count), map.extra, which + " extra bytes");
        }
        record.data = encode_map_record(map);
    } else {
        reader.fail(which + ": 'header' or 'raw' expected, found '" + std::string(tokens.empty() ? "" : tokens[0]) + "'");
    }

    // An empty plan stands for the normal framing and needs no check. A given plan must suit the
    // byte count of the record, including any extra bytes.
    if (!record.blocks.empty()) {
        const std::string problem = block_plan_problem(record.blocks, record.data.size());
        if (!problem.empty()) reader.fail(which + ": blocks: " + problem);
    }
    return record;
}

}  // namespace

// When it returns false, the two outputs keep the values they had.
bool fixed_record_shape(int number, int& fourier_terms, int& geo_functions) {
    if (number < 1 || number > 9) return false;
    fourier_terms = MAP_RECORD_SHAPE[number - 1].fourier_term_count;
    geo_functions = MAP_RECORD_SHAPE[number - 1].geo_function_count;
    return true;
}

std::string record_text(int number, const Bytes& data, const BlockPlan& blocks) {
    std::string out = "record " + std::to_string(number) + "\n";
    // The line is written only for unusual framing; without it the parser leaves the plan empty,
    // which means normal.
    if (blocks != normal_block_plan(data.size())) {
        out += "blocks";
        for (int size : blocks) out += " " + std::to_string(size);
        out += "\n";
    }
    int terms = 0, functions = 0;
    MapRecord map;
    // A record after 9 has no fixed shape to decode by, so it is written raw, like one whose bytes
    // cannot be decoded. The parser still accepts a 'header' form for it.
    if (!fixed_record_shape(number, terms, functions) || !decode_map_record(data, terms, functions, map)) {
        out += "raw " + std::to_string(data.size()) + "\n";
        append_hex(out, data.data(), data.size());
        return out;
    }
    out += "header";
    for (std::int32_t entry : map.header) out += " " + std::to_string(entry);
    out += "\nshape " + std::to_string(terms) + " " + std::to_string(functions) + "\n";
    // Runs on through both levels without a reset, which relies on the storage order described in
    // parse_level. Functions holding only zeros are written out too.
    std::size_t k = 0;
    for (int level = 1; level <= 2; ++level) {
        out += "level " + std::to_string(level) + "\n";
        for (int j = 1; j <= functions; ++j) {
            out += std::to_string(j) + ":";
            for (int i = 1; i <= terms; ++i) out += " " + value_text(map.values[k++]);
            out += "\n";
        }
    }
    if (!map.extra.empty()) {
        out += "extra " + std::to_string(map.extra.size()) + "\n";
        append_hex(out, map.extra.data(), map.extra.size());
    }
    return out;
}

std::string file_text(const std::vector<ScannedRecord>& records, const std::string& source_name) {
    std::string out(FORM_LINE);
    // Lines starting with '#' are dropped by Reader, so the source name has no effect on packing.
    out += "\n# Monthly coefficient file " + source_name + " in text form; kvdtool pack makes the file again.\n";
    out += "# Per record: 'record N', the 20 header integers, 'shape N1 N2', then for level 1 and\n";
    out += "# level 2 one line per geographic function: 'J:' and its N1 Fourier coefficients\n";
    out += "# (constant, then sine and cosine of each UT harmonic). See kvdtool --help.\n";
    for (std::size_t r = 0; r < records.size(); ++r) {
        // Numbers come from the position in the file, which is the order parse_record insists on.
        out += record_text(static_cast<int>(r + 1), records[r].data, records[r].blocks);
    }
    out += "end\n";
    return out;
}

std::vector<TextRecord> parse_text_form(const std::string& text, const std::string& name) {
    Reader reader(text, name);
    std::vector<std::string_view> tokens = reader.take("'kvdtext 1'");
    std::string first;
    // Joining the tokens with single blanks lets "kvdtext" and "1" stand any number of blanks
    // apart.
    for (std::size_t k = 0; k < tokens.size(); ++k) first += (k ? " " : "") + std::string(tokens[k]);
    if (first != FORM_LINE) reader.fail("'kvdtext 1' expected as the first line, found '" + first + "'");
    std::vector<TextRecord> records;
    // Lives outside the loop so that the limit covers all records together.
    std::size_t left_out = 0;  // bytes of the function lines left out
    while (true) {
        if (reader.at_end()) reader.fail_end("'record " + std::to_string(records.size() + 1) + "' or 'end'");
        const std::vector<std::string_view> next = reader.peek_tokens();
        // 'end' may follow the first line at once, which gives an empty list of records.
        if (is_keyword(next, "end")) {
            reader.take("'end'");
            if (next.size() != 1) reader.fail("'end' stands alone on its line");
            if (!reader.at_end()) {
                // Takes the surplus line only so that the message names it rather than the 'end'
                // line.
                reader.take("nothing");
                reader.fail("text after 'end'");
            }
            return records;
        }
        records.push_back(parse_record(reader, static_cast<int>(records.size() + 1), left_out));
    }
}

}  // namespace ionoplan::kvd
