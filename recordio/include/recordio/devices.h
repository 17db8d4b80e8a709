// Carriage-controlled record devices: the console, the printer and disk files.
//
// Every record begins with its carriage-control character. On the console
// and the printer the character is not printed; a control sequence goes
// before the rest of the record instead:
//   " " (and any other character, and an empty record)  CR LF
//   "0"  CR LF CR LF
//   "1"  CR LF FF BS SP CR
//   "+"  CR
// For the very first record of a device " " sends nothing and "0" one CR LF.
// A line is thus ended by the next record; finish() ends a pending console
// line with CR LF (the printer's last line is left as the records made it).
// A disk file gets every record unchanged, control character included,
// followed by CR LF.
//
// Every device registers itself with the failure path: a run that ends on a
// failure first flushes every open device (records written stay written) and
// ends a pending console line.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/channels.h"
#include "recordio/fields.h"

namespace ionoplan {

enum class DeviceKind { Console, Printer, DiskFile };

class RecordDevice {
public:
    RecordDevice(DeviceKind kind, std::unique_ptr<OutputChannel> channel, std::string name);
    ~RecordDevice();
    RecordDevice(const RecordDevice&) = delete;
    RecordDevice& operator=(const RecordDevice&) = delete;

    DeviceKind kind() const { return kind_; }
    // The name for messages: the file name, "PRN" or "CON".
    const std::string& name() const { return name_; }

    // Writes one record; a write failure ends the run.
    void write_record(std::string_view record);
    // The same for the record of start_record: a disk record and its line
    // end go to the channel's buffer in one copy.
    void write_record(RecordText& record);
    // The record being built for this device, emptied: the report writers
    // append its fields and hand it to write_record, one record at a time.
    // Its buffer is allocated once with the device, so building a record
    // allocates nothing.
    RecordText& start_record();
    // Writes bytes as they stand, outside the record structure (the return
    // code line after the console is finished); a failure ends the run.
    void write_text(std::string_view bytes);
    // Hands buffered bytes to the system; a failure ends the run.
    void flush();
    // End of the run: ends a pending console line, flushes and closes
    // (the printer spooler is then handed the job). Failure ends the run.
    // The console stays open (standard output) for the return code line;
    // finishing a device twice does nothing more.
    void finish();
    // Puts a console that has shown nothing into the state the dialogue
    // leaves it in (its last record, an empty one, still open), so that a run
    // without the dialogue writes the same bytes after it as a run with it.
    void continue_after_dialogue();
    // Flushes what can be flushed without ending the run (used on the
    // failure path); ends a pending console line.
    void flush_quietly();

private:
    [[noreturn]] void fail(std::string_view operation) const;
    void send(std::string_view bytes);

    DeviceKind kind_;
    std::unique_ptr<OutputChannel> channel_;
    std::string name_;
    bool first_record_ = true;
    bool line_pending_ = false;
    bool finished_ = false;
    std::string bytes_;
    RecordText record_;
};

// console_device
// Returns: the one console device of the program (dialogue, messages, a
// CON report).
RecordDevice& console_device();

// open_report_device
// Given: a dialogue answer already cut to its name.
// Returns: the report device: "" (empty answer), "PRN" and "lst" the
// printer, "CON" and "con" the console device itself, anything else a disk
// file created or replaced whole.
// Notes: a device that cannot be opened ends the run.
RecordDevice& open_report_device(const std::string& answer);

// is_printer_name, is_console_name
// Given: a dialogue answer cut to its name. Returns: true when it denotes
// the printer ("", "PRN", "lst") or the console ("CON", "con").
bool is_printer_name(std::string_view name);
bool is_console_name(std::string_view name);

}  // namespace ionoplan
