// The start-up dialogue shared by the report programs, the run date, and the
// end of a run with its return code.
#pragma once

#include <string>
#include <string_view>

#include "platform/run_date.h"
#include "recordio/devices.h"
#include "recordio/input_file.h"
#include "reportkit/value_sink.h"

namespace ionoplan {

inline constexpr const char* DEFAULT_REPORT_DEVICE = "PRN";
inline constexpr int FILE_NAME_ANSWER_WIDTH = 12;

struct RunFiles {
    InputDataFile input;
    RecordDevice* report = nullptr;
    RunDate date{};
    ValueSink* values = &run_value_sink();  // the CSV of printed values (--csv)
};

// ask_file_names
// Given: the program's default input name.
// Returns: files: the input data file open (default_input_name when the
// answer is blank), the report output open (the printer when blank;
// "CON"/"con" exactly at the start the console; anything else a disk file)
// and the run date; the requested CSV file open (ValueSink::open).
// Notes: writes the information records and the two prompts on the console
// and reads the two answers (first 12 characters of each line), unless they
// were preset. Failures end the run; a missing input file ends it before the
// second prompt.
void ask_file_names(std::string_view default_input_name, RunFiles& files);

// append_run_date
// Given: date. Returns: record with day I2, "/", month I2, "/", year I2
// appended (" 5/ 3/94").
void append_run_date(RecordText& record, const RunDate& date);

// Where the two records of a report's run header differ between programs.
struct RunHeaderLayout {
    std::string_view title;   // after "1" and 12X
    int blanks_before_date;   // nX between the title and the run date
    int blanks_before_note;   // nX after " " on the second record
    std::string_view note;    // the foF2 sunspot limit note
};

// write_run_header_records
// Given: the report, the run date and the program's layout.
// Does: writes "1", 12X, the title, nX, the run date; then " ", nX and the
// note.
void write_run_header_records(RecordDevice& report, const RunDate& date, const RunHeaderLayout& layout);

// end_run_with_return_code
// Given: the run's files and the return code.
// Does: finishes the report device and the console, shows "Return code "
// and the two digits on the console followed by CR LF, and exits with that
// status.
[[noreturn]] void end_run_with_return_code(RunFiles& files, int code);

// set_run_end_hook
// Given: a hook that tests and fuzz targets install to see a run end with a
// return code (a rejected request, say) without the process ending.
// Notes: the hook is called first, with the code, and may throw back to its
// caller; when it returns, the run ends as end_run_with_return_code says.
using RunEndHook = void (*)(int code);
void set_run_end_hook(RunEndHook hook);

}  // namespace ionoplan
