// The numbers behind a report: every printed value (and every decile) as a
// CSV row (RFC 4180, header row), written beside the report when --csv FILE
// is given. The report programs call ValueSink::emit where they print a
// value; nothing is written when no CSV file is open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "recordio/devices.h"
#include "recordio/input_file.h"
#include "platform/staged_file.h"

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
    std::string_view coefficient_file;    // the file its map was read from; empty when none was read
    std::string_view coefficient_sha256;  // the SHA-256 of the bytes read; empty: the file's is computed
};

// value_page_count
// Given: whether the request prints the decile pages. Returns: the pages
// of one hour (korva) or one request (peldor): 3 with deciles, else 1.
inline int value_page_count(bool with_deciles) { return with_deciles ? 3 : 1; }

// The CSV file of a run: its state is this object's, one for the run
// (run_value_sink), reached through the run's files.
class ValueSink {
public:
    ValueSink() = default;
    ValueSink(const ValueSink&) = delete;
    ValueSink& operator=(const ValueSink&) = delete;

    // request
    // Given: the path of --csv. Notes: the file is opened (replaced) only
    // once the input data file and the report are open (open), so that a CSV
    // named like either of them is refused before anything is replaced. "-"
    // is standard output: from this call on the console writes to standard
    // error, and a report on the console is refused (USAGE_STATUS) when the
    // report device is opened.
    void request(std::string_view path);

    // open
    // Given: the open input data file and report.
    // Does: opens the requested CSV file, if any, and writes its header row.
    // Notes: a CSV that is the input or the report file, or that cannot be
    // opened, ends the run. The file appears under its name only when the
    // run completes (finish); rows written before a later failure are kept
    // as NAME.partial.
    void open(const InputDataFile& input, const RecordDevice& report);

    // True when a CSV file is open for rows.
    bool is_open() const { return file_ != nullptr; }

    // emit
    // Given: one printed value. Does: writes its row.
    // Notes: the program column is the failure path's program name; the
    // coefficient columns name the value's file and its SHA-256. Does nothing
    // when no CSV file is open.
    void emit(const PrintedValue& value);

    // flush
    // Does: writes every row out (so that the file is complete before
    // anything is put in place); a failure ends the run.
    void flush();

    // finish
    // Does: flushes and closes the CSV file at the end of a run and puts it
    // under its name; a failure ends the run.
    void finish();

private:
    [[noreturn]] void failed(const char* operation) const;
    std::string shown() const;
    void take_standard_output();
    void open_file(const InputDataFile& input, const RecordDevice& report);
    void append_field(std::string_view text);
    void append_real(float value);
    void append_integer(int32_t value);
    void write_row();
    const std::string& digest_of(const std::string& path);
    static void flush_quietly();

    std::FILE* file_ = nullptr;
    // The file the rows go to: it appears under path_ only at the end of a
    // run that completes (file_ writes through a duplicate of its
    // descriptor).
    std::unique_ptr<StagedFile> staged_;
    std::string path_;
    std::string row_;
    std::map<std::string, std::string> digests_;  // coefficient file -> SHA-256
    // "--csv -": the descriptor standard output had when it was asked for.
    int standard_output_descriptor_ = -1;
    int standard_output_errno_ = 0;
};

// The run's one value sink, as console_device() is its one console (the
// failure path flushes it).
ValueSink& run_value_sink();

}  // namespace ionoplan
