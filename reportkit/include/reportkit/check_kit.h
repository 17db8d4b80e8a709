// The check kit of the report programs' input data files: checking a file
// without computing anything, record by record, what each field is read as
// (value and unit), with a warning where the reading is likely not what the
// author meant (a real without its decimal point, a shifted record, tabs
// and non-ASCII bytes ...). Each program derives its checker from
// InputChecker and follows its own layout, with the field columns its
// reader reads (the InputField declarations of the program), in the order
// the continuation codes select, exactly as the program would read them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recordio/input_file.h"

namespace ionoplan {

// Exit statuses of a check.
inline constexpr int CHECK_CLEAN = 0;
inline constexpr int CHECK_WARNINGS = 1;
inline constexpr int CHECK_UNREADABLE = 3;  // a record cannot be read at all

// A program's check of the bytes of an input data file: one of the
// statuses above, the listing appended to `listing`.
using InputCheckFunction = int (*)(std::string_view name, std::string_view bytes, std::string& listing);

// check_input_file
// Given: a program's check and a path. Returns: the check's status, the
// listing on standard output.
// Notes: a file that cannot be opened is a failure (status 255, message on
// standard error).
int check_input_file(InputCheckFunction check, const std::string& path);

// "column 5" or "columns 1-5".
std::string columns_text(int first, int width);
std::string columns_text(const InputField& field);
// " (columns 1-5)", after the name of a field.
std::string in_columns(const InputField& field);

// What a check says of a request the program would reject.
inline constexpr const char REJECTED[] = "the request is rejected (return code 66)";
// A real in fixed notation with `decimals` decimals.
std::string real_text(float value, int decimals);
bool is_blank_text(std::string_view text);

class InputChecker {
public:
    // program: the program's name, at the head of the listing.
    InputChecker(std::string_view program, std::string_view name, std::string_view bytes, std::string& listing);
    virtual ~InputChecker() = default;
    InputChecker(const InputChecker&) = delete;
    InputChecker& operator=(const InputChecker&) = delete;

    // The whole check: the head line, the records as check_records follows
    // them, the records never read, the closing count. Returns a status.
    int run();

protected:
    // The program's layout: the records from the first on.
    virtual void check_records() = 0;

    // The next record, or none at the end of the file (then the check stops:
    // the program would end on the failure path there).
    bool take(const char* kind);
    void read_as(const std::string& text);
    void warn(int first, int width, const std::string& text);
    void warn(const InputField& field, const std::string& text) { warn(field.first_column, field.width, text); }
    // The run ends at this record: the program would reject the request or
    // end there.
    void stop_here(const std::string& why);

    std::string_view field(int first, int width) const;
    std::string_view field(const InputField& f) const { return field(f.first_column, f.width); }
    // A field that cannot be read is an error, after which the program
    // would stop; the check goes on with the number the field gives when
    // its tabs and control bytes are read as blanks (else 0), so that every
    // record after it is still looked at. True unless the check stops.
    bool integer(int first, int width, const char* what, int32_t& value);
    bool integer(const InputField& f, int32_t& value) { return integer(f.first_column, f.width, f.name, value); }
    // limit: the largest magnitude the value may have (0: any), for the
    // advice on a number typed without its decimal point.
    bool real(int first, int width, int decimals, const char* what, const char* unit, float& value,
              float limit = 0.0f);
    bool real(const InputField& f, const char* unit, float& value, float limit = 0.0f) {
        return real(f.first_column, f.width, f.decimals, f.name, unit, value, limit);
    }

    // Characters on both sides of a boundary between two numeric fields:
    // one number straddles the columns of two fields.
    void check_straddle(int last_column_of_first);
    // Text beyond the fields that are read.
    void check_unread(int first_unread, const char* why);
    void check_skipped(int first, int width, const char* why);

    // The characteristic record, common to both programs (block_of_1 and
    // block_of_2 say what continuation codes 1 and 2 bring). Returns the
    // continuation code 1..3, or 0 when the run ends here.
    int request(const char* block_of_1, const char* block_of_2);

    const std::string& record() const { return record_; }
    bool stopped() const { return stopped_; }
    bool at_end() const { return at_end_; }

private:
    void split(std::string_view bytes);
    void count_unreadable(long record);
    void check_bytes();
    static std::string hex(unsigned char byte);
    void check_inner_blanks(int first, int width, const char* what, const std::string& reading);
    static std::string without_controls(std::string_view text);
    void note_unread_records();

    std::string program_;
    std::string name_;
    std::string& out_;
    std::vector<std::string> records_;
    size_t next_ = 0;
    std::string record_;
    long number_ = 0;
    const char* kind_ = "";
    int warnings_ = 0;
    int unreadable_count_ = 0;
    bool at_end_ = false;
    long last_unreadable_ = 0;
    bool unreadable_ = false;
    bool stopped_ = false;
};

}  // namespace ionoplan
