// Plain words on standard error where the documented console output of the
// report programs is terse: a run that ends with "Return code 66" and no
// console message, a coefficient file that is missing, the progress of a
// long run. The console bytes stay as they are.
#pragma once

#include <cstdint>
#include <string>

#include "recordio/input_file.h"

namespace ionoplan {

// note_on_standard_error
// Given: a line. Does: flushes the console, then writes the line on
// standard error, so that it follows what the console holds so far.
void note_on_standard_error(const std::string& line);

// month_zero_note, unavailable_characteristic_note
// Given: input at the month record (month 0) or at the characteristic
// record (a number the table does not give).
// Returns: why the run ends with return code 66 there: the record, the
// columns, what was typed and what to write instead, as a failure message.
std::string month_zero_note(const InputDataFile& input);
std::string unavailable_characteristic_note(const InputDataFile& input, int32_t characteristic);

// latitude_range_note
// Given: input at a record holding a latitude beyond 90 degrees, the
// latitude's columns and the latitude as read.
// Returns: that the latitude names no place on Earth although its values
// are computed and printed, as a failure message (the run goes on).
std::string latitude_range_note(const InputDataFile& input, int first_column, int width, float latitude_deg);

// coefficient_failure_note
// Given: a failure message (installed with set_failure_note).
// Returns: after a coefficient file that cannot be opened because it is
// missing, how to make the files with kvdtool and where they were looked
// for; "" after any other message.
std::string coefficient_failure_note(const std::string& message);

// start_page_progress, pages_written, end_page_progress
// Given: the pages a request writes; then the pages as they are written.
// Does: a progress line on standard error for a request of more than 1,000
// pages, when standard error is a terminal: shown at the start, updated a
// few times a second and at the last page, ended at the end.
void start_page_progress(int64_t pages);
void pages_written(int64_t pages);
void end_page_progress();

}  // namespace ionoplan
