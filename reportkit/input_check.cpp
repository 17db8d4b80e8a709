// The input-file check of korva and peldor.
//
// The records are split as the programs split them (LF, CR LF or a lone CR
// ends a record) and the fields are read with the same field editing
// (parse_integer_field, parse_real_field: blanks ignored, an empty field 0,
// a typed decimal point overriding the implied decimal). Columns count from
// 1. Angles are degrees, hours universal time.
#include "reportkit/input_check.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "model/characteristic_table.h"
#include "model/solar.h"
#include "platform/run_failure.h"
#include "recordio/fields.h"

namespace ionoplan {

namespace {

// Capacities and codes of the two programs, as their readers apply them.
constexpr int MAX_LATITUDES = 37;
// The warning texts in world_grid and table_place spell these limits out as 37, 13 and 24, so a
// changed limit needs its text changed with it.
constexpr int MAX_LONGITUDES = 13;
constexpr int MAX_TABLE_HOURS = 24;

// The last column is inclusive: first 6 and width 5 give "columns 6-10".
std::string columns_text(int first, int width) {
    if (width == 1) return "column " + std::to_string(first);
    return "columns " + std::to_string(first) + "-" + std::to_string(first + width - 1);
}

// 64 bytes hold the longest result: the largest float has 39 digits before the point, and the
// callers here ask for 0 or 1 decimals.
std::string real_text(float value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return text;
}

// An empty text is blank too, but a tab is not: a field holding a tab goes on to the field reader
// and can fail there.
bool is_blank_text(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// One check of one file. The constructor splits the bytes into records, run picks the layout, take
// moves to the next record, and the field methods read columns of that record. Findings go to the
// listing in the order they are met. Two flags end a layout early: stopped_ where the program
// would end by its own rules, at_end_ where a needed record does not exist.
class Checker {
public:
    // The name is copied, but the listing is held by reference, so the caller's string must
    // outlive the checker.
    Checker(std::string_view name, std::string_view bytes, std::string& listing) : name_(name), out_(listing) {
        split(bytes);
    }

    // The layout method must run before the closing lines, because they report the counts it
    // leaves. Text already in the listing is kept.
    int run(InputKind kind) {
        out_ += (kind == InputKind::WorldMap ? "korva" : "peldor");
        out_ += " input data file " + name_ + ": " + std::to_string(records_.size()) + " records\n";
        if (kind == InputKind::WorldMap) {
            check_world_map();
        } else {
            check_hour_month();
        }
        // After a failed take every record has been used, so there can be no unread ones to
        // report.
        if (!at_end_) note_unread_records();
        out_ += name_ + ": ";
        if (unreadable_) {
            out_ += unreadable_count_ == 1 ? "a record cannot be read; "
                                           : std::to_string(unreadable_count_) + " records cannot be read; ";
        }
        out_ += std::to_string(warnings_) + (warnings_ == 1 ? " warning\n" : " warnings\n");
        // An unreadable record outranks warnings: a file with one bad field and five warnings
        // returns CHECK_UNREADABLE, though the closing line still shows the five.
        if (unreadable_) return CHECK_UNREADABLE;
        return warnings_ > 0 ? CHECK_WARNINGS : CHECK_CLEAN;
    }

private:
    // ---- records
    void split(std::string_view bytes) {
        std::string record;
        // Tells an unterminated last record from the nothing after a final line end: "A\nB" gives
        // two records, "A\n" gives one, and "\n\n" gives two empty ones.
        bool pending = false;
        for (size_t k = 0; k < bytes.size(); ++k) {
            const char c = bytes[k];
            if (c == '\n' || c == '\r') {
                records_.push_back(record);
                record.clear();
                pending = false;
                // CR LF is one line end. Without skipping the LF here, an empty record would
                // appear after each line and shift the whole layout.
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
    bool take(const char* kind) {
        // Records are numbered from 1, so with three records taken the missing one is reported as
        // record 4. The failure also counts as unreadable, which makes the status
        // CHECK_UNREADABLE.
        if (next_ == records_.size()) {
            out_ += "error: end of file where record " + std::to_string(next_ + 1) + " (" + kind +
                    ") is needed: the program would stop here with status 255; add the record\n";
            count_unreadable(static_cast<long>(next_ + 1));
            at_end_ = true;
            return false;
        }
        // The field methods and byte checks all work on this copy, so text wanted after the next
        // take has to be copied first.
        record_ = records_[next_];
        // next_ counts from 0 and number_ from 1: after the first take both are 1, next_ pointing
        // at the second record and number_ naming the first.
        number_ = static_cast<long>(++next_);
        kind_ = kind;
        out_ += "record " + std::to_string(number_) + " (" + kind + "):\n";
        // The bytes are checked before any field is read, so a warning about a tab or a shifting
        // character stands above the field messages it may explain.
        check_bytes();
        return true;
    }

    // A record that cannot be read (counted once however many of its fields).
    void count_unreadable(long record) {
        // Comparing with the last counted record is enough because records are visited in rising
        // order. Two bad fields in record 4 add one to the count, and a later bad field in record
        // 6 adds another.
        if (!unreadable_ || record != last_unreadable_) ++unreadable_count_;
        unreadable_ = true;
        last_unreadable_ = record;
    }

    void read_as(const std::string& text) { out_ += "  " + text + "\n"; }

    // Adds to the count that decides between CHECK_CLEAN and CHECK_WARNINGS. The text names the
    // current record, so a record must have been taken first.
    void warn(int first, int width, const std::string& text) {
        ++warnings_;
        out_ += "  warning: record " + std::to_string(number_) + ", " + columns_text(first, width) + ": " + text +
                "\n";
    }

    // Sets the flag and writes the line, but adds no warning and does not leave the caller. Each
    // caller warns first, so that the status is not clean, and then returns its own end value.
    void stop_here(const std::string& why) {
        out_ += "  the run ends here: " + why + "; the records after this one are not read\n";
        stopped_ = true;
    }

    void check_bytes() {
        for (size_t k = 0; k < record_.size(); ++k) {
            // char may be signed, so without this cast the bytes from 0x80 up could be negative
            // and be taken for control bytes.
            const unsigned char byte = static_cast<unsigned char>(record_[k]);
            const int column = static_cast<int>(k) + 1;
            // The mark is looked for at the very start of the file. A first record shorter than
            // three bytes simply compares unequal.
            if (number_ == 1 && k == 0 && record_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                warn(1, 3, "a byte-order mark (EF BB BF) starts the file; every byte is a column, so the "
                           "fields of this record are shifted by three; save the file as plain ASCII");
                // With the loop's own step this passes the three bytes of the mark, which would
                // otherwise each get a non-ASCII warning as well.
                k += 2;
            } else if (byte == '\t') {
                warn(column, 1,
                     "a tab counts as one column, not as blanks up to a tab stop; write blanks instead");
            } else if (byte >= 0x80) {
                // Warnings are given per byte, so a character stored in two bytes yields two,
                // matching the two columns it takes up.
                warn(column, 1, "a non-ASCII byte (\\x" + hex(byte) +
                                    ") counts as one column each, so a character of several bytes shifts "
                                    "the fields after it; use ASCII characters only");
            } else if (byte < 32 || byte == 127) {
                warn(column, 1, "a control byte (\\x" + hex(byte) + "); write blanks or printable characters");
            }
        }
    }

    static std::string hex(unsigned char byte) {
        // Room for two hexadecimal digits and the terminating zero.
        char text[4];
        std::snprintf(text, sizeof text, "%02x", byte);
        return text;
    }

    std::string_view field(int first, int width) const { return field_text(record_, first, width); }

    // Digits of one number separated by blanks ("1 2" reads 12).
    void check_inner_blanks(int first, int width, const char* what, const std::string& reading) {
        // Blanks before the first and after the last character are normal padding and are left out
        // of the search. In "  1 2" the inner text is "1 2", which holds a blank and is warned
        // about.
        std::string_view text = field(first, width);
        const size_t a = text.find_first_not_of(' ');
        // A blank field has no inner text, and the substr below needs a valid start.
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
    bool integer(int first, int width, const char* what, int32_t& value) {
        if (!parse_integer_field(field(first, width), value)) {
            // The second try blanks out tabs and control bytes, so a tab followed by 12 goes on as
            // 12. If that fails too, the value is set to 0, so the caller has a defined number in
            // either case.
            if (!parse_integer_field(without_controls(field(first, width)), value)) value = 0;
            out_ += "  error: record " + std::to_string(number_) + ", " + columns_text(first, width) + " (" + what +
                    "): '" + shown_text(field(first, width)) +
                    "' is not a whole number: the program would stop here with status 255; the check goes on "
                    "reading it as " + std::to_string(value) + "\n";
            // The error marks the record as unreadable. The method then leaves early, since advice
            // on blanks and alignment would add nothing to a field that did not read.
            count_unreadable(number_);
            return true;
        }
        std::string_view text = field(first, width);
        check_inner_blanks(first, width, what, std::to_string(value));
        // An integer field is right-justified: its last digit in its last
        // column. A number that ends earlier reads the same here (blanks are
        // ignored), but is the mark of a record shifted out of its columns.
        if (!is_blank_text(text)) {
            // The position is compared with the field's width and not with the length of the text,
            // so a record that ends inside the field is noticed too. In columns 1-5, "  12 " has
            // its last digit at index 3, and 4 is not 5, so it is warned about.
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
    bool real(int first, int width, int decimals, const char* what, const char* unit, float& value, float limit = 0.0f) {
        std::string_view text = field(first, width);
        if (!parse_real_field(text, decimals, value)) {
            // The same fallback as in integer: the text is read again with its control bytes
            // blanked, and the value becomes 0 if that fails as well.
            if (!parse_real_field(without_controls(text), decimals, value)) value = 0.0f;
            out_ += "  error: record " + std::to_string(number_) + ", " + columns_text(first, width) + " (" + what +
                    "): '" + shown_text(text) + "' is not a number: the program would stop here with status 255; "
                    "the check goes on reading it as " + real_text(value, decimals) + "\n";
            count_unreadable(number_);
            return true;
        }
        // The unit is joined on as it stands, so a caller passes it with its leading blank ("
        // degrees") or empty.
        const std::string reading = real_text(value, decimals) + unit;
        check_inner_blanks(first, width, what, reading);
        // Without a typed point the last `decimals` digits are the fraction:
        // 60 in an F10.1 field is 6.0.
        const std::string typed = shown_text(text);
        // A zero is the same with or without the implied decimal, and a blank field reads as 0, so
        // neither is warned about here.
        if (decimals > 0 && !typed.empty() && typed.find('.') == std::string::npos && value != 0.0f) {
            float as_typed = 0.0f;
            // Reading the same text with no implied decimals gives the number as it was typed: 60
            // gives 60.0 here, while value holds 6.0. The advice quotes this number.
            parse_real_field(text, 0, as_typed);
            std::string advice = "; write " + real_text(as_typed, decimals) + " if " + typed + " is meant";
            // For a latitude typed as 95 the field reads 9.5, and 95.0 would exceed the limit of
            // 90, so the advice asks for the value to be checked. A limit of 0 switches this off.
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

    // Each byte is replaced by one blank, so the length and columns stay as they were. Bytes from
    // 0x80 up are kept, and a field holding them is not helped by the second try.
    static std::string without_controls(std::string_view text) {
        std::string out(text);
        for (char& c : out) {
            if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
        }
        return out;
    }

    // Characters on both sides of a boundary between two numeric fields:
    // one number straddles the columns of two fields.
    void check_straddle(int last_column_of_first) {
        // Turns a column into an index: for column 5 this is 4, and left + 1 is column 6, the
        // first of the next field. The column must be at least 1.
        const size_t left = static_cast<size_t>(last_column_of_first) - 1;
        // A record that ends at or before the boundary has nothing on its right side, and the test
        // keeps both indexes inside the record.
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
    void check_unread(int first_unread, const char* why) {
        // A record that stops before the column has no such text, and without this return the
        // substr below could start past its end.
        if (static_cast<int>(record_.size()) < first_unread) return;
        std::string_view rest = std::string_view(record_).substr(static_cast<size_t>(first_unread) - 1);
        if (!is_blank_text(rest)) {
            warn(first_unread, static_cast<int>(rest.size()),
                 "'" + shown_text(rest) + "' is not read (" + why + "); remove it, or move it into the fields");
        }
    }

    // Looks at a bounded stretch inside the record, where check_unread looks from a column to the
    // end of the record.
    void check_skipped(int first, int width, const char* why) {
        std::string_view text = field(first, width);
        if (!is_blank_text(text)) {
            warn(first, width, "'" + shown_text(text) + "' is not read (" + why + "); leave these columns blank");
        }
    }

    // ---- the characteristic record, common to both programs
    // Returns the continuation code, or 0 when the run ends here.
    int request(const char* block_of_1, const char* block_of_2) {
        // At the end of the file take has already written the error, so 0 is enough to end the
        // caller's loop.
        if (!take("characteristic record")) return 0;
        int32_t number = 0;
        int32_t code = 0;
        if (!integer(1, 5, "characteristic", number)) return 0;
        if (!integer(6, 5, "continuation code", code)) return 0;
        check_straddle(5);
        check_unread(16, "columns 11-15 of this record are ignored and nothing follows them");
        // The result is null for a number the table does not give. It is tested where the
        // description is listed, and the request ends below before the entry could be needed
        // again.
        const CharacteristicEntry* entry = find_characteristic(number);
        read_as("characteristic " + std::to_string(number) + " (columns 1-5): " +
                (entry != nullptr ? entry->description : "not available"));
        // A blank field reads as 0 and would also fail the table lookup below. Testing it first
        // gives the message that names the blank field instead of a characteristic 0 nobody typed.
        if (is_blank_text(field(1, 5))) {
            warn(1, 5, "the characteristic field is blank and reads as 0, which is not available; write a "
                       "characteristic number right-justified in columns 1-5 (1 median foF2, 3 M(3000)F2, ...)");
            stop_here("return code 66 (characteristic 0)");
            return 0;
        }
        if (entry == nullptr) {
            warn(1, 5, "characteristic " + std::to_string(number) + " is not in the table (" +
                           characteristic_numbers(", ", ", ") + " are); the run ends with return code 66 here");
            stop_here("return code 66");
            return 0;
        }
        // Codes above 4 are folded into 4, while negative ones pass unchanged to the default case.
        // Both give 0 at the return: 7 becomes 4 and then 0, and -1 goes straight to 0. The
        // listing shows the code as typed.
        const int next = code > 4 ? 4 : code;
        std::string follows;
        switch (next) {
            case 1: follows = std::string("1: ") + block_of_1 + " follows"; break;
            case 2: follows = std::string("2: ") + block_of_2 + " follows"; break;
            case 3: follows = "3: a new characteristic record follows"; break;
            default: follows = std::to_string(code) + ": the run ends after this request"; break;
        }
        read_as("continuation code " + follows + " (columns 6-10)");
        // A blank code is legal and ends the run like a typed 0, so this is a warning without
        // stop_here. Records left after it are reported by note_unread_records.
        if (is_blank_text(field(6, 5))) {
            warn(6, 5, "the continuation field is blank and reads as 0, so the run ends after this request; "
                       "write 0 to end the run, 1, 2 or 3 to go on (right-justified in column 10)");
        }
        return next >= 1 && next <= 3 ? next : 0;
    }

    // ---- korva
    void degree_list(const char* kind, int count, const char* what, float limit) {
        // Counts the values over the whole list, not per record. Ten latitudes take two records:
        // eight from the first, two from the second, after which the text from column 21 on is
        // checked as unread.
        int taken = 0;
        // The test comes last because one record is read even when the count is 0 or negative.
        // Leaving it out would put every later record one place off.
        do {
            // Nothing is returned, so the caller learns of the end of the file from at_end_.
            if (!take(kind)) return;
            std::string values;
            for (int k = 0; k < 8; ++k) {
                // Eight fields of ten columns: k = 0 starts at column 1 and k = 7 at column 71,
                // ending at column 80.
                const int first = 1 + 10 * k;
                if (taken < count) {
                    float value = 0.0f;
                    const std::string name = std::string(what) + " " + std::to_string(taken + 1);
                    real(first, 10, 1, name.c_str(), " degrees", value, limit);
                    // The first field has no neighbour on its left, so there is no boundary to
                    // test.
                    if (k > 0) check_straddle(first - 1);
                    // A value beyond the limit is warned about but still listed and counted, so
                    // the position in the list stays right for the values after it.
                    if (std::fabs(value) > limit) {
                        warn(first, 10, name + " " + real_text(value, 1) + " is beyond " + real_text(limit, 0) +
                                            " degrees; a " + what + " lies within -" + real_text(limit, 0) +
                                            " and " + real_text(limit, 0));
                    }
                    values += (values.empty() ? "" : ", ") + real_text(value, 1);
                    ++taken;
                } else {
                    // The column is that of the first field not needed. With a count of 0 it is
                    // column 1, so the whole record is checked as unread.
                    check_unread(first, "the count is reached; the list has no more values");
                    break;
                }
            }
            read_as(std::string(what) + "s: " + (values.empty() ? "none" : values) + " (degrees)");
        } while (taken < count);
    }

    // Follows a grid block in its fixed order: counts, latitudes, longitudes, hours. The counts
    // come first because they set how many records each list takes. False means that the check
    // goes no further.
    bool world_grid() {
        if (!take("grid counts record")) return false;
        int32_t latitudes = 0;
        int32_t longitudes = 0;
        if (!integer(1, 5, "latitude count", latitudes) || !integer(6, 5, "longitude count", longitudes)) return false;
        check_straddle(5);
        check_straddle(10);
        read_as("latitude count " + std::to_string(latitudes) + " (columns 1-5), longitude count " +
                std::to_string(longitudes) + " (columns 6-10)");
        // Both limits are tested before the lists are read, since a rejected grid reads no further
        // record. When both counts are too large, only the latitude count is reported.
        if (latitudes > MAX_LATITUDES) {
            warn(1, 5, std::to_string(latitudes) +
                           " latitudes: a map holds at most 37; split the grid into grid blocks of at most 37 "
                           "latitudes (continuation 1)");
            stop_here("the request is rejected (return code 66)");
            return false;
        }
        if (longitudes > MAX_LONGITUDES) {
            warn(6, 5, std::to_string(longitudes) +
                           " longitudes: a map holds at most 13; split the grid into grid blocks of at most 13 "
                           "longitudes (continuation 1)");
            stop_here("the request is rejected (return code 66)");
            return false;
        }
        // A count of 0 or less is no rejection. The check goes on, and degree_list still takes its
        // one record.
        if (latitudes <= 0) {
            warn(1, 5, "no latitude: the maps have no rows (one latitude record is still read); write the number "
                       "of latitudes right-justified in column 5");
        }
        if (longitudes <= 0) {
            warn(6, 5, "no longitude: the maps have no columns (one longitude record is still read); write the "
                       "number of longitudes right-justified in column 10");
        }
        degree_list("latitude record", latitudes, "latitude", 90.0f);
        // Ends before the next list, so that a missing record is reported once and not again for
        // each record that would follow.
        if (at_end_) return false;
        degree_list("longitude record", longitudes, "longitude", 360.0f);
        if (at_end_) return false;

        if (!take("hour record")) return false;
        int32_t first = 0;
        int32_t last = 0;
        int32_t step = 0;
        if (!integer(1, 5, "first hour", first) || !integer(6, 5, "last hour", last) ||
            !integer(11, 5, "hour step", step)) {
            return false;
        }
        check_straddle(5);
        check_straddle(10);
        check_unread(16, "the hour record has three fields, in columns 1-15");
        read_as("first hour " + std::to_string(first) + " UT (columns 1-5), last hour " + std::to_string(last) +
                " UT (columns 6-10), step " + std::to_string(step) + " hours (columns 11-15)");
        // This must come before the trip count below, which divides by the step.
        if (step == 0) {
            warn(11, 5,
                 "an hour step of 0 gives no hour loop; write a step such as 6 (right-justified in column 15)");
            stop_here("the request is rejected (return code 66)");
            return false;
        }
        // The number of passes of the hour loop. From 0 to 23 by 6 it is 29 / 6 = 4 (hours 0, 6,
        // 12, 18); from 18 to 0 by -6 it is -24 / -6 = 4; from 12 to 6 by 6 it is 0. The 64-bit
        // sum keeps extreme hours from overflowing.
        const int64_t trips = (static_cast<int64_t>(last) - first + step) / step;
        // An empty loop is warned about without ending the check, so the records after this one
        // are still followed.
        if (trips <= 0) {
            warn(1, 15, "the hour loop from " + std::to_string(first) + " to " + std::to_string(last) + " by " +
                            std::to_string(step) +
                            " is empty: no page is printed; for a falling loop give a negative step");
        } else {
            read_as("hours: " + std::to_string(trips) + (trips == 1 ? " page" : " pages") +
                    " per characteristic (three for characteristic 2)");
            // From 0 to 24 by 1 there are 25 passes, one more than a day, so this common slip is
            // caught although each hour lies within 0-24.
            if (trips > 24) {
                warn(1, 15, "the hour loop has " + std::to_string(trips) + " hours, more than a day of 24 (" +
                                std::to_string(trips) + " pages); for one day write first hour 0, last hour 23 "
                                "and a step of 1 or more");
            }
            // The last hour reached can fall short of the one typed: for 0 to 23 by 6 it is 0 + 3
            // * 6 = 18. The range is tested on this hour, and as the steps go one way, testing
            // both ends covers the hours between.
            const int64_t final_hour = first + (trips - 1) * static_cast<int64_t>(step);
            if (first < 0 || first > 24 || final_hour < 0 || final_hour > 24) {
                warn(1, 15, "the hours run from " + std::to_string(first) + " to " + std::to_string(final_hour) +
                                " UT, outside 0-24; give hours from 0 to 24");
            }
        }
        return true;
    }

    // Reads the whole record before judging it, so the listing shows all its values even when the
    // month then ends the run. The solar index is looked at after the month has been accepted.
    bool month_record() {
        if (!take("month record")) return false;
        int32_t month = 0;
        float r12 = 0.0f;
        float flux = 0.0f;
        if (!integer(1, 5, "month", month)) return false;
        // The year is taken as text and is not parsed, so any four characters pass.
        const std::string year(field(7, 4));
        if (!real(11, 10, 1, "R12", "", r12) || !real(21, 10, 1, "FLUX", "", flux)) return false;
        check_straddle(10);
        check_straddle(20);
        check_skipped(6, 1, "column 6 of the month record is not read");
        check_unread(31, "the month record ends at column 30");
        read_as("month " + std::to_string(month) + " (columns 1-5), year text '" + year +
                "' (columns 7-10, printed as it stands), R12 " + real_text(r12, 1) + " (columns 11-20), FLUX " +
                real_text(flux, 1) + " (columns 21-30)");
        // Blank and typed 0 give the same month and the same end. The blank is tested first
        // because its advice differs.
        if (is_blank_text(field(1, 5))) {
            warn(1, 5, "the month field is blank and reads as 0, which ends the run with return code 66; write "
                       "the month 1-12 right-justified in column 5");
            stop_here("return code 66 (month 0)");
            return false;
        }
        if (month == 0) {
            warn(1, 5, "month 0 ends the run with return code 66 before any map of it; write the month 1-12");
            stop_here("return code 66 (month 0)");
            return false;
        }
        if (month < 1 || month > 12) {
            warn(1, 5, "month " + std::to_string(month) +
                           " is not 1 to 12; write the month 1-12 right-justified in column 5");
            stop_here("the request is rejected (return code 66)");
            return false;
        }
        // R12 takes precedence when it is not 0. FLUX is then not tested for having an R12, since
        // it is not used.
        if (r12 != 0.0f) {
            read_as("solar index: R12 " + real_text(r12, 1) + " given, FLUX derived from it");
            if (flux != 0.0f) {
                warn(21, 10, "both R12 and FLUX are given; R12 is used and FLUX " + real_text(flux, 1) +
                                 " is ignored; leave one of them 0");
            }
        } else if (flux != 0.0f) {
            read_as("solar index: FLUX " + real_text(flux, 1) + " given, R12 derived from it");
            // Reached when FLUX is the index in use. A flux with no R12 cannot drive the maps, so
            // the request ends here.
            if (!flux_has_r12(flux)) {
                warn(21, 10, "FLUX below -85.06 gives no R12; give a flux of 0 or more");
                stop_here("the request is rejected (return code 66)");
                return false;
            }
        } else {
            read_as("solar index: R12 0 (both fields 0)");
        }
        // The sign is warned about but does not end the check, and the characteristic record is
        // read next.
        if (r12 < 0.0f) {
            warn(11, 10, "a negative R12 " + real_text(r12, 1) + "; sunspot numbers are 0 or more: drop the sign");
        }
        return true;
    }

    void check_world_map() {
        // The continuation code says how much of the block comes next: 1 reads grid, month and
        // characteristic, 2 reads month and characteristic, 3 reads a characteristic alone.
        // Starting at 1 makes the first block a whole one.
        int next = 1;
        while (!stopped_ && !at_end_) {
            if (next == 1 && !world_grid()) return;
            if ((next == 1 || next == 2) && !month_record()) return;
            next = request("a new grid block (counts, latitudes, longitudes, hours), a month record and a "
                           "characteristic record",
                           "a new month record and a characteristic record");
            // 0 covers both a run that ends by its code and a request that was rejected or
            // missing.
            if (next == 0) return;
        }
    }

    // ---- peldor
    // Twelve 6-column fields from column 4, one implied decimal.
    void twelve_values(int count, int& taken, const char* what, const char* unit, std::vector<float>& values,
                       std::string& listed) {
        check_skipped(1, 3, "columns 1-3 of this record are skipped");
        int k = 0;
        // k counts fields in this record and taken counts values in the whole list, which the
        // caller keeps from record to record. With a count of 14 the first record gives twelve
        // values and the second two, leaving columns from 16 on to be checked as unread.
        for (; k < 12 && taken < count; ++k, ++taken) {
            const int first = 4 + 6 * k;
            float value = 0.0f;
            const std::string name = std::string(what) + " " + std::to_string(taken + 1);
            real(first, 6, 1, name.c_str(), unit, value);
            // For the first field this is the boundary at column 3, so text in the skipped columns
            // that runs into the value is noticed.
            check_straddle(first - 1);
            // Values are appended in column order, so a caller that passes an empty vector can
            // find the column of values[k] as 4 + 6k.
            values.push_back(value);
            listed += (listed.empty() ? "" : ", ") + real_text(value, 1);
        }
        if (k < 12) {
            check_unread(4 + 6 * k, "the list is complete");
        } else {
            // Twelve fields of six columns from column 4 end at column 75, so 76 is the first
            // column beyond them.
            check_unread(76, "the record holds twelve values, in columns 4-75");
        }
    }

    bool table_place() {
        if (!take("place record")) return false;
        const std::string title(field(1, 20));
        float latitude = 0.0f;
        float longitude = 0.0f;
        // The 90 and 360 passed here shape the advice on a missing decimal point. Values out of
        // range are warned about separately below.
        real(21, 10, 1, "latitude", " degrees", latitude, 90.0f);
        real(31, 10, 1, "longitude", " degrees", longitude, 360.0f);
        check_straddle(20);
        check_straddle(30);
        check_unread(41, "the place record ends at column 40");
        read_as("station name '" + title + "' (columns 1-20), latitude " + real_text(latitude, 1) +
                " degrees (columns 21-30), longitude " + real_text(longitude, 1) + " degrees (columns 31-40)");
        // A name field that holds numbers: the place was typed as free text.
        std::istringstream words(title);
        std::string word;
        std::string numbers;
        while (words >> word) {
            float value = 0.0f;
            // A word counts when it holds a digit and reads as a number: "PARIS 48.9 2.3" gives
            // "48.9 2.3", the coordinates that belong in the next fields.
            if (word.find_first_of("0123456789") != std::string::npos && parse_real_field(word, 0, value)) {
                numbers += (numbers.empty() ? "" : " ") + word;
            }
        }
        // Blankness is taken from the text because a blank field reads as 0, which is also a legal
        // latitude and longitude.
        const bool blank_latitude = is_blank_text(field(21, 10));
        const bool blank_longitude = is_blank_text(field(31, 10));
        if (!numbers.empty()) {
            warn(1, 20, "the station name holds the numbers '" + numbers +
                            "'; the name field is columns 1-20 only: write the latitude in columns 21-30 and the "
                            "longitude in columns 31-40, each with its decimal point");
        }
        if (blank_latitude || blank_longitude) {
            const std::string which = blank_latitude && blank_longitude
                                          ? "the latitude (columns 21-30) and longitude (columns 31-40) fields are"
                                          : (blank_latitude ? "the latitude field (columns 21-30) is"
                                                            : "the longitude field (columns 31-40) is");
            // When both fields are blank one warning spans the twenty columns 21-40; otherwise it
            // names the ten columns of the blank field.
            warn(blank_latitude ? 21 : 31, blank_latitude && blank_longitude ? 20 : 10,
                 which + " blank and read as 0 degrees; write 0.0 if 0 degrees is meant");
        }
        if (std::fabs(latitude) > 90.0f) {
            warn(21, 10, "latitude " + real_text(latitude, 1) +
                             " is beyond 90 degrees; write a latitude from -90.0 to 90.0");
        }
        if (std::fabs(longitude) > 360.0f) {
            warn(31, 10, "longitude " + real_text(longitude, 1) +
                             " is beyond 360 degrees; write a longitude from -360.0 to 360.0 (west negative)");
        }

        if (!take("hour count record")) return false;
        int32_t count = 0;
        if (!integer(1, 3, "hour count", count)) return false;
        check_unread(4, "the hour count record has one field, in columns 1-3");
        read_as("hour count " + std::to_string(count) + " (columns 1-3): the rows of every table");
        // Tested before any hour record is taken, because the rejected request reads none.
        if (count > MAX_TABLE_HOURS) {
            warn(1, 3, std::to_string(count) + " hours: a table holds at most 24 rows; give at most 24 hours");
            stop_here("the request is rejected (return code 66)");
            return false;
        }
        if (count <= 0) {
            warn(1, 3, "no hour: the tables have no rows (one hour record is still read); write the number of "
                       "hours right-justified in column 3");
        }
        int taken = 0;
        // As with the degree lists, one hour record is read even for a count of 0. A count of 24
        // takes two records of twelve.
        do {
            if (!take("hour record")) return false;
            std::vector<float> hours;
            std::string listed;
            // This must come before twelve_values, which moves taken on: the warning names the
            // hours this record is about to be read as. The first hour record is exempt because it
            // is read whatever the count says.
            if (taken > 0) check_index_record_read_as_hours(count, taken);
            twelve_values(count, taken, "hour", " UT", hours, listed);
            read_as("hours: " + (listed.empty() ? std::string("none") : listed) + " (UT, columns 4-75)");
            for (size_t k = 0; k < hours.size(); ++k) {
                if (hours[k] < 0.0f || hours[k] > 24.0f) {
                    // The vector is new for each record, so k gives the column in the current
                    // record and not the place in the whole list.
                    warn(4 + 6 * static_cast<int>(k), 6,
                         "hour " + real_text(hours[k], 1) + " is outside 0-24 UT; give hours from 0.0 to 24.0");
                }
            }
        } while (taken < count);
        return true;
    }

    // Reads two records, the first of which holds the code that says how the twelve values of the
    // second are understood.
    bool monthly_index() {
        if (!take("solar index record")) return false;
        const std::string year(field(2, 4));
        int32_t code = 0;
        if (!integer(6, 5, "index code", code)) return false;
        check_skipped(1, 1, "column 1 of the solar index record is skipped");
        check_unread(11, "the solar index record ends at column 10");
        read_as("year text '" + year + "' (columns 2-5, printed as it stands), index code " + std::to_string(code) +
                " (columns 6-10): the twelve values are " + (code == 0 ? "R12" : "10.7 cm fluxes"));
        // Codes other than 0 and 1 are no rejection: they are treated as 1 here and below, where
        // the test is on 0 alone.
        if (code != 0 && code != 1) {
            warn(6, 5, "index code " + std::to_string(code) +
                           " is neither 0 (R12) nor 1 (flux): the values are read as fluxes and labelled PHI; "
                           "write 0 or 1 in column 10");
        }
        if (!take("solar index values record")) return false;
        int taken = 0;
        std::vector<float> values;
        std::string listed;
        // The count is fixed at twelve, which fills one record, so no loop over records is needed.
        twelve_values(12, taken, code == 0 ? "R12 of month" : "flux of month", "", values, listed);
        read_as(std::string(code == 0 ? "R12" : "flux") + " January to December: " + listed + " (columns 4-75)");
        for (size_t k = 0; k < values.size(); ++k) {
            const int first = 4 + 6 * static_cast<int>(k);
            // Applies to fluxes alone, and the first one without an R12 ends the check, so later
            // values of the record get no warning of their own.
            if (code != 0 && !flux_has_r12(values[k])) {
                warn(first, 6, "a flux below -85.06 gives no R12; give a flux of 0 or more");
                stop_here("the request is rejected (return code 66)");
                return false;
            }
            if (values[k] < 0.0f) {
                warn(first, 6, "a negative solar index " + real_text(values[k], 1) + "; indices are 0 or more");
            }
        }
        return true;
    }

    // An hour record after the first that has the shape of a solar index
    // record (a year in columns 2-5, an index code 0 or 1 in columns 6-10,
    // nothing after): the hour count asks for more hour records than were
    // written, and the index record is read as hours.
    void check_index_record_read_as_hours(int count, int taken) {
        // Starts outside 0 and 1, so that it cannot pass for an index code before the field has
        // been read.
        int32_t code = -1;
        // Beyond ten characters the width runs from column 11 to the end of the record. The length
        // test comes first, so the width is at least 1 when field is called.
        const bool index_shape = static_cast<int>(record_.size()) <= 10 || is_blank_text(field(11, static_cast<int>(record_.size()) - 10));
        // The order matters: the code is compared after it has been parsed. The year only has to
        // be non-blank, since it is free text in the index record.
        if (!index_shape || is_blank_text(field(2, 4)) || !parse_integer_field(field(6, 5), code) || (code != 0 && code != 1)) {
            return;
        }
        // Rounds up to whole records: 13 hours give 24 / 12 = 2 and 24 hours give 35 / 12 = 2.
        const int records = (count + 11) / 12;
        warn(1, static_cast<int>(record_.size()),
             "this looks like the solar index record (year '" + shown_text(field(2, 4)) + "', index code " +
                 std::to_string(code) + "), but the hour count " + std::to_string(count) + " asks for " +
                 std::to_string(records) + " hour records of 12 hours, so it is read as hours " +
                 std::to_string(taken + 1) + "-" + std::to_string(count < taken + 12 ? count : taken + 12) +
                 " and every record after it one group late; write the missing hour record, or give the hour "
                 "count of the hours written");
    }

    void check_hour_month() {
        // The codes work as for the world map, with the place group in the role of the grid: 1
        // reads place, index and characteristic, 2 reads index and characteristic, 3 the
        // characteristic alone.
        int next = 1;
        while (!stopped_ && !at_end_) {
            if (next == 1 && !table_place()) return;
            if ((next == 1 || next == 2) && !monthly_index()) return;
            next = request("a new place group (place, hour count, hours), a solar index group and a "
                           "characteristic record",
                           "a new solar index group (index record and values record) and a characteristic record");
            if (next == 0) return;
        }
    }

    void note_unread_records() {
        size_t filled = 0;
        // Blank records do not count, so empty lines at the end of a file give no warning. The
        // range in the message still runs to the last record of the file, blank ones included.
        for (size_t k = next_; k < records_.size(); ++k) {
            if (!is_blank_text(records_[k])) ++filled;
        }
        if (filled > 0) {
            // Counted by hand because warn would name the current record and columns, while this
            // warning concerns the ones after it.
            ++warnings_;
            out_ += "warning: records " + std::to_string(next_ + 1) + "-" + std::to_string(records_.size()) +
                    " are never read (the run ends before them); " +
                    "if they are meant, check the continuation codes\n";
        }
    }

    std::string name_;
    std::string& out_;
    std::vector<std::string> records_;
    size_t next_ = 0;
    std::string record_;
    long number_ = 0;
    const char* kind_ = "";
    int warnings_ = 0;
    int unreadable_count_ = 0;
    // Kept apart from stopped_: reaching the end of the file makes the status CHECK_UNREADABLE,
    // while a stopped run is reported through its warning.
    bool at_end_ = false;
    long last_unreadable_ = 0;
    bool unreadable_ = false;
    bool stopped_ = false;
};

}  // namespace

int check_input_text(InputKind kind, std::string_view name, std::string_view bytes, std::string& listing) {
    // A new checker for each call means that no counts or flags carry over from one text to the
    // next. The listing is appended to, so the caller decides whether it starts empty.
    Checker checker(name, bytes, listing);
    return checker.run(kind);
}

int check_input_file(InputKind kind, const std::string& path) {
    // Binary mode keeps CR, tabs and other bytes as they are in the file, which the record
    // splitting and byte checks depend on.
    std::ifstream file(path, std::ios::binary);
    if (!file) end_run_on_failure("checking input data file", path, std::strerror(errno));
    struct stat info {};
    // On POSIX systems a directory can be opened for reading and fails later, so it is tested here
    // to give a clear message. If stat itself fails, the check goes on with the open file.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        end_run_on_failure("checking input data file", path, "it is a directory, not a file");
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // bad() reports a real read error. An empty file does not set it and goes on to the check,
    // which lists 0 records and the missing first one.
    if (file.bad()) end_run_on_failure("checking input data file", path, "read error");
    std::string listing;
    const int status = check_input_text(kind, path, bytes.str(), listing);
    // The flush is part of the test because fwrite may just fill a buffer: a full disk can show up
    // first at the flush.
    if (std::fwrite(listing.data(), 1, listing.size(), stdout) != listing.size() || std::fflush(stdout) != 0) {
        end_run_on_failure("writing", "standard output", std::strerror(errno));
    }
    return status;
}

}  // namespace ionoplan
