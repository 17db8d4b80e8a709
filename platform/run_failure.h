// The one path by which an input/output failure ends a run.
//
// Every failure message names the program, the operation, the file and the
// condition: "korva: reading input data file KORVA.DAT: record 3, columns
// 11-20: 'x1' is not a number". Before the process exits, every registered
// flush action runs, so that records already written reach their device.
#pragma once

#include <string>
#include <string_view>

// Exit status of a run ended by an input/output failure.
inline constexpr int IO_FAILURE_STATUS = 255;

// Name shown at the start of every failure message (set once in main).
void set_program_name(std::string_view name);
const std::string& program_name();

// A hook that tests and fuzz targets install to turn a run-ending failure into
// something they can continue from (for example by throwing). It receives the
// whole message. When no hook is set, or the hook returns, the message goes to
// the console and the process exits with IO_FAILURE_STATUS.
using FailureHook = void (*)(const std::string& message);
void set_failure_hook(FailureHook hook);

// A note that a program adds after certain failure messages (how to make a
// missing file, say): called with the message, it returns the extra line
// for standard error, or "" for none.
using FailureNote = std::string (*)(const std::string& message);
void set_failure_note(FailureNote note);

// Actions run before the process exits on a failure (flushing reports).
using FlushAction = void (*)();
void add_flush_action(FlushAction action);
void run_flush_actions();

// Builds the message and ends the run.
[[noreturn]] void end_run_on_failure(std::string_view operation, std::string_view file,
                                     std::string_view condition);

// The message end_run_on_failure would show (without the line end).
std::string failure_message(std::string_view operation, std::string_view file, std::string_view condition);
