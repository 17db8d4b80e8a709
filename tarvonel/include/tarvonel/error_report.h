// The error report of the print utility and its one-key question.
//
// A report reads, with CR LF line breaks:
//
//   (empty line)
//   STATUS: 15    UNIT: 5
//   Error F at address 01B7
//   In file: tarvonel
//       BREKA     line 13
//
// STATUS is two digits, UNIT the channel of the failing statement (1 the
// console, 2 the printer, 5 the input file), and the address four upper-case
// hexadecimal digits of the statement's own (see statement_address).
#pragma once

#include <string>
#include <string_view>

#include "platform/channels.h"

namespace ionoplan {

// Steps of the program, by the number that the reports show.
enum class Statement : int {
    first_prompt = 4,
    read_name = 6,
    second_prompt = 8,
    read_length = 10,
    open_printer = 12,
    open_input = 13,
    loop_head = 14,
    read_line = 15,
    print_line = 17,
    loop_back = 18,
};

// Channels, by the number that the reports show.
enum class Unit : int { console = 1, printer = 2, input = 5 };

// Report statuses.
enum class ReportStatus : int {
    bad_length_character = 6,  // a character other than digit, blank, sign in the record length
    line_too_long = 7,         // an input line of more than 255 characters
    end_of_file = 12,          // a read found the end of the data (the normal end)
    bad_name = 15,             // empty, blank, too long, wildcard, drive, directory
    not_readable = 17,         // LST, PRN, NUL
    cannot_open = 19,          // missing file, AUX, a directory, no permission
};

// Statuses below this one ask whether to go on; the others stop at once.
inline constexpr int FIRST_STOPPING_STATUS = 10;

// statement_address
// Given: a statement. Returns: the four hexadecimal digits that stand for it.
std::string_view statement_address(Statement statement);

// error_report_text
// Given: the status, the unit and the statement of a stop.
// Returns: the whole report text, from its leading line break to the line
// break after the statement number.
std::string error_report_text(ReportStatus status, Unit unit, Statement statement);

// One key at a time: a byte 0..255, or -1 when no more keys can come.
class KeySource {
public:
    virtual ~KeySource() = default;
    virtual int read_key() = 0;
    // Called before the question's prompt is written and after its answer:
    // a keyboard keeps its one-key mode for the whole question, so that no
    // key is echoed by the terminal between two reads.
    virtual void begin_question() {}
    virtual void end_question() {}
};

enum class Answer { go_on, stop, console_failed };

// ask_to_continue
// Given: the console and the keys. Returns: the answer to
// "Continue ? (Y/N) ": go_on for Y or y, stop for N, n or no key left (end
// of input), console_failed when the console cannot be written.
// Notes: the accepted key is echoed. A printable key other than those is
// echoed and erased again (backspace, blank, backspace); a control key is
// not echoed at all (there would be nothing sensible to erase). The console
// is flushed before every wait. The keys' one-key mode is held from before
// the prompt until the answer, on every way out.
Answer ask_to_continue(OutputChannel& console, KeySource& keys);

}  // namespace ionoplan
