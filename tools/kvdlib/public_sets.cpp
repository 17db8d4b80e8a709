/*
 * Turns the published text files into flat vectors of floats, plus one table of order limits for
 * the ITS months. Each read function loads a file and hands its text to the matching parse
 * function, which splits it into lines held in a TextSource. The parsers find where a block of
 * numbers starts and ends, pass that line range to the fixed-width field readers, and then check
 * the number of values. A fault at any stage throws KvdError through TextSource, so a returned
 * result has its full size.
 */
#include "kvdlib/public_sets.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "kvdlib/framing.h"
#include "kvdlib/kvd_error.h"
#include "kvdlib/numbers.h"

namespace kvd {

namespace {

constexpr int ITS_FIELD_WIDTH = 15;    // .60209268E+00 with two leading blanks
// The ITU-R and URSI lines are one blank column and then four E15.8 fields
// (" 0.52396593E+01-0.56523629E-01..." is 61 characters): a value's sign takes
// the first column of its field, so neighbouring values touch.
constexpr int ITU_LEAD_COLUMNS = 1;
constexpr int ITU_FIELD_WIDTH = 15;
constexpr int IKIM_FIELD_WIDTH = 5;    // I5
// These texts become the opening words of the KvdError message, directly before the file name.
constexpr const char* ITS_OPERATION = "reading ITS coefficient file";
constexpr const char* ITS_FOF2_OPERATION = "reading ITS foF2 file";
constexpr const char* ITU_OPERATION = "reading ITU-R coefficient file";
constexpr const char* URSI_OPERATION = "reading URSI coefficient file";

std::string two_digits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// A text file in lines, with what is needed to name a place in it.
struct TextSource {
    std::string name;
    std::string operation;
    // Views into the text given to make_source, which must stay alive as long as this object is
    // used.
    std::vector<std::string_view> lines;

