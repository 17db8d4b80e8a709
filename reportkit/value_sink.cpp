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

#include "cli/command_line.h"
#include "platform/run_failure.h"
#include "model/sha256.h"
#include "platform/staged_file.h"
#include "platform/version.h"

namespace ionoplan {

namespace {

// "--csv -": the CSV on standard output.
constexpr const char* STANDARD_OUTPUT = "-";

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

ValueSink& run_value_sink() {
    static ValueSink sink;
    return sink;
}

std::string ValueSink::shown() const { return path_ == STANDARD_OUTPUT ? "standard output" : path_; }

void ValueSink::failed(const char* operation) const {
    const std::string condition = std::strerror(errno);
    end_run_on_failure(operation, shown(), condition);
}

// The CSV on standard output: when it is asked for, before the dialogue, it
// takes the descriptor of standard output, which from then on leads to
// standard error, so that the console's own lines (the dialogue, the return
// code) do not mix with the rows.
void ValueSink::take_standard_output() {
    std::fflush(stdout);
    standard_output_descriptor_ = ::dup(STDOUT_FILENO);
    if (standard_output_descriptor_ < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) standard_output_errno_ = errno;
}

// On the failure path: the rows written so far reach the file.
void ValueSink::flush_quietly() {
    ValueSink& sink = run_value_sink();
    if (sink.file_ != nullptr) std::fflush(sink.file_);
}

void ValueSink::append_field(std::string_view text) {
    if (!row_.empty()) row_ += ',';
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) {
        row_.append(text);
        return;
    }
    row_ += '"';
    for (char c : text) {
        if (c == '"') row_ += '"';
        row_ += c;
    }
    row_ += '"';
}

void ValueSink::append_real(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    append_field(text);
}

void ValueSink::append_integer(int32_t value) { append_field(std::to_string(value)); }

void ValueSink::write_row() {
    row_ += "\r\n";
    if (std::fwrite(row_.data(), 1, row_.size(), file_) != row_.size()) failed("writing CSV file");
    row_.clear();
}

const std::string& ValueSink::digest_of(const std::string& path) {
    auto found = digests_.find(path);
    if (found != digests_.end()) return found->second;
    std::string digest;
    std::string error;
    if (!sha256_file_hex(path, digest, error)) end_run_on_failure("reading coefficient file", path, error);
    return digests_.emplace(path, digest).first->second;
}

// A CSV file by name: never the input data file or the report file.
void ValueSink::open_file(const InputDataFile& input, const RecordDevice& report) {
    // Replacing the input would destroy it before it is read; writing the
    // report and the CSV into one file would leave neither.
    if (input.is_same_file(path_)) end_run_on_failure("opening CSV file", path_, "it is the input data file");
    // The report is not under its name until the end of the run: a new
    // one is found by its name, an older one by its inode.
    struct stat mine {};
    struct stat other {};
    std::error_code ignored;
    if (report.kind() == DeviceKind::DiskFile &&
        ((stat(path_.c_str(), &mine) == 0 && stat(report.name().c_str(), &other) == 0 && mine.st_dev == other.st_dev &&
          mine.st_ino == other.st_ino) ||
         std::filesystem::weakly_canonical(std::filesystem::absolute(path_), ignored) ==
             std::filesystem::weakly_canonical(std::filesystem::absolute(report.name()), ignored))) {
        end_run_on_failure("opening CSV file", path_, "it is the report file");
    }
    std::string error;
    staged_ = StagedFile::open(path_, error);
    if (!staged_) end_run_on_failure("opening CSV file", path_, error);
    const int fd = ::dup(staged_->fd());
    file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        if (fd >= 0) ::close(fd);
        failed("opening CSV file");
    }
}

void ValueSink::request(std::string_view path) {
    path_ = std::string(path);
    if (path_ == STANDARD_OUTPUT) take_standard_output();
}

void ValueSink::open(const InputDataFile& input, const RecordDevice& report) {
    if (path_.empty() || file_ != nullptr) return;
    if (path_ == STANDARD_OUTPUT) {
        // The report on the console (the dialogue's answer CON) would share
        // standard output with the rows: refused before either is written.
        if (report.kind() == DeviceKind::Console) {
            run_flush_actions();
            std::fprintf(stderr, "%s: opening CSV file standard output: the report goes to the console, which "
                                 "--csv - would share; give --csv a file name\n",
                         program_name().c_str());
            std::exit(USAGE_STATUS);
        }
        errno = standard_output_errno_;
        if (errno == 0) file_ = ::fdopen(standard_output_descriptor_, "wb");
        if (file_ == nullptr) failed("opening CSV file");
    } else {
        open_file(input, report);
    }
    add_flush_action(flush_quietly);
    for (const char* name : {"program", "characteristic", "label", "statistic", "month", "year", "ut_hours",
                             "latitude_deg", "longitude_deg", "value", "r12_used", "flux_used", "index_given",
                             "index_value", "coefficient_file", "coefficient_sha256", "version"}) {
        append_field(name);
    }
    write_row();
}

void ValueSink::emit(const PrintedValue& value) {
    if (file_ == nullptr) return;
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
    append_field(value.coefficient_file);
    if (value.coefficient_file.empty()) {
        append_field("");
    } else if (!value.coefficient_sha256.empty()) {
        append_field(value.coefficient_sha256);
    } else {
        append_field(digest_of(std::string(value.coefficient_file)));
    }
    append_field(IONOPLAN_VERSION);
    write_row();
}

void ValueSink::flush() {
    if (file_ != nullptr && std::fflush(file_) != 0) failed("writing CSV file");
}

void ValueSink::finish() {
    if (file_ == nullptr) return;
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fflush(file) != 0) failed("writing CSV file");
    if (std::fclose(file) != 0) failed("closing CSV file");
    if (!staged_) return;  // standard output: nothing to put in place
    std::string error;
    if (!staged_->put_in_place(error)) {
        end_run_on_failure("closing CSV file", path_, "cannot put the finished file in place: " + error);
    }
    staged_.reset();
}

}  // namespace ionoplan
