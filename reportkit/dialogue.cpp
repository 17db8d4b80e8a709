// The start-up dialogue of the report programs and the end of a run.
#include "reportkit/dialogue.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/channels.h"
#include "cli/command_line.h"
#include "platform/run_failure.h"
#include "recordio/fields.h"
#include "reportkit/value_sink.h"

namespace ionoplan {

namespace {

// One answer: the first FILE_NAME_ANSWER_WIDTH characters of the next console
// line, padded with blanks. End of input before the answer ends the run.
std::string read_answer(std::string_view about) {
    RecordDevice& console = console_device();
    console.flush();  // the prompt must be on the screen before we wait
    std::string line;
    if (!read_console_line(line)) {
        end_run_on_failure("reading", "the console", "end of input before the name of the " + std::string(about));
    }
    std::string answer;
    append_text(answer, line, FILE_NAME_ANSWER_WIDTH);
    // The field holds 12 characters, so a longer answer is cut; standard
    // error says so (the console bytes stay as they are).
    const size_t last = line.find_last_not_of(' ');
    if (last != std::string::npos && last >= static_cast<size_t>(FILE_NAME_ANSWER_WIDTH)) {
        const size_t kept_end = answer.find_last_not_of(' ');
        const std::string kept = kept_end == std::string::npos ? std::string() : answer.substr(0, kept_end + 1);
        std::fflush(stdout);
        const std::string note = program_name() + ": the name of the " + std::string(about) + " was cut to " +
                                 std::to_string(FILE_NAME_ANSWER_WIDTH) + " characters: " + kept +
                                 " (give a longer name with " + (about == "input data file" ? "-i" : "-o") + ")\n";
        std::fputs(note.c_str(), stderr);
        std::fflush(stderr);
    }
    return answer;
}

RunEndHook run_end_hook = nullptr;

bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The name a file is opened by: the answer without its trailing blanks
// (leading blanks stay part of the name).
std::string name_of(const std::string& answer) {
    size_t last = answer.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : answer.substr(0, last + 1);
}

// One file name of the dialogue: the answer given on the command line, else
// the question on the console and the typed answer (a blank one: the default).
std::string file_name_answer(RecordDevice& console, const std::optional<std::string>& preset, const char* question,
                             const char* what, std::string_view default_name) {
    if (preset) return *preset;
    console.write_record(question);
    console.write_record("");
    const std::string answer = read_answer(what);
    return is_blank(answer) ? std::string(default_name) : name_of(answer);
}

}  // namespace

void ask_file_names(std::string_view default_input_name, RunFiles& files) {
    RecordDevice& console = console_device();
    // Answers given on the command line replace their questions; with both
    // given there is no dialogue at all, and the console goes on exactly as
    // it would after the dialogue's last record.
    const PresetAnswers& preset = preset_answers();
    if (!preset.input || !preset.output) {
        console.write_record(" ON REQUEST,GIVE INPUT AND OUTPUT FILENAMES");
        console.write_record(" WITHOUT SPECIFYING DISK UNIT.");
        console.write_record(" PRESS \"RETURN\" FOR DEFAULT FILES");
        console.write_record("");
    } else {
        console.continue_after_dialogue();
    }

    const std::string input_name = file_name_answer(console, preset.input, " NAME OF INPUT DATA FILE(MAX. 12 CHAR.):",
                                                    "input data file", default_input_name);
    std::string error;
    if (!files.input.open(input_name, error)) end_run_on_failure("opening input data file", input_name, error);

    const std::string report_name = file_name_answer(console, preset.output, " NAME OF OUTPUT DATA FILE(MAX. 12 CHAR.):",
                                                     "output data file", DEFAULT_REPORT_DEVICE);
    // Replacing the input data file by the report would destroy the input
    // before it is read.
    if (!is_printer_name(report_name) && !is_console_name(report_name) && files.input.is_same_file(report_name)) {
        end_run_on_failure("opening report file", report_name, "it is the input data file");
    }
    files.report = &open_report_device(report_name);
    files.values->open(files.input, *files.report);

    files.date = current_run_date();
}

void set_run_end_hook(RunEndHook hook) { run_end_hook = hook; }

void end_run_with_return_code(RunFiles& files, int code) {
    if (run_end_hook != nullptr) run_end_hook(code);
    RecordDevice& console = console_device();
    const bool report_file = files.report != nullptr && files.report != &console;
    // Both files are complete before either is put in place, the CSV
    // first: a report under its name always has its CSV.
    files.values->flush();
    if (report_file && files.report->kind() == DeviceKind::DiskFile) files.report->flush();
    files.values->finish();
    if (report_file) files.report->finish();
    console.finish();
    char line[32];
    std::snprintf(line, sizeof line, "Return code %02d\r\n", code);
    console.write_text(line);
    console.flush();
    std::fflush(nullptr);
    std::exit(code);
}

void write_run_header_records(RecordDevice& report, const RunDate& date, const RunHeaderLayout& layout) {
    RecordText& r = report.start_record();
    r += '1';
    append_blanks(r, 12);
    r += layout.title;
    append_blanks(r, layout.blanks_before_date);
    append_run_date(r, date);
    report.write_record(r);

    report.start_record();
    r += ' ';
    append_blanks(r, layout.blanks_before_note);
    r += layout.note;
    report.write_record(r);
}

void append_run_date(RecordText& record, const RunDate& date) {
    append_integer(record, date.day, 2);
    record += '/';
    append_integer(record, date.month, 2);
    record += '/';
    append_integer(record, date.year, 2);
}

}  // namespace ionoplan