    // Takes a zero-based index and reports it counted from 1. Neither this nor fail returns, so
    // code after a failed test may rely on the condition, as when an optional is dereferenced.
    [[noreturn]] void fail_at(std::size_t line_index, const std::string& condition) const {
        throw KvdError(operation, name, "line " + std::to_string(line_index + 1) + ": " + condition);
    }
    [[noreturn]] void fail(const std::string& condition) const { throw KvdError(operation, name, condition); }
};

// Takes a zero-based first column: first 30 and width 15 give "columns 31-45".
std::string columns_text(std::size_t first, std::size_t width) {
    return "columns " + std::to_string(first + 1) + "-" + std::to_string(first + width);
}

// The numbers of lines [first, last), read as fields of `width` columns.
// Blank fields at the end of a line are padding; a blank field before a
// value, or a field cut short by the end of the line, is an error.
struct FieldValues {
    std::vector<float> values;
    std::vector<std::size_t> line_of;  // line index of each value
};

// Appends the fields of the range in reading order, whatever number each line holds; blank lines
// add nothing. The caller checks the total. With lead 1 and width 15, fields start at offsets 1,
// 16, 31 and 46, which fills a line of 61 characters.
FieldValues read_real_fields(const TextSource& source, std::size_t first, std::size_t last, std::size_t width,
                             std::size_t lead = 0) {
    FieldValues out;
    for (std::size_t index = first; index < last; ++index) {
        const std::string_view line = source.lines[index];
        // Only the loop end depends on the trimmed length. Fields are still cut from the untrimmed
        // line, so trailing blanks that belong to the last field count towards its width.
        std::size_t used = line.size();
        while (used > 0 && (line[used - 1] == ' ' || line[used - 1] == '\t')) --used;
        // Only a space is accepted in the lead columns. A character there means the line is
        // shifted, and every field cut from it would be wrong.
        for (std::size_t at = 0; at < lead && at < used; ++at) {
            if (line[at] != ' ') {
                source.fail_at(index, "column " + std::to_string(at + 1) + " is '" + std::string(1, line[at]) +
                                          "'; the values start in column " + std::to_string(lead + 1));
            }
        }
        for (std::size_t at = lead; at < used; at += width) {
            // A 32-character line without trailing blanks, read at width 15, has its third field
            // at offset 30 with two characters left, so it is refused. Parsing the fragment could
            // instead yield a plausible but wrong number.
            if (used - at < width && line.size() - at < width) {
                source.fail_at(index, columns_text(at, line.size() - at) + ": '" + std::string(line.substr(at)) +
                                          "' is cut short (fields are " + std::to_string(width) + " characters wide)");
            }
            const std::string_view field = trim_blanks(line.substr(at, width));
            if (field.empty()) source.fail_at(index, columns_text(at, width) + ": empty field before the end of the line");
            float value = 0;
            std::string why;
            if (!parse_decimal_real(field, value, why)) source.fail_at(index, columns_text(at, width) + ": " + why);
            out.values.push_back(value);
            out.line_of.push_back(index);
        }
    }
    return out;
}

// Follows the same width and padding rules as read_real_fields, but has no lead columns and keeps
// no line index per value, so the caller reports a wrong count at the array's label.
std::vector<std::int32_t> read_integer_fields(const TextSource& source, std::size_t first, std::size_t last,
                                              std::size_t width) {
    std::vector<std::int32_t> out;
    for (std::size_t index = first; index < last; ++index) {
        const std::string_view line = source.lines[index];
        std::size_t used = line.size();
        while (used > 0 && (line[used - 1] == ' ' || line[used - 1] == '\t')) --used;
        for (std::size_t at = 0; at < used; at += width) {
            if (used - at < width && line.size() - at < width) {
                source.fail_at(index, columns_text(at, line.size() - at) + ": '" + std::string(line.substr(at)) +
                                          "' is cut short (fields are " + std::to_string(width) + " characters wide)");
            }
            const std::string_view field = trim_blanks(line.substr(at, width));
            if (field.empty()) source.fail_at(index, columns_text(at, width) + ": empty field before the end of the line");
            std::int32_t value = 0;
            std::string why;
            if (!parse_int32(field, value, why)) source.fail_at(index, columns_text(at, width) + ": " + why);
            out.push_back(value);
        }
    }
    return out;
}

// A label line of the ITS file holds an array name, which starts with a letter.
bool is_label_line(std::string_view line) {
    const std::string_view text = trim_blanks(line);
    return !text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// "month= m" at the start of a line: the month number, or nullopt when the
// line is not such a line. A malformed number is an error.
std::optional<int> month_line(const TextSource& source, std::size_t index) {
    const std::string_view text = trim_blanks(source.lines[index]);
    constexpr std::string_view key = "month=";
    if (text.substr(0, key.size()) != key) return std::nullopt;
    std::string_view rest = trim_blanks(text.substr(key.size()));
    // Text after the number is ignored if a blank separates it. With nothing after the equals
    // sign, number is empty and parse_int32 reports the error.
    const std::size_t end = rest.find_first_of(" \t");
    const std::string_view number = rest.substr(0, end);
    std::int32_t month = 0;
    std::string why;
    if (!parse_int32(number, month, why)) source.fail_at(index, "month line: " + why);
    if (month < 1 || month > 12) source.fail_at(index, "month " + std::to_string(month) + " is not 1..12");
    return month;
}

// Values of an exactly sized block: too few or too many is an error.
std::vector<float> exact_count(const TextSource& source, const FieldValues& got, std::size_t want,
                               const std::string& what, std::size_t first, std::size_t last) {
    if (got.values.size() < want) {
        const std::string where = first < last ? "lines " + std::to_string(first + 1) + "-" + std::to_string(last) : "no lines";
        source.fail(what + ": " + where + " hold " + std::to_string(got.values.size()) + " values, " +
                    std::to_string(want) + " expected");
    }
    if (got.values.size() > want) {
        // Element want is the first surplus value, so its recorded line is where the excess
        // begins.
        source.fail_at(got.line_of[want], what + ": more values than the " + std::to_string(want) + " expected");
    }
    return got.values;
}

// The labelled array `label` (for example "XESMCF(7,61,2)") of an ITS file.
std::vector<float> its_array(const TextSource& source, const std::string& label, std::size_t want) {
    const std::string name = label.substr(0, label.find('('));
    std::optional<std::size_t> found;
    for (std::size_t index = 1; index < source.lines.size(); ++index) {
        if (!is_label_line(source.lines[index])) continue;
        const std::string_view text = trim_blanks(source.lines[index]);
        // Matching the name and bracket alone first lets an array with other dimensions be
        // reported as such, not as missing.
        if (text.substr(0, name.size() + 1) != name + "(") continue;
        if (text != label) source.fail_at(index, "array '" + std::string(text) + "' found, " + label + " expected");
        if (found) source.fail_at(index, "array " + label + " appears a second time (first at line " +
                                             std::to_string(*found + 1) + ")");
        // The search goes on after a match so that a repeated array is refused; otherwise one of
        // the two copies would be chosen silently.
        found = index;
    }
    if (!found) source.fail("no array " + label);
    std::size_t last = *found + 1;
    while (last < source.lines.size() && !is_label_line(source.lines[last])) ++last;
    const FieldValues got = read_real_fields(source, *found + 1, last, ITS_FIELD_WIDTH);
    return exact_count(source, got, want, "array " + label, *found + 1, last);
}

TextSource make_source(const std::string& text, const std::string& name, const char* operation) {
    TextSource source{name, operation, split_lines(text)};
    return source;
}

// The whole file as one run of 15-character fields: `want` values, then
// possibly padding on the last line that holds values.
std::vector<float> itu_values(const TextSource& source, std::size_t want) {
    const FieldValues got = read_real_fields(source, 0, source.lines.size(), ITU_FIELD_WIDTH, ITU_LEAD_COLUMNS);
    if (got.values.size() < want) {
        source.fail("holds " + std::to_string(got.values.size()) + " values, " + std::to_string(want) + " expected");
    }
    // Surplus values pass only when they share a line with the last wanted value. With four values
    // a line, 2858 values fill 714 lines and leave two on the next, so two more fields there are
    // dropped as padding, while a value on any later line is an error.
    if (got.values.size() > want && got.line_of[want] != got.line_of[want - 1]) {
        source.fail_at(got.line_of[want], "more values than the " + std::to_string(want) + " expected");
    }
    return std::vector<float>(got.values.begin(), got.values.begin() + static_cast<std::ptrdiff_t>(want));
}

}  // namespace

std::string its_month_file_name(int month) { return "COEFF" + two_digits(month) + ".ASC"; }
// The offset of 10 makes the numbers run from 11 to 22, so December is ccir22.asc.
std::string itu_month_file_name(int month) { return "ccir" + two_digits(month + 10) + ".asc"; }
std::string ursi_month_file_name(int month) { return "ursi" + two_digits(month + 10) + ".asc"; }

ItsMonth parse_its_month(const std::string& text, const std::string& name, int month) {
    const TextSource source = make_source(text, name, ITS_OPERATION);
    if (source.lines.empty()) source.fail("the file is empty");
    // The stated month is compared with the requested one before any array is read, so a misnamed
    // or swapped file cannot supply another month's coefficients.
    const std::optional<int> stated = month_line(source, 0);
    if (!stated) source.fail_at(0, "'month= " + std::to_string(month) + "' expected at the start of the first line");
    if (*stated != month) {
        source.fail_at(0, "the file is of month " + std::to_string(*stated) + ", month " + std::to_string(month) +
                              " expected");
    }
    ItsMonth its;
    its.month = month;

    // IKIM(10,6): ten integers per map, six maps.
    std::optional<std::size_t> ikim_line;
    for (std::size_t index = 1; index < source.lines.size(); ++index) {
        const std::string_view label = trim_blanks(source.lines[index]);
        if (label.substr(0, 5) == "IKIM(") {
            if (label != "IKIM(10,6)") source.fail_at(index, "array '" + std::string(label) + "' found, IKIM(10,6) expected");
            ikim_line = index;
            break;
        }
    }
    if (!ikim_line) source.fail("no array IKIM(10,6)");
    std::size_t last = *ikim_line + 1;
    while (last < source.lines.size() && !is_label_line(source.lines[last])) ++last;
    // The integers are read as one run, so how they are spread over lines does not matter as long
    // as there are 60 in all.
    const std::vector<std::int32_t> ikim = read_integer_fields(source, *ikim_line + 1, last, IKIM_FIELD_WIDTH);
    if (ikim.size() != 60) {
        source.fail_at(*ikim_line, "array IKIM(10,6) holds " + std::to_string(ikim.size()) + " integers, 60 expected");
    }
    for (std::size_t k = 0; k < 60; ++k) its.ikim[k / 10][k % 10] = ikim[k];

    // The last argument is the product of the dimensions in the label, here 550 values. The two
    // must be changed together, because its_array does not derive one from the other.
    its.xeslcf = its_array(source, "XESLCF(5,55,2)", 5 * 55 * 2);
    its.xesmcf = its_array(source, "XESMCF(7,61,2)", 7 * 61 * 2);
    its.xesucf = its_array(source, "XESUCF(5,55,2)", 5 * 55 * 2);
    its.xfm3cf = its_array(source, "XFM3CF(9,49,2)", 9 * 49 * 2);
    its.xercof = its_array(source, "XERCOF(9,22,2)", 9 * 22 * 2);
    return its;
}

std::array<std::vector<float>, 12> parse_its_fof2(const std::string& text, const std::string& name) {
    const TextSource source = make_source(text, name, ITS_FOF2_OPERATION);
    // An optional is needed because 0 is a valid line index: a section may start on the first
    // line.
    std::array<std::optional<std::size_t>, 12> start{};
    std::vector<std::size_t> sections;
    for (std::size_t index = 0; index < source.lines.size(); ++index) {
        const std::optional<int> month = month_line(source, index);
        if (!month) continue;
        if (start[*month - 1]) {
            source.fail_at(index, "month " + std::to_string(*month) + " appears a second time (first at line " +
                                      std::to_string(*start[*month - 1] + 1) + ")");
        }
        start[*month - 1] = index;
        sections.push_back(index);
    }
    std::array<std::vector<float>, 12> fof2;
    for (int month = 1; month <= 12; ++month) {
        if (!start[month - 1]) source.fail("no 'month=" + std::to_string(month) + "' section");
        const std::size_t first = *start[month - 1] + 1;
        std::size_t last = source.lines.size();
        // Sections may come in any month order, so the end is the nearest section start after this
        // one, or the end of the file for the section that stands last.
        for (std::size_t section : sections) {
            if (section > *start[month - 1] && section < last) last = section;
        }
        const FieldValues got = read_real_fields(source, first, last, ITS_FIELD_WIDTH);
        fof2[month - 1] = exact_count(source, got, FOF2_VALUES, "foF2 of month " + std::to_string(month), first, last);
    }
    return fof2;
}

ItuMonth parse_itu_month(const std::string& text, const std::string& name) {
    const TextSource source = make_source(text, name, ITU_OPERATION);
    // Both maps are read as one run because no label separates them. The first 1976 values are
    // foF2 and the remaining 882 are M(3000)F2, so the split depends on position alone.
    const std::vector<float> all = itu_values(source, FOF2_VALUES + M3000_VALUES);
    ItuMonth itu;
    itu.fof2.assign(all.begin(), all.begin() + FOF2_VALUES);
    itu.m3000.assign(all.begin() + FOF2_VALUES, all.end());
    return itu;
}

std::vector<float> parse_ursi_month(const std::string& text, const std::string& name) {
    const TextSource source = make_source(text, name, URSI_OPERATION);
    // The file holds a single map, so 1976 values are the whole content apart from padding on the
    // last line.
    return itu_values(source, FOF2_VALUES);
}

ItsMonth read_its_month(const std::filesystem::path& file, int month) {
    // The temporary string lives until the parser returns, which keeps the line views valid. The
    // result owns its vectors and refers to nothing in the text.
    return parse_its_month(read_text_file(file, ITS_OPERATION), file.string(), month);
}

std::array<std::vector<float>, 12> read_its_fof2(const std::filesystem::path& file) {
    return parse_its_fof2(read_text_file(file, ITS_FOF2_OPERATION), file.string());
}

ItuMonth read_itu_month(const std::filesystem::path& file) {
    return parse_itu_month(read_text_file(file, ITU_OPERATION), file.string());
}

std::vector<float> read_ursi_month(const std::filesystem::path& file) {
    return parse_ursi_month(read_text_file(file, URSI_OPERATION), file.string());
}

}  // namespace kvd
