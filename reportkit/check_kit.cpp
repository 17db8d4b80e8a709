// The check kit of the report programs' input data files.
//
// The records are split as the programs split them (LF, CR LF or a lone CR
// ends a record) and the fields are read with the same field editing
// (parse_integer_field, parse_real_field: blanks ignored, an empty field 0,
// a typed decimal point overriding the implied decimal). Columns count from
// 1. Angles are degrees, hours universal time.
#include "reportkit/check_kit.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "model/characteristic_table.h"
#include "platform/run_failure.h"
#include "recordio/fields.h"
#include "reportkit/map_request.h"

namespace ionoplan {

std::string columns_text(int first, int width) {
    if (width == 1) return "column " + std::to_string(first);
    return "columns " + std::to_string(first) + "-" + std::to_string(first + width - 1);
}

std::string real_text(float value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return text;
}

bool is_blank_text(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

std::string columns_text(const InputField& field) { return columns_text(field.first_column, field.width); }

std::string in_columns(const InputField& field) { return " (" + columns_text(field) + ")"; }

InputChecker::InputChecker(std::string_view program, std::string_view name, std::string_view bytes,
                           std::string& listing)
    : program_(program), name_(name), out_(listing) {
    split(bytes);
}

int InputChecker::run() {
    out_ += program_ + " input data file " + name_ + ": " + std::to_string(records_.size()) + " records\n";
    check_records();
    if (!at_end_) note_unread_records();
    out_ += name_ + ": ";
    if (unreadable_) {
        out_ += unreadable_count_ == 1 ? "a record cannot be read; "
                                       : std::to_string(unreadable_count_) + " records cannot be read; ";
    }
    out_ += std::to_string(warnings_) + (warnings_ == 1 ? " warning\n" : " warnings\n");
    if (unreadable_) return CHECK_UNREADABLE;
    return warnings_ > 0 ? CHECK_WARNINGS : CHECK_CLEAN;
}

// ---- records
void InputChecker::split(std::string_view bytes) {
    std::string record;
    bool pending = false;
    for (size_t k = 0; k < bytes.size(); ++k) {
        const char c = bytes[k];
        if (c == '\n' || c == '\r') {
            records_.push_back(record);
            record.clear();
            pending = false;
            if (c == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') ++k;
        } else {
            record.push_back(c);
            pending = true;
        }
    }
    if (pending) records_.push_back(record);
}

// The next record, or none at the end of the file (then the check stops:
// the program would end on the failure path there).
bool InputChecker::take(const char* kind) {
    if (next_ == records_.size()) {
        out_ += "error: end of file where record " + std::to_string(next_ + 1) + " (" + kind +
                ") is needed: the program would stop here with status 255; add the record\n";
        count_unreadable(static_cast<long>(next_ + 1));
        at_end_ = true;
        return false;
    }
    record_ = records_[next_];
    number_ = static_cast<long>(++next_);
    kind_ = kind;
    out_ += "record " + std::to_string(number_) + " (" + kind + "):\n";
    check_bytes();
    return true;
}

// A record that cannot be read (counted once however many of its fields).
void InputChecker::count_unreadable(long record) {
    if (!unreadable_ || record != last_unreadable_) ++unreadable_count_;
    unreadable_ = true;
    last_unreadable_ = record;
}

void InputChecker::read_as(const std::string& text) { out_ += "  " + text + "\n"; }

void InputChecker::warn(int first, int width, const std::string& text) {
    ++warnings_;
    out_ += "  warning: record " + std::to_string(number_) + ", " + columns_text(first, width) + ": " + text +
            "\n";
}

void InputChecker::stop_here(const std::string& why) {
    out_ += "  the run ends here: " + why + "; the records after this one are not read\n";
    stopped_ = true;
}

void InputChecker::check_bytes() {
    for (size_t k = 0; k < record_.size(); ++k) {
        const unsigned char byte = static_cast<unsigned char>(record_[k]);
        const int column = static_cast<int>(k) + 1;
        if (number_ == 1 && k == 0 && record_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            warn(1, 3, "a byte-order mark (EF BB BF) starts the file; every byte is a column, so the "
                       "fields of this record are shifted by three; save the file as plain ASCII");
            k += 2;
        } else if (byte == '\t') {
            warn(column, 1,
                 "a tab counts as one column, not as blanks up to a tab stop; write blanks instead");
        } else if (byte >= 0x80) {
            warn(column, 1, "a non-ASCII byte (\\x" + hex(byte) +
                                ") counts as one column each, so a character of several bytes shifts "
                                "the fields after it; use ASCII characters only");
        } else if (byte < 32 || byte == 127) {
            warn(column, 1, "a control byte (\\x" + hex(byte) + "); write blanks or printable characters");
        }
    }
}

std::string InputChecker::hex(unsigned char byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", byte);
    return text;
}

std::string_view InputChecker::field(int first, int width) const { return field_text(record_, first, width); }

// Digits of one number separated by blanks ("1 2" reads 12).
void InputChecker::check_inner_blanks(int first, int width, const char* what, const std::string& reading) {
    std::string_view text = field(first, width);
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string_view::npos) return;
    const size_t b = text.find_last_not_of(' ');
    if (text.substr(a, b - a + 1).find(' ') != std::string_view::npos) {
        warn(first, width, std::string(what) + " '" + shown_text(text) +
                               "' has blanks between its characters; blanks are ignored, so it reads as " +
                               reading + "; write one number in the field");
    }
}

// ---- fields
// A field that cannot be read is an error, after which the program
// would stop; the check goes on with the number the field gives when its
// tabs and control bytes are read as blanks (else 0), so that every
// record after it is still looked at.
bool InputChecker::integer(int first, int width, const char* what, int32_t& value) {
    if (!parse_integer_field(field(first, width), value)) {
        if (!parse_integer_field(without_controls(field(first, width)), value)) value = 0;
        out_ += "  error: record " + std::to_string(number_) + ", " + columns_text(first, width) + " (" + what +
                "): '" + shown_text(field(first, width)) +
                "' is not a whole number: the program would stop here with status 255; the check goes on "
                "reading it as " + std::to_string(value) + "\n";
        count_unreadable(number_);
        return true;
    }
    std::string_view text = field(first, width);
    check_inner_blanks(first, width, what, std::to_string(value));
    // An integer field is right-justified: its last digit in its last
    // column. A number that ends earlier reads the same here (blanks are
    // ignored), but is the mark of a record shifted out of its columns.
    if (!is_blank_text(text)) {
        const size_t last = text.find_last_not_of(' ');
        if (last + 1 != static_cast<size_t>(width)) {
            warn(first, width, std::string(what) + " '" + shown_text(text) + "' does not end at column " +
                                   std::to_string(first + width - 1) + "; it reads as " +
                                   std::to_string(value) +
                                   ", but the record may be shifted: right-justify the number so that its "
                                   "last digit stands in column " +
                                   std::to_string(first + width - 1));
        }
    }
    return true;
}

// limit: the largest magnitude the value may have (0: any), for the
// advice on a number typed without its decimal point.
bool InputChecker::real(int first, int width, int decimals, const char* what, const char* unit, float& value, float limit) {
    std::string_view text = field(first, width);
    if (!parse_real_field(text, decimals, value)) {
        if (!parse_real_field(without_controls(text), decimals, value)) value = 0.0f;
        out_ += "  error: record " + std::to_string(number_) + ", " + columns_text(first, width) + " (" + what +
                "): '" + shown_text(text) + "' is not a number: the program would stop here with status 255; "
                "the check goes on reading it as " + real_text(value, decimals) + "\n";
        count_unreadable(number_);
        return true;
    }
    const std::string reading = real_text(value, decimals) + unit;
    check_inner_blanks(first, width, what, reading);
    // Without a typed point the last `decimals` digits are the fraction:
    // 60 in an F10.1 field is 6.0.
    const std::string typed = shown_text(text);
    if (decimals > 0 && !typed.empty() && typed.find('.') == std::string::npos && value != 0.0f) {
        float as_typed = 0.0f;
        parse_real_field(text, 0, as_typed);
        std::string advice = "; write " + real_text(as_typed, decimals) + " if " + typed + " is meant";
        if (limit > 0.0f && std::fabs(as_typed) > limit) {
            // "write 95.0" would name a latitude that is no place either.
            advice = "; " + typed + " itself would be out of range, beyond " + real_text(limit, 0) +
                     " degrees: check the value";
        }
        warn(first, width, std::string(what) + " '" + typed + "' has no decimal point, so the implied decimal reads it as " +
                               reading + advice);
    }
    return true;
}

std::string InputChecker::without_controls(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    }
    return out;
}

// Characters on both sides of a boundary between two numeric fields:
// one number straddles the columns of two fields.
void InputChecker::check_straddle(int last_column_of_first) {
    const size_t left = static_cast<size_t>(last_column_of_first) - 1;
    if (left + 1 >= record_.size()) return;
    if (record_[left] != ' ' && record_[left + 1] != ' ') {
        warn(last_column_of_first, 2,
             "characters stand on both sides of the boundary between column " +
                 std::to_string(last_column_of_first) + " and column " + std::to_string(last_column_of_first + 1) +
                 ", so one number is split between two fields; the record is probably shifted: put each "
                 "number inside its own columns");
    }
}

// Text beyond the fields that are read.
void InputChecker::check_unread(int first_unread, const char* why) {
    if (static_cast<int>(record_.size()) < first_unread) return;
    std::string_view rest = std::string_view(record_).substr(static_cast<size_t>(first_unread) - 1);
    if (!is_blank_text(rest)) {
        warn(first_unread, static_cast<int>(rest.size()),
             "'" + shown_text(rest) + "' is not read (" + why + "); remove it, or move it into the fields");
    }
}

void InputChecker::check_skipped(int first, int width, const char* why) {
    std::string_view text = field(first, width);
    if (!is_blank_text(text)) {
        warn(first, width, "'" + shown_text(text) + "' is not read (" + why + "); leave these columns blank");
    }
}

int InputChecker::request(const char* block_of_1, const char* block_of_2) {
    if (!take("characteristic record")) return 0;
    const InputField& C = CHARACTERISTIC_FIELD;
    const InputField& N = CONTINUATION_FIELD;
    int32_t number = 0;
    int32_t code = 0;
    if (!integer(C, number)) return 0;
    if (!integer(N, code)) return 0;
    check_straddle(C.last_column());
    check_unread(CHARACTERISTIC_RECORD_END + 1, ("columns " + std::to_string(N.last_column() + 1) + "-" +
                                                 std::to_string(CHARACTERISTIC_RECORD_END) +
                                                 " of this record are ignored and nothing follows them")
                                                    .c_str());
    const CharacteristicEntry* entry = find_characteristic(number);
    read_as("characteristic " + std::to_string(number) + " (" + columns_text(C) + "): " +
            (entry != nullptr ? entry->description : "not available"));
    if (is_blank_text(field(C))) {
        warn(C, "the characteristic field is blank and reads as 0, which is not available; write a "
                "characteristic number right-justified in " + columns_text(C) + " (1 median foF2, 3 M(3000)F2, ...)");
        stop_here("return code 66 (characteristic 0)");
        return 0;
    }
    if (entry == nullptr) {
        warn(C, "characteristic " + std::to_string(number) + " is not in the table (" +
                    characteristic_numbers(", ", ", ") + " are); the run ends with return code 66 here");
        stop_here("return code 66");
        return 0;
    }
    const int next = code > 4 ? 4 : code;
    std::string follows;
    switch (next) {
        case 1: follows = std::string("1: ") + block_of_1 + " follows"; break;
        case 2: follows = std::string("2: ") + block_of_2 + " follows"; break;
        case 3: follows = "3: a new characteristic record follows"; break;
        default: follows = std::to_string(code) + ": the run ends after this request"; break;
    }
    read_as("continuation code " + follows + " (" + columns_text(N) + ")");
    if (is_blank_text(field(N))) {
        warn(N, "the continuation field is blank and reads as 0, so the run ends after this request; "
                "write 0 to end the run, 1, 2 or 3 to go on (right-justified in column " +
                    std::to_string(N.last_column()) + ")");
    }
    return next >= 1 && next <= 3 ? next : 0;
}

void InputChecker::note_unread_records() {
    size_t filled = 0;
    for (size_t k = next_; k < records_.size(); ++k) {
        if (!is_blank_text(records_[k])) ++filled;
    }
    if (filled > 0) {
        ++warnings_;
        out_ += "warning: records " + std::to_string(next_ + 1) + "-" + std::to_string(records_.size()) +
                " are never read (the run ends before them); " +
                "if they are meant, check the continuation codes\n";
    }
}

int check_input_file(InputCheckFunction check, const std::string& path) {
    // Read through the descriptor into a string: no file stream, so that
    // the programs carry no stream and locale machinery for this alone.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) end_run_on_failure("checking input data file", path, std::strerror(errno));
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        end_run_on_failure("checking input data file", path, "it is a directory, not a file");
    }
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            end_run_on_failure("checking input data file", path, "read error");
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    std::string listing;
    const int status = check(path, bytes, listing);
    if (std::fwrite(listing.data(), 1, listing.size(), stdout) != listing.size() || std::fflush(stdout) != 0) {
        end_run_on_failure("writing", "standard output", std::strerror(errno));
    }
    return status;
}

}  // namespace ionoplan
