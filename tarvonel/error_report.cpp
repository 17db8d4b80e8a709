/*
 * Composes the text of a run-time error report and asks the user whether to go on. The report
 * combines status, unit and statement number with a fixed address looked up for the statement. The
 * question reads keys until it gets Y, N or the end of input, and reports a failing console
 * separately from an answer.
 */
#include "tarvonel/error_report.h"

#include <cstdio>

namespace ionoplan {

std::string_view statement_address(Statement statement) {
    // Offsets of the statements in the program's code, as a debugger would
    // show them; one per statement.
    switch (statement) {
        case Statement::first_prompt: return "0112";
        case Statement::read_name: return "0131";
        case Statement::second_prompt: return "015A";
        case Statement::read_length: return "0179";
        case Statement::open_printer: return "019E";
        case Statement::open_input: return "01B7";
        case Statement::loop_head: return "01D0";
        case Statement::read_line: return "01DC";
        case Statement::print_line: return "0213";
        case Statement::loop_back: return "023A";
    }
    return "0000";
}

std::string error_report_text(ReportStatus status, Unit unit, Statement statement) {
    std::string_view address = statement_address(statement);
    char text[160];
    // The address is a view, so its length is passed along with the pointer; a status of 5 prints
    // as "05".
    std::snprintf(text, sizeof text,
                  "\r\nSTATUS: %02d    UNIT: %d\r\n"
                  "Error F at address %.*s\r\n"
                  "In file: tarvonel\r\n"
                  "    BREKA     line %d\r\n",
                  static_cast<int>(status), static_cast<int>(unit), static_cast<int>(address.size()),
                  address.data(), static_cast<int>(statement));
    return text;
}

namespace {

// The question's hold on the keyboard, released on every way out.
class QuestionScope {
public:
    explicit QuestionScope(KeySource& keys) : keys_(keys) { keys_.begin_question(); }
    ~QuestionScope() { keys_.end_question(); }
    QuestionScope(const QuestionScope&) = delete;
    QuestionScope& operator=(const QuestionScope&) = delete;

private:
    KeySource& keys_;
};

}  // namespace

Answer ask_to_continue(OutputChannel& console, KeySource& keys) {
    // Declared before the prompt is written, so each return below, including those for a failed
    // console, ends the question.
    QuestionScope question(keys);
    if (!console.write("Continue ? (Y/N) ")) return Answer::console_failed;
    for (;;) {
        // Flushing at the top of the loop brings out the prompt, or the erasure of a wrong key,
        // before the wait for the next key.
        if (!console.flush()) return Answer::console_failed;
        int key = keys.read_key();
        // End of input counts as No; otherwise the loop would never finish.
        if (key < 0) return Answer::stop;
        char c = static_cast<char>(key);
        bool printable = key >= 0x20 && key < 0x7F;
        // Enter, control keys and bytes from 0x7F up are passed over without an echo.
        if (!printable) continue;
        if (!console.write(std::string_view(&c, 1))) return Answer::console_failed;
        if (c == 'Y' || c == 'y') return console.flush() ? Answer::go_on : Answer::console_failed;
        if (c == 'N' || c == 'n') return console.flush() ? Answer::stop : Answer::console_failed;
        // A wrong key such as "x" has already been echoed: step back, overwrite it with a blank
        // and step back again, leaving the cursor just after the prompt.
        if (!console.write("\b \b")) return Answer::console_failed;
    }
}

}  // namespace ionoplan
