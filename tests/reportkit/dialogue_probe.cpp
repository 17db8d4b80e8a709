// A tiny report program for the dialogue tests: the start-up dialogue, then
// two input records copied to the report as a new page and a single-spaced
// line, the run date, and the end of the run with return code 44.
// A second record that is missing ends the run on the failure path after the
// first one has been written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/run_failure.h"
#include "reportkit/dialogue.h"

using namespace ionoplan;

int main(int argc, char** argv) {
    set_program_name("probe");
    RunFiles files;
    ask_file_names("KORVA.DAT", files);
    files.input.next_record("first record");
    files.report->write_record("1" + std::string(files.input.record()));
    files.input.next_record("second record");
    files.report->write_record(" " + std::string(files.input.record()));
    char date[32];
    std::snprintf(date, sizeof date, " %02d.%02d.%02d", files.date.day, files.date.month, files.date.year);
    files.report->write_record(date);
    end_run_with_return_code(files, argc > 1 ? std::atoi(argv[1]) : 44);
}
