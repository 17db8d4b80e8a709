// The start of a report program (korva, peldor): its command line, then
// either the check of an input data file or the run itself.
#pragma once

#include "cli/command_line.h"
#include "reportkit/check_kit.h"

namespace ionoplan {

// What differs between the two report programs at their start.
struct ReportProgram {
    ProgramText text;
    InputCheckFunction check_input;          // what --check runs: the program's own check of its layout
    const char* default_input_name;  // the input data file when none is named
    void (*run_report)();            // the whole run; it ends the process
};

// run_report_program
// Given: main's arguments and the program's description.
// Does: names the program for its messages, parses the command line; with
// --check checks the input file (-i FILE, else the default name) and exits
// with the check's status; otherwise sets the coefficient directory (with
// --set at once, else by the suite's lookup when the run first needs a month
// file), the preset dialogue answers, the note after a missing coefficient
// file and the CSV file, then runs the report. Never returns.
[[noreturn]] void run_report_program(int argc, char** argv, const ReportProgram& program);

}  // namespace ionoplan
