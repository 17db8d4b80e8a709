// tarvonel: prints a text file, such as a report written by korva or peldor,
// on the printer, one print line per file line, with the carriage-control
// character in column 1.
//
// The dialogue asks for the file name and the record length n; the first n
// characters of every line go to the printer "lst". Every stop is an error
// report on the console (the normal end is status 12, the end of the file)
// and exit status 255.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/channels.h"
#include "cli/command_line.h"
#include "platform/run_failure.h"
#include "tarvonel/byte_sources.h"
#include "tarvonel/carriage_control.h"
#include "tarvonel/error_report.h"
#include "tarvonel/file_name.h"
#include "tarvonel/line_reader.h"
#include "tarvonel/record_length.h"
#include "tarvonel/tarvonel_help.h"

namespace ionoplan {

namespace {

// Every stop, the normal end included, leaves with this status.
constexpr int STOP_EXIT_STATUS = 255;
// The record length field has three columns, so n cannot exceed 999. A line
// is printed up to n whatever n is: the line is held in a string that grows
// to n, so no fixed line length (such as 136 characters) cuts it or splits it.
constexpr int32_t MAX_RECORD_LENGTH = 999;
constexpr std::string_view PRINTER_NAME = "lst";

// Why a name cannot be used (status 15), in words.
std::string bad_name_words(const CheckedName& name, const std::string& shown_name) {
    const std::string quoted = "'" + shown_name + "'";
    switch (name.fault) {
        case NameFault::empty: return "no file name was given";
        case NameFault::too_long: return "the file name " + quoted + " is longer than 15 characters";
        case NameFault::wildcard: return "the file name " + quoted + " holds a wildcard (* or ?); name one file";
        case NameFault::drive: return "the file name " + quoted + " starts with a drive, and there are no drives here";
        case NameFault::directory:
            return "the file name " + quoted + " has a directory part; run tarvonel in the file's directory";
        case NameFault::bad_character: return "the file name " + quoted + " holds a control character or a ':'";
        case NameFault::empty_main_part: return "the file name " + quoted + " has nothing before its '.'";
        case NameFault::none: break;
    }
    return "the file name " + quoted + " cannot be used";
}

class Run {
public:
    Run() : console_channel_(open_console_channel()), console_(*console_channel_) {}

    int main();
    void flush_quietly();
    void flush_before_wait();

private:
    [[noreturn]] void stop();
    // Shows the report; returns only when the answer lets the run go on.
    // `words` says on standard error, in plain words, which file and what
    // cause the status stands for (the console report stays as it is).
    void report(ReportStatus status, Unit unit, Statement statement, const std::string& words);
    void explain(ReportStatus status, const std::string& words);
    std::string name_words() const;
    void console_record(std::string_view record);
    void console_text(std::string_view bytes);
    [[noreturn]] void console_failed();
    void printer_record(std::string_view record);
    [[noreturn]] void printer_failed(std::string_view operation);
    ByteSource* open_input(const CheckedName& name);

