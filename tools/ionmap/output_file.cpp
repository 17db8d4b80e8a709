/*
 * Writes an output under a staged name and moves it into place only once it is complete. The
 * constructor turns away unfit targets and opens the staged file; with by_name it also makes a
 * private folder, and commit() then copies the file named by temporary() through the staged
 * descriptor before the move. An object destroyed uncommitted while an exception unwinds keeps
 * what was written and records its name in kept_partial_outputs(). Failures go through
 * output_failed, so the message names the target and not a temporary file.
 */
#include "ionmap/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <system_error>

#include "ionoplan/error.h"

namespace ionoplan::ionmap {

namespace {

[[noreturn]] void output_failed(const std::filesystem::path& target, const std::string& condition) {
    throw ionoplan::Error(ionoplan::ErrorKind::Output, "writing", target.string(), condition);
}

// Appends the bytes of a finished file to a descriptor: a loop of plain
// reads and writes, so that a full device is reported as such.
void copy_file_to(const std::filesystem::path& made, int fd, const std::filesystem::path& target) {
    const int in = ::open(made.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) output_failed(target, "reading the finished file: " + std::string(std::strerror(errno)));
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // close() may overwrite errno, so the reason is saved before the descriptor is
            // released.
            const int code = errno;
            ::close(in);
            output_failed(target, "reading the finished file: " + std::string(std::strerror(code)));
        }
        if (got == 0) break;
        if (!write_all(fd, std::string_view(buffer, static_cast<std::size_t>(got)))) {
            const int code = errno;
            ::close(in);
            output_failed(target, std::strerror(code));
        }
    }
    ::close(in);
}

}  // namespace

std::vector<std::string>& kept_partial_outputs() {
    static std::vector<std::string> kept;
    return kept;
}

PendingOutput::PendingOutput(std::filesystem::path target, bool by_name)
    : target_(std::move(target)), exceptions_(std::uncaught_exceptions()) {
    // status() follows links, so a link to a device is judged as the device. A target that does
    // not exist yet passes.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(target_, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        output_failed(target_, "it exists and is not a plain file (a device, a pipe or a folder)");
    }
    std::string condition;
    file_ = ionoplan::StagedFile::open(target_.string(), condition, true);
    if (!file_) output_failed(target_, condition);
    if (by_name) {
        // The folder is made where the staged file will finally land. A bare file name has an
        // empty parent path, which a directory iterator cannot open, hence the "." below.
        const std::filesystem::path folder = std::filesystem::path(file_->destination()).parent_path();
        const std::string prefix = "." + std::filesystem::path(file_->destination()).filename().string() + ".";
        remove_stale_folders(folder.empty() ? "." : folder, prefix);
        // For map.png and process 4711 this gives ".map.png.4711.XXXXXX"; mkdtemp replaces the six
        // X in place. The process number lets remove_stale_folders tell in a later run whether the
        // owner still lives.
        std::string pattern = (folder / (prefix + std::to_string(static_cast<long>(::getpid())) + ".XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) output_failed(target_, std::strerror(errno));
        private_ = pattern;
    }
}

PendingOutput::~PendingOutput() {
    // Compared with the count taken at construction, not with zero, because the object may itself
    // be built while another exception is unwinding.
    if (!committed_ && file_ && std::uncaught_exceptions() > exceptions_) {
        if (!private_.empty()) {
            try {
                copy_file_to(temporary(), file_->fd(), target_);
            } catch (const ionoplan::Error&) {
                // What could be copied is what is kept.
            }
        }
        const std::string kept = file_->keep_partial();
        if (!kept.empty()) kept_partial_outputs().push_back(kept);
    }
    file_.reset();
    if (!private_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(private_, ignored);
    }
}

void PendingOutput::commit() {
    if (!private_.empty()) copy_file_to(temporary(), file_->fd(), target_);
    std::string condition;
    if (!file_->put_in_place(condition)) output_failed(target_, "cannot put the finished file in place: " + condition);
    // Set last: if the copy or the move throws, the destructor still sees an uncommitted output.
    committed_ = true;
}

void copy_into(const std::filesystem::path& made, const PendingOutput& output) {
    copy_file_to(made, output.fd(), output.target());
}

void remove_stale_folders(const std::filesystem::path& folder, const std::string& prefix) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        // The text after the prefix must be digits up to its first dot: "4711.AbC123" has its
        // first non-digit at 4, where the dot is, while "47a.x" is passed over.
        if (dot == std::string::npos || dot == 0 || rest.find_first_not_of("0123456789") != dot) continue;
        const long pid = std::strtol(rest.substr(0, dot).c_str(), nullptr, 10);
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        // Signal 0 only probes. ESRCH alone proves that the process is gone; EPERM, for one, means
        // that it runs under another user.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        // lstat does not follow links, so a link bearing such a name is left alone, as is a folder
        // of another owner.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        std::error_code ignored;
        std::filesystem::remove_all(it->path(), ignored);
    }
}

}  // namespace ionoplan::ionmap
