// The one path by which an input/output failure ends a run.
//
// Every failure message names the program, the operation, the file and the
// condition: "korva: reading input data file KORVA.DAT: record 3, columns
// 11-20: 'x1' is not a number". Before the process exits, every registered
// flush action runs, so that records already written reach their device.
#pragma once

#include <string>
#include <string_view>

namespace ionoplan {

// Exit status of a run ended by an input/output failure.
inline constexpr int IO_FAILURE_STATUS = 255;

// set_program_name, program_name
// Given: the program's name (once, in main). Returns: the name shown at the
// start of every failure message.
void set_program_name(std::string_view name);
const std::string& program_name();

// set_failure_hook
// Given: a hook that tests and fuzz targets install to turn a run-ending
// failure into something they can continue from (for example by throwing).
// Notes: the hook receives the whole message. When no hook is set, or the
// hook returns, the run ends as end_run_on_failure says.
using FailureHook = void (*)(const std::string& message);
void set_failure_hook(FailureHook hook);

// set_failure_note
// Given: a note that a program adds after certain failure messages (how to
// make a missing file, say).
// Notes: the note is called with the message and returns the extra line for
// standard error, or "" for none.
using FailureNote = std::string (*)(const std::string& message);
void set_failure_note(FailureNote note);

// add_flush_action, run_flush_actions
// Given: an action to run before the process exits on a failure (flushing
// a report, say). Does: run_flush_actions runs every action added.
using FlushAction = void (*)();
void add_flush_action(FlushAction action);
void run_flush_actions();

// end_run_on_failure
// Given: the operation ("reading input data file"), the file (may be empty)
// and the condition.
// Does: calls the hook (when one is set) with failure_message's text; then
// runs the flush actions, keeps every output file not yet in place as
// NAME.partial (keep_unfinished_files, platform/staged_file.h) and names
// them at the end of the message, writes the message and the note (when
// there is one) on standard error and exits with IO_FAILURE_STATUS.
[[noreturn]] void end_run_on_failure(std::string_view operation, std::string_view file,
                                     std::string_view condition);

// failure_message
// Given: what end_run_on_failure is given. Returns: the message it shows,
// "program: operation file: condition" (" file" left out when empty),
// without the line end; unprintable bytes written as \xHH.
std::string failure_message(std::string_view operation, std::string_view file, std::string_view condition);

// A typed text or field as a message quotes it: without surrounding blanks,
// and with anything unprintable (NUL, control bytes, bytes above 126) written
// as \xHH, so that the message stays one plain line.
std::string shown_text(std::string_view text);

}  // namespace ionoplan

// The model's routines stay at global scope and end a run through this one.
using ionoplan::end_run_on_failure;
