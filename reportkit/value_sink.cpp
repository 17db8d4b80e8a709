// The CSV file of printed values.
//
// Columns: program, characteristic, label, statistic, month, year, ut_hours,
// latitude_deg, longitude_deg, value, r12_used, flux_used, index_given,
// index_value, coefficient_file, coefficient_sha256, version. Reals are %.9g,
// which reads back to the same single-precision number. Text fields are
// quoted when they hold a comma, a quote, a line end or a leading or
// trailing blank; quotes are doubled; records end with CR LF (RFC 4180).
#include "reportkit/value_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "model/coefficient_file.h"
#include "cli/command_line.h"
#include "platform/run_failure.h"
#include "model/sha256.h"
#include "platform/staged_file.h"
#include "platform/version.h"

namespace ionoplan {

namespace {

std::FILE* csv_file = nullptr;
// The file the rows go to: it appears under csv_path only at the end of a
// run that completes (csv_file writes through a duplicate of its descriptor).
std::unique_ptr<StagedFile> csv_staged;
std::string csv_path;
std::string row;
std::map<std::string, std::string> digests;  // coefficient file -> SHA-256

// "--csv -": the CSV on standard output.
constexpr const char* STANDARD_OUTPUT = "-";

std::string shown_csv() { return csv_path == STANDARD_OUTPUT ? "standard output" : csv_path; }

[[noreturn]] void csv_failed(const char* operation) {
    const std::string condition = std::strerror(errno);
    end_run_on_failure(operation, shown_csv(), condition);
}

// The CSV on standard output: when it is asked for, before the dialogue, it
// takes the descriptor of standard output, which from then on leads to
// standard error, so that the console's own lines (the dialogue, the return
// code) do not mix with the rows.
int standard_output_descriptor = -1;
int standard_output_errno = 0;

void take_standard_output() {
    std::fflush(stdout);
    standard_output_descriptor = ::dup(STDOUT_FILENO);
    if (standard_output_descriptor < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) standard_output_errno = errno;
}

void flush_csv_quietly() {
    if (csv_file != nullptr) std::fflush(csv_file);
}

void append_field(std::string_view text) {
    if (!row.empty()) row += ',';
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) {
        row.append(text);
        return;
    }
    row += '"';
    for (char c : text) {
        if (c == '"') row += '"';
        row += c;
    }
    row += '"';
}

void append_real(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    append_field(text);
}

void append_integer(int32_t value) { append_field(std::to_string(value)); }

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

void write_row() {
    row += "\r\n";
    if (std::fwrite(row.data(), 1, row.size(), csv_file) != row.size()) csv_failed("writing CSV file");
    row.clear();
}

const std::string& digest_of(const std::string& path) {
    auto found = digests.find(path);
    if (found != digests.end()) return found->second;
    std::string digest;
    std::string error;
    if (!sha256_file_hex(path, digest, error)) end_run_on_failure("reading coefficient file", path, error);
    return digests.emplace(path, digest).first->second;
}

// A CSV file by name: never the input data file or the report file.
void open_csv_file(const InputDataFile& input, const RecordDevice& report) {
    // Replacing the input would destroy it before it is read; writing the
    // report and the CSV into one file would leave neither.
    if (input.is_same_file(csv_path)) end_run_on_failure("opening CSV file", csv_path, "it is the input data file");
    // The report is not under its name until the end of the run: a new
    // one is found by its name, an older one by its inode.
    struct stat mine {};
    struct stat other {};
    std::error_code ignored;
    if (report.kind() == DeviceKind::DiskFile &&
        ((stat(csv_path.c_str(), &mine) == 0 && stat(report.name().c_str(), &other) == 0 && mine.st_dev == other.st_dev &&
          mine.st_ino == other.st_ino) ||
         std::filesystem::weakly_canonical(std::filesystem::absolute(csv_path), ignored) ==
             std::filesystem::weakly_canonical(std::filesystem::absolute(report.name()), ignored))) {
        end_run_on_failure("opening CSV file", csv_path, "it is the report file");
    }
    std::string error;
    csv_staged = StagedFile::open(csv_path, error);
    if (!csv_staged) end_run_on_failure("opening CSV file", csv_path, error);
    const int fd = ::dup(csv_staged->fd());
    csv_file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (csv_file == nullptr) {
        if (fd >= 0) ::close(fd);
        csv_failed("opening CSV file");
    }
}

}  // namespace

void request_value_csv(std::string_view path) {
    csv_path = std::string(path);
    if (csv_path == STANDARD_OUTPUT) take_standard_output();
}

void open_requested_value_csv(const InputDataFile& input, const RecordDevice& report) {
    if (csv_path.empty() || csv_file != nullptr) return;
    if (csv_path == STANDARD_OUTPUT) {
        // The report on the console (the dialogue's answer CON) would share
        // standard output with the rows: refused before either is written.
        if (report.kind() == DeviceKind::Console) {
            run_flush_actions();
            std::fprintf(stderr, "%s: opening CSV file standard output: the report goes to the console, which "
                                 "--csv - would share; give --csv a file name\n",
                         program_name().c_str());
            std::exit(USAGE_STATUS);
        }
        errno = standard_output_errno;
        if (errno == 0) csv_file = ::fdopen(standard_output_descriptor, "wb");
        if (csv_file == nullptr) csv_failed("opening CSV file");
    } else {
        open_csv_file(input, report);
    }
    add_flush_action(flush_csv_quietly);
    // Each row names the digest of the very bytes its map was read from.
    want_coefficient_digests();
    for (const char* name : {"program", "characteristic", "label", "statistic", "month", "year", "ut_hours",
                             "latitude_deg", "longitude_deg", "value", "r12_used", "flux_used", "index_given",
                             "index_value", "coefficient_file", "coefficient_sha256", "version"}) {
        append_field(name);
    }
    write_row();
}


bool value_csv_open() { return csv_file != nullptr; }

void emit_printed_value(const PrintedValue& value) {
    if (csv_file == nullptr) return;
    append_field(program_name());
    append_integer(value.characteristic);
    append_field(trimmed(value.label));
    append_field(value.statistic);
    append_integer(value.month);
    append_field(value.year_text);
    append_real(value.ut_hours);
    append_real(value.latitude_deg);
    append_real(value.longitude_deg);
    append_real(value.value);
    append_real(value.r12_used);
    append_real(value.flux_used);
    append_field(value.index_given);
    append_real(value.index_value);
    if (value.uses_coefficients) {
        const std::string path = coefficient_file_path(value.month);
        const char* read_digest = coefficient_file_digest(value.month);
        const std::string digest = read_digest[0] != '\0' ? std::string(read_digest) : digest_of(path);
        append_field(path);
        append_field(digest);
    } else {
        append_field("");
        append_field("");
    }
    append_field(IONOPLAN_VERSION);
    write_row();
}

void flush_value_csv() {
    if (csv_file != nullptr && std::fflush(csv_file) != 0) csv_failed("writing CSV file");
}

void finish_value_csv() {
    if (csv_file == nullptr) return;
    std::FILE* file = csv_file;
    csv_file = nullptr;
    if (std::fflush(file) != 0) csv_failed("writing CSV file");
    if (std::fclose(file) != 0) csv_failed("closing CSV file");
    if (!csv_staged) return;  // standard output: nothing to put in place
    std::string error;
    if (!csv_staged->put_in_place(error)) {
        end_run_on_failure("closing CSV file", csv_path, "cannot put the finished file in place: " + error);
    }
    csv_staged.reset();
}

}  // namespace ionoplan
