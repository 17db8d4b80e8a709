#include "platform/channels.h"

#include "platform/staged_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ionoplan {

namespace {

std::string system_error_text(int code) { return std::strerror(code); }

// A file descriptor with a small write buffer.
class DescriptorChannel : public OutputChannel {
public:
    DescriptorChannel(int fd, bool owns, std::string description) : fd_(fd), owns_(owns) {
        description_ = std::move(description);
        // Reserved once, so that writing a report never allocates.
        buffer_.reserve(capacity_);
    }
    ~DescriptorChannel() override { close(); }

    bool write(std::string_view bytes) override {
        if (fd_ < 0) return fail_closed();
        if (buffer_.size() + bytes.size() > capacity_) {
            if (!flush()) return false;
        }
        if (bytes.size() >= capacity_) return write_all(bytes);
        buffer_.append(bytes);
        return true;
    }

    bool flush() override {
        if (fd_ < 0) return buffer_.empty() ? true : fail_closed();
        if (buffer_.empty()) return true;
        bool ok = write_all(buffer_);
        buffer_.clear();
        return ok;
    }

    bool close() override {
        if (fd_ < 0) return error_.empty();
        bool ok = flush();
        if (owns_ && ::close(fd_) != 0 && ok) {
            error_ = system_error_text(errno);
            ok = false;
        }
        fd_ = -1;
        return ok && finish();
    }

protected:
    // Runs after the descriptor is closed (the spooler waits for its child).
    virtual bool finish() { return true; }

    bool write_all(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                error_ = system_error_text(errno);
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(written));
        }
        return true;
    }

    bool fail_closed() {
        if (error_.empty()) error_ = "the channel is closed";
        return false;
    }

    int fd_;
    bool owns_;
    std::string buffer_;
    static constexpr size_t capacity_ = 8192;
};

// The system print spooler, fed through a pipe.
class SpoolerChannel : public DescriptorChannel {
public:
    SpoolerChannel(int fd, pid_t child) : DescriptorChannel(fd, true, "the print spooler (lp)"), child_(child) {}
    ~SpoolerChannel() override { close(); }

protected:
    bool finish() override {
        if (child_ <= 0) return true;
        int status = 0;
        while (waitpid(child_, &status, 0) < 0) {
            if (errno != EINTR) {
                error_ = system_error_text(errno);
                child_ = -1;
                return false;
            }
        }
        child_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            error_ = "the print spooler 'lp' could not be started";
        } else {
            error_ = "the print spooler 'lp' refused the job";
        }
        return false;
    }

private:
    pid_t child_;
};

// A disk file written as a StagedFile: it appears under its name when it is
// closed after every byte was written; a channel destroyed before that
// leaves nothing (the failure path keeps it as NAME.partial first).
class StagedChannel : public DescriptorChannel {
public:
    explicit StagedChannel(std::unique_ptr<StagedFile> file)
        : DescriptorChannel(file->fd(), false, file->name()), file_(std::move(file)) {}
    ~StagedChannel() override {
        fd_ = -1;
        file_.reset();
    }

protected:
    bool finish() override {
        if (!file_) return true;
        std::string error;
        const bool ok = file_->put_in_place(error);
        if (!ok) error_ = "cannot put the finished file in place: " + error;
        file_.reset();
        return ok;
    }

private:
    std::unique_ptr<StagedFile> file_;
};

}  // namespace

std::unique_ptr<OutputChannel> open_console_channel() {
    return std::make_unique<DescriptorChannel>(STDOUT_FILENO, false, "the console");
}

std::unique_ptr<OutputChannel> open_file_channel(const std::string& path, bool append, std::string& error) {
    if (!append) {
        std::unique_ptr<StagedFile> file = StagedFile::open(path, error);
        if (!file) return nullptr;
        return std::make_unique<StagedChannel>(std::move(file));
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_APPEND, 0666);
    if (fd < 0) {
        error = system_error_text(errno);
        return nullptr;
    }
    return std::make_unique<DescriptorChannel>(fd, true, path);
}

std::unique_ptr<OutputChannel> open_printer_channel(std::string& error) {
    const char* device = std::getenv("PRINTER_DEVICE");
    if (device != nullptr && device[0] != '\0') {
        std::unique_ptr<OutputChannel> channel = open_file_channel(device, true, error);
        if (!channel) error = std::string("printer device ") + device + ": " + error;
        return channel;
    }
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        error = "cannot reach the print spooler: " + system_error_text(errno);
        return nullptr;
    }
    // A broken pipe must be reported as a write error, not kill the run.
    signal(SIGPIPE, SIG_IGN);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
    char arg0[] = "lp";
    char arg1[] = "-s";
    char arg2[] = "-o";
    char arg3[] = "raw";
    char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
    pid_t child = -1;
    int rc = posix_spawnp(&child, "lp", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    if (rc != 0) {
        ::close(pipe_fds[1]);
        error = "the print spooler 'lp' could not be started: " + system_error_text(rc);
        return nullptr;
    }
    return std::make_unique<SpoolerChannel>(pipe_fds[1], child);
}

bool read_console_line(std::string& line) {
    line.clear();
    bool any = false;
    int c;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

}  // namespace ionoplan