    std::unique_ptr<OutputChannel> console_channel_;
    CarriageControlWriter console_;                 // channel 1
    std::unique_ptr<OutputChannel> printer_channel_;  // channel 2, opened by its first record
    std::optional<CarriageControlWriter> printer_;
    ConsoleInput keyboard_{[this] { flush_before_wait(); }};
    FileSource file_;
    bool printer_closed_ = false;
    std::string shown_name_;  // the name as typed, for the words on standard error
    long lines_read_ = 0;     // lines of the input file read so far
};

Run* active_run = nullptr;

void flush_on_failure() {
    if (active_run != nullptr) active_run->flush_quietly();
}

void Run::console_failed() {
    end_run_on_failure("writing the console", "(standard output)", console_channel_->error());
}

void Run::explain(ReportStatus status, const std::string& words) {
    if (!console_channel_->flush()) console_failed();
    char code[16];
    std::snprintf(code, sizeof code, "status %02d", static_cast<int>(status));
    const std::string line = program_name() + ": " + code + ": " + words + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

std::string Run::name_words() const { return "'" + shown_name_ + "'"; }

void Run::console_record(std::string_view record) {
    if (!console_.write_record(record)) console_failed();
}

void Run::console_text(std::string_view bytes) {
    if (!console_channel_->write(bytes)) console_failed();
}

void Run::printer_failed(std::string_view operation) {
    std::string condition = printer_channel_->description() + ": " + printer_channel_->error();
    end_run_on_failure(operation, PRINTER_NAME, condition);
}

void Run::printer_record(std::string_view record) {
    if (!printer_) {
        std::string error;
        printer_channel_ = open_printer_channel(error);
        if (!printer_channel_) end_run_on_failure("opening the printer", PRINTER_NAME, error);
        printer_.emplace(*printer_channel_);
    }
    if (!printer_->write_record(record)) printer_failed("writing the printer");
}

void Run::flush_before_wait() {
    if (!console_channel_->flush()) console_failed();
    if (printer_ && !printer_closed_ && !printer_channel_->flush()) printer_failed("writing the printer");
}

// On the failure path: keep everything written so far, end the printer's
// last line and hand the job over; errors can no longer be reported.
void Run::flush_quietly() {
    console_channel_->flush();
    if (printer_ && !printer_closed_) {
        printer_closed_ = true;
        printer_->finish();
        printer_channel_->close();
    }
}

void Run::stop() {
    console_text("\r\n");
    // Closing the channels ends the last line of each device written to.
    if (!console_.finish() || !console_channel_->flush()) console_failed();
    if (printer_ && !printer_closed_) {
        if (!printer_->finish()) printer_failed("writing the printer");
        printer_closed_ = true;
        if (!printer_channel_->close()) printer_failed("closing the printer");
    }
    active_run = nullptr;
    std::exit(STOP_EXIT_STATUS);
}

void Run::report(ReportStatus status, Unit unit, Statement statement, const std::string& words) {
    // What was printed must have reached the printer before a report says
    // so (status 12 means every line is printed); a printer that fails is
    // reported as such instead.
    if (printer_ && !printer_closed_ && !printer_channel_->flush()) printer_failed("writing the printer");
    console_text(error_report_text(status, unit, statement));
    explain(status, words);
    if (static_cast<int>(status) >= FIRST_STOPPING_STATUS) stop();
    switch (ask_to_continue(*console_channel_, keyboard_)) {
        case Answer::go_on: return;
        case Answer::stop: stop();
        case Answer::console_failed: console_failed();
    }
}

// Statement 15, first read: the file is opened, or the device tells why it
// cannot be read.
ByteSource* Run::open_input(const CheckedName& name) {
    switch (name.kind) {
        case NameKind::console: return &keyboard_;
        case NameKind::printer:
            report(ReportStatus::not_readable, Unit::input, Statement::read_line,
                   name_words() + " is the printer, which cannot be read; give the name of a file to print");
            break;
        case NameKind::null_device:
            report(ReportStatus::not_readable, Unit::input, Statement::read_line,
                   name_words() + " is the null device, which cannot be read; give the name of a file to print");
            break;
        case NameKind::serial_port:
            // There is no serial port here: the device cannot be opened.
            report(ReportStatus::cannot_open, Unit::input, Statement::read_line,
                   name_words() + " is the serial port, and this system has none");
            break;
        case NameKind::file:
            if (file_.open(name.name) == FileSource::OpenResult::opened) return &file_;
            report(ReportStatus::cannot_open, Unit::input, Statement::read_line,
                   "opening the file " + name_words() + ": " + file_.error());
            break;
        case NameKind::invalid:
            report(ReportStatus::bad_name, Unit::input, Statement::open_input, bad_name_words(name, shown_name_));
            break;
    }
    return nullptr;  // not reached: every report above stops the run
}

int Run::main() {
    // Statement 4.
    console_record(" name of input data file(max. 14 char.):");
    console_record("");
    // Statement 6.
    std::string typed_name;
    if (!keyboard_.read_line(typed_name)) {
        report(ReportStatus::end_of_file, Unit::console, Statement::read_name,
               "the console input ended before the name of the file to print was given");
    }
    shown_name_ = shown_text(typed_name);
    // Statement 8.
    console_record(" read record length of input data file(i3):");
    console_record("");
    // Statement 10.
    std::string typed_length;
    if (!keyboard_.read_line(typed_length)) {
        report(ReportStatus::end_of_file, Unit::console, Statement::read_length,
               "the console input ended before the record length was given");
    }
    RecordLengthField field(typed_length);
    while (field.scan() == RecordLengthField::Step::bad_character) {
        report(ReportStatus::bad_length_character, Unit::console, Statement::read_length,
               "the record length '" + shown_text(typed_length.substr(0, 3)) + "' holds '" +
                   shown_text(std::string(1, field.bad_character())) +
                   "', which is not a digit, blank or leading sign; Y skips it, N stops");
        field.skip_bad_character();
    }
    // The copy loop transfers at least one character.
    int32_t n = field.value();
    if (n < 1) n = 1;
    if (n > MAX_RECORD_LENGTH) n = MAX_RECORD_LENGTH;
    // Statement 12: the printer is opened by the first printed line, so that
    // a run that prints nothing hands no empty job to the spooler.
    // Statement 13.
    CheckedName name = check_file_name(typed_name);
    if (name.kind == NameKind::invalid) {
        report(ReportStatus::bad_name, Unit::input, Statement::open_input, bad_name_words(name, shown_name_));
    }

    ByteSource* source = nullptr;
    std::optional<LineReader> lines;
    std::string line;
    std::string record;
    for (;;) {
        // Statement 14, the loop head; statement 15, read a line.
        if (source == nullptr) {
            source = open_input(name);
            lines.emplace(*source);
        }
        LineResult result = lines->read_line(line);
        ++lines_read_;
        if (result == LineResult::too_long) {
            report(ReportStatus::line_too_long, Unit::input, Statement::read_line,
                   "line " + std::to_string(lines_read_) + " of " + name_words() +
                       " is longer than 255 characters; Y prints it up to the record length and drops the rest, "
                       "N stops");
            result = lines->drop_rest_of_line();
        }
        if (result == LineResult::end) {
            const long printed = lines_read_ - 1;
            report(ReportStatus::end_of_file, Unit::input, Statement::read_line,
                   "the end of " + name_words() + ": " + std::to_string(printed) +
                       (printed == 1 ? " line" : " lines") + " printed (the normal end)");
        }
        // Statement 17: elements 1 to n, blank where the line is shorter.
        record.assign(static_cast<std::size_t>(n), ' ');
        line.copy(record.data(), std::min(record.size(), line.size()));
        printer_record(record);
        // Statement 18: back to the loop head.
    }
}

}  // namespace

}  // namespace ionoplan

int main(int argc, char** argv) {
    using namespace ionoplan;
    set_program_name("tarvonel");
    // No arguments but --help and --version; anything else is a usage error
    // (status 2), as for every program of the suite.
    parse_plain_command_line(argc, argv, ProgramText{"tarvonel", "tarvonel", TARVONEL_HELP_TEXT});
    // A closed console or printer pipe is reported as a write failure.
    std::signal(SIGPIPE, SIG_IGN);
    static Run run;
    active_run = &run;
    add_flush_action(flush_on_failure);
    return run.main();
}
