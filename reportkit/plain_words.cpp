/*
 * Words the notes shown when an input field or a missing coefficient file needs explaining, and
 * keeps a progress line on standard error during long runs. The record notes quote the field as
 * typed, say how it was read and end with the command that lists the fields; they return text and
 * leave printing to the caller. The progress functions share file-level state: start_page_progress
 * sets it, pages_written advances it, and end_page_progress or the flush action closes the line.
 */
#include "reportkit/plain_words.h"

#include <chrono>
#include <cstdio>
#include <string_view>
#include <unistd.h>

#include "model/characteristic_table.h"
#include "model/coefficient_file.h"
#include "cli/command_line.h"
#include "platform/run_failure.h"
#include "recordio/devices.h"

namespace ionoplan {

namespace {

// Trims spaces only, so columns holding "  7  " give "7". A blank field gives an empty string,
// which the month and characteristic notes test to choose their wording.
std::string shown_field(const InputDataFile& input, int first, int width) {
    std::string text = input.text_field(first, width);
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    const size_t b = text.find_last_not_of(' ');
    return text.substr(a, b - a + 1);
}

std::string check_hint(const InputDataFile& input) {
    return " (" + program_name() + " --check -i " + input.name() + " shows how every field is read)";
}

// Pages above which a progress line is shown.
constexpr int64_t PROGRESS_THRESHOLD = 1000;
bool progress_shown = false;
int64_t progress_total = 0;
int64_t progress_done = 0;
std::chrono::steady_clock::time_point progress_last;

}  // namespace

void note_on_standard_error(const std::string& line) {
    // Pending console output goes out first, so that this line follows the text written before it
    // when both share a terminal.
    console_device().flush();
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string month_zero_note(const InputDataFile& input) {
    const std::string typed = shown_field(input, 1, 5);
    std::string condition = "record " + std::to_string(input.record_number()) + ", columns 1-5 (month): ";
    condition += typed.empty() ? "the field is blank and reads as month 0" : "'" + typed + "' reads as month 0";
    condition += ", which ends the run with return code 66; write the month 1-12 right-justified in column 5";
    if (typed.empty()) condition += "; is the record shifted out of its columns?";
    return failure_message("reading input data file", input.name(), condition + check_hint(input));
}

std::string unavailable_characteristic_note(const InputDataFile& input, int32_t characteristic) {
    const std::string typed = shown_field(input, 1, 5);
    std::string condition = "record " + std::to_string(input.record_number()) + ", columns 1-5 (characteristic): ";
    condition += typed.empty() ? "the field is blank and reads as 0" : "'" + typed + "' reads as " + std::to_string(characteristic);
    condition += ", which is not an available characteristic (" + characteristic_numbers(", ", " and ") +
                 " are); the run ends with return code 66";
    if (typed.empty()) condition += "; is the record shifted out of its columns?";
    return failure_message("reading input data file", input.name(), condition + check_hint(input));
}

std::string latitude_range_note(const InputDataFile& input, int first_column, int width, float latitude_deg) {
    // The largest float takes 39 digits here; with sign, point, one decimal and terminator that is
    // 43 bytes, so 48 holds every value.
    char value[48];
    std::snprintf(value, sizeof value, "%.1f", static_cast<double>(latitude_deg));
    const std::string typed = shown_field(input, first_column, width);
    std::string condition = "record " + std::to_string(input.record_number()) + ", columns " +
                            std::to_string(first_column) + "-" + std::to_string(first_column + width - 1) +
                            " (latitude): '" + typed + "' reads as latitude " + value +
                            ", beyond 90 degrees, which is no place on Earth; its values are computed and printed "
                            "all the same; write a latitude from -90.0 to 90.0";
    return failure_message("reading input data file", input.name(), condition + check_hint(input));
}

std::string coefficient_failure_note(const std::string& message) {
    // Both phrases must be present; any other failure gives an empty string. The match is on text,
    // so rewording either phrase where the message is built would silently drop this note.
    if (message.find("reading coefficient file") == std::string::npos ||
        message.find("cannot open the file: No such file") == std::string::npos) {
        return {};
    }
    if (!coefficient_places_searched().empty()) return program_name() + ": " + coefficient_places_searched();
    std::string directory = coefficient_file_path(1);
    // Cutting the file name's length off the end leaves the directory, which relies on the path
    // ending in exactly that name. Nothing left means the current directory.
    directory.resize(directory.size() - coefficient_file_name(1).size());
    const std::string where = directory.empty() ? "the current directory" : directory;
    return program_name() + ": the monthly coefficient files DISKBJAN.KVD .. DISKBDEC.KVD were looked for in " +
           where + "; kvdtool makes them from a public coefficient set, for example \"kvdtool build --from-its "
           "DATA/its-monthly --out COEFF\"; then give --coeff-dir COEFF or set IONOPLAN_COEFF_DIR=COEFF";
}

namespace {

// On the failure path: the message starts on a line of its own.
void end_progress_quietly() {
    // Clearing the flag keeps a later end_page_progress from printing a second line break.
    if (progress_shown) std::fputs("\n", stderr);
    progress_shown = false;
}

}  // namespace

void start_page_progress(int64_t pages) {
    // Exactly 1000 pages show nothing and 1001 do, but only on a terminal, so a redirected
    // standard error gets no carriage returns.
    progress_shown = pages > PROGRESS_THRESHOLD && isatty(STDERR_FILENO) == 1;
    if (progress_shown) add_flush_action(end_progress_quietly);
    progress_total = pages;
    progress_done = 0;
    progress_last = std::chrono::steady_clock::now();
}

void pages_written(int64_t pages) {
    if (!progress_shown) return;
    progress_done += pages;
    // At most a few updates a second, and the last page.
    const auto now = std::chrono::steady_clock::now();
    // Skipped updates are already counted, so the next line drawn is right. The last page passes
    // whatever the time, otherwise the line could stop short of the total.
    if (progress_done != progress_total && now - progress_last < std::chrono::milliseconds(250)) return;
    progress_last = now;
    char line[128];
    std::snprintf(line, sizeof line, "\r%s: page %lld of %lld", program_name().c_str(),
                  static_cast<long long>(progress_done), static_cast<long long>(progress_total));
    std::fputs(line, stderr);
    std::fflush(stderr);
}

void end_page_progress() {
    if (!progress_shown) return;
    std::fputs("\n", stderr);
    std::fflush(stderr);
    progress_shown = false;
}

}  // namespace ionoplan
