#include "platform/run_failure.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "platform/staged_file.h"

namespace ionoplan {

namespace {
std::string& name_storage() {
    static std::string name = "ionoplan";
    return name;
}
FailureHook failure_hook = nullptr;
FailureNote failure_note = nullptr;
std::vector<FlushAction>& flush_actions() {
    static std::vector<FlushAction> actions;
    return actions;
}
}  // namespace

void set_program_name(std::string_view name) { name_storage() = std::string(name); }
const std::string& program_name() { return name_storage(); }
void set_failure_hook(FailureHook hook) { failure_hook = hook; }
void set_failure_note(FailureNote note) { failure_note = note; }

void add_flush_action(FlushAction action) {
    for (FlushAction known : flush_actions()) {
        if (known == action) return;
    }
    flush_actions().push_back(action);
}

void run_flush_actions() {
    for (FlushAction action : flush_actions()) action();
}

namespace {

// Appends text with every control byte (NUL, line ends, escape sequences)
// written as \xHH: a name or text taken from the input may hold any byte, and
// the message must stay one whole, plain line (a NUL would cut it short when
// it is shown).
void append_shown(std::string& message, std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            message += "\\x";
            message.push_back(hex[byte >> 4]);
            message.push_back(hex[byte & 15]);
        } else {
            message.push_back(c);
        }
    }
}

}  // namespace

std::string shown_text(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);
    static const char hex[] = "0123456789abcdef";
    std::string shown;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 126) {
            shown += "\\x";
            shown.push_back(hex[byte >> 4]);
            shown.push_back(hex[byte & 15]);
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

std::string failure_message(std::string_view operation, std::string_view file, std::string_view condition) {
    std::string message = program_name();
    message += ": ";
    append_shown(message, operation);
    if (!file.empty()) {
        message += " ";
        append_shown(message, file);
    }
    message += ": ";
    append_shown(message, condition);
    return message;
}

void end_run_on_failure(std::string_view operation, std::string_view file, std::string_view condition) {
    std::string message = failure_message(operation, file, condition);
    if (failure_hook != nullptr) failure_hook(message);
    run_flush_actions();
    // A run that fails never leaves a torn file under a final name: what it
    // wrote is kept beside it as NAME.partial, and the message says where.
    message += kept_partial_words(keep_unfinished_files());
    std::fflush(stdout);
    // The message and its note as one piece of text, in one write to the
    // unbuffered standard error (not one per line and line end).
    std::string text = message;
    text += '\n';
    if (failure_note != nullptr) {
        const std::string note = failure_note(message);
        if (!note.empty()) {
            text += note;
            text += '\n';
        }
    }
    std::fflush(stderr);
    // Nothing more can be done when standard error itself fails: the
    // status still says the run failed.
    (void)write_all(STDERR_FILENO, text);
    std::_Exit(IO_FAILURE_STATUS);
}

}  // namespace ionoplan
