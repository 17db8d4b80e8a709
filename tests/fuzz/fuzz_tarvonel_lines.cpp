// Fuzz target: the tarvonel readers of outside input. The input is split at
// its first two LF bytes: the typed record-length line, the typed file-name
// line, then the bytes of the file to print.
//   record length   scanned, with every bad character skipped as on a Y
//                   answer; the value stays within three columns
//   file name       classified; a usable name is a plain name of at most
//                   15 characters taken from the 16 typed columns
//   lines           read both from memory and from the file on disk (the
//                   program's own block reader); both must give the same
//                   lines, each at most 255 characters and free of line-end
//                   and end-of-file characters
#include <string>
#include <string_view>
#include <vector>

#include "tarvonel/byte_sources.h"
#include "tarvonel/file_name.h"
#include "tarvonel/line_reader.h"
#include "tarvonel/record_length.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ionoplan;

namespace {

// Larger than the file reader's block, so that lines cross a refill.
constexpr std::size_t MAX_INPUT_BYTES = 160 * 1024;

std::string_view take_line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

void check_record_length(std::string_view typed) {
    RecordLengthField field(typed);
    int bad = 0;
    while (field.scan() == RecordLengthField::Step::bad_character) {
        fuzz::require(field.bad_column() < RECORD_LENGTH_COLUMNS, "a bad character beyond the three columns");
        const char c = field.bad_character();
        fuzz::require(!(c >= '0' && c <= '9') && c != ' ', "a digit or blank reported as bad");
        field.skip_bad_character();
        fuzz::require(++bad <= 3, "more bad characters than columns");
    }
    fuzz::require(field.value() > -1000 && field.value() < 1000, "a record length beyond three columns",
                  std::to_string(field.value()));
}

void check_name(std::string_view typed) {
    const CheckedName checked = check_file_name(typed);
    if (checked.kind == NameKind::invalid) {
        fuzz::require(checked.fault != NameFault::none, "a refused name without its fault");
        return;
    }
    fuzz::require(!checked.name.empty() && checked.name.size() <= MAX_NAME_CHARS, "a usable name of bad length",
                  checked.name);
    fuzz::require(checked.name.find_first_of("/\\*? ") == std::string::npos, "a usable name with a bad character",
                  checked.name);
    const std::string_view columns = typed.substr(0, NAME_COLUMNS);
    fuzz::require(columns.find(checked.name) != std::string_view::npos, "a name not taken from the typed columns",
                  checked.name);
}

std::vector<std::string> read_lines(ByteSource& source) {
    LineReader reader(source);
    std::vector<std::string> lines;
    std::string line;
    for (;;) {
        LineResult result = reader.read_line(line);
        if (result == LineResult::too_long) {
            fuzz::require(line.size() == MAX_LINE_CHARS, "a long line not cut at 255 characters");
            result = reader.drop_rest_of_line();
        }
        if (result == LineResult::end) return lines;
        fuzz::require(line.size() <= MAX_LINE_CHARS, "a line longer than 255 characters");
        fuzz::require(line.find_first_of(std::string_view("\r\n\f\x1a", 4)) == std::string::npos,
                      "a line holds a line end or the end-of-file mark");
        lines.push_back(line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_INPUT_BYTES) return 0;
    static const bool ready = (fuzz::install_hooks("tarvonel"), true);
    (void)ready;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view length_line = take_line(rest);
    const std::string_view name_line = take_line(rest);
    check_record_length(length_line);
    check_name(name_line);

    MemorySource memory(rest);
    const std::vector<std::string> from_memory = read_lines(memory);

    const std::string path = fuzz::write_work_file("PRINT.LST", rest);
    FileSource file;
    fuzz::require(file.open(path) == FileSource::OpenResult::opened, "the file to print cannot be opened",
                  file.error());
    try {
        const std::vector<std::string> from_file = read_lines(file);
        fuzz::require(from_file == from_memory, "the file and the same bytes in memory give other lines");
    } catch (const fuzz::RunEnded& ended) {
        fuzz::require_failure_names(ended, path);
        fuzz::require(false, "reading a plain file failed", ended.what());
    }
    return 0;
}
