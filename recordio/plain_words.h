// Plain words on standard error where the documented console output of the
// report programs is terse: a run that ends with "Return code 66" and no
// console message, a coefficient file that is missing, the progress of a
// long run. The console bytes stay as they are.
#pragma once

#include <cstdint>
#include <string>

#include "recordio/input_file.h"

// One line on standard error, after what the console holds so far.
void note_on_standard_error(const std::string& line);

// Why the run ends with return code 66 at the current record of `input`.
std::string month_zero_note(const InputDataFile& input);
std::string unavailable_characteristic_note(const InputDataFile& input, int32_t characteristic);

// For set_failure_note: after a coefficient file that cannot be opened, how
// to make the files with kvdtool and where they were looked for.
std::string coefficient_failure_note(const std::string& message);

// A progress line on standard error for a request of more than 1,000 pages,
// when standard error is a terminal: start, then a call as pages are
// written, then the end (the line is ended).
void start_page_progress(int64_t pages);
void pages_written(int64_t pages);
void end_page_progress();
