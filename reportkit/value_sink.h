// The numbers behind a report: every printed value (and every decile) as a
// CSV row (RFC 4180, header row), written beside the report when --csv FILE
// is given. The report programs call emit_printed_value where they print a
// value; nothing is written when no CSV file is open.
#pragma once

#include <cstdint>
#include <string_view>

#include "recordio/devices.h"
#include "recordio/input_file.h"

namespace ionoplan {

struct PrintedValue {
    int32_t characteristic;      // the requested number (2 for foF2 with deciles)
    std::string_view label;      // the heading label, as printed
    const char* statistic;       // "median", "lower decile" or "upper decile" (page_statistic)
    int32_t month;               // 1..12
    std::string_view year_text;  // the 4 characters printed in the headings
    float ut_hours;              // universal time, hours
    float latitude_deg;          // degrees north, as read
    float longitude_deg;         // degrees east, as read (passed to the model)
    float value;                 // the float the report rounds (MHz, km, or M(3000)F2)
    float r12_used;              // the sunspot number of the model (foF2: at most 150)
    float flux_used;             // the 10.7 cm flux of the model
    const char* index_given;     // "R12" or "FLUX": which index the input gave
    float index_value;           // the value of the given index, as printed
    bool uses_coefficients;      // a map characteristic (a coefficient file was read)
};

// value_page_count
// Given: whether the request prints the decile pages. Returns: the pages
// of one hour (korva) or one request (peldor): 3 with deciles, else 1.
inline int value_page_count(bool with_deciles) { return with_deciles ? 3 : 1; }

// request_value_csv
// Given: the path of --csv. Notes: the file is opened (replaced) only once
// the input data file and the report are open (open_requested_value_csv),
// so that a CSV named like either of them is refused before anything is
// replaced. "-" is standard output: from this call on the console writes to
// standard error, and a report on the console is refused (USAGE_STATUS)
// when the report device is opened.
void request_value_csv(std::string_view path);

// open_requested_value_csv
// Given: the open input data file and report.
// Does: opens the requested CSV file, if any, and writes its header row.
// Notes: a CSV that is the input or the report file, or that cannot be
// opened, ends the run. The file appears under its name only when the run
// completes (finish_value_csv); rows written before a later failure are
// kept as NAME.partial.
void open_requested_value_csv(const InputDataFile& input, const RecordDevice& report);

// value_csv_open
// Returns: true when a CSV file is open for rows.
bool value_csv_open();

// emit_printed_value
// Given: one printed value. Does: writes its row.
// Notes: the program column is the failure path's program name; the
// coefficient file is that of `month` in the coefficient directory, named
// with its SHA-256. Does nothing when no CSV file is open.
void emit_printed_value(const PrintedValue& value);

// flush_value_csv
// Does: writes every row out (so that the file is complete before anything
// is put in place); a failure ends the run.
void flush_value_csv();

// finish_value_csv
// Does: flushes and closes the CSV file at the end of a run and puts it
// under its name; a failure ends the run.
void finish_value_csv();

}  // namespace ionoplan
