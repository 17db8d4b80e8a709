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

// A file descriptor with one fixed write buffer, allocated with the channel
// (when the program opens it) and never again: bytes are copied in, and the
// buffer goes to the system each time it is full, on flush and on close, so
// that a large report costs a handful of system calls.
class DescriptorChannel : public OutputChannel {
public:
    DescriptorChannel(int fd, bool owns, std::string description)
        : fd_(fd), owns_(owns), buffer_(new char[CAPACITY]) {
        description_ = std::move(description);
    }
    ~DescriptorChannel() override { close(); }

    bool write(std::string_view bytes) override {
        if (fd_ < 0) return fail_closed();
        while (used_ + bytes.size() >= CAPACITY) {
            // Fill the buffer to the brim and hand it over whole; a piece at
            // least a buffer long goes straight from the caller's bytes.
            if (used_ == 0) return write_all(bytes);
            const size_t room = CAPACITY - used_;
            std::memcpy(buffer_.get() + used_, bytes.data(), room);
            used_ = CAPACITY;
            bytes.remove_prefix(room);
            if (!flush()) return false;
        }
        if (bytes.empty()) return true;
        std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return true;
    }

    char* free_room(size_t bytes) override {
        // Strictly less than the rest of the buffer, as write keeps it: a
        // full buffer goes out at once.
        if (fd_ < 0 || bytes >= CAPACITY - used_) return nullptr;
        return buffer_.get() + used_;
    }

    void commit(size_t bytes) override { used_ += bytes; }

    bool flush() override {
        if (fd_ < 0) return used_ == 0 ? true : fail_closed();
        if (used_ == 0) return true;
        const bool ok = write_all(std::string_view(buffer_.get(), used_));
        used_ = 0;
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
        if (ionoplan::write_all(fd_, bytes)) return true;
        error_ = system_error_text(errno);
        return false;
    }

    bool fail_closed() {
        if (error_.empty()) error_ = "the channel is closed";
        return false;
    }

    // korva's largest report (267 kB) goes out in five writes.
    static constexpr size_t CAPACITY = 65536;

    int fd_;
    bool owns_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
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

namespace {

// Standard input as the dialogue reads it: straight from the descriptor
// into one fixed buffer, as the C library's stream would, without the
// stream's set-up (its buffer allocated, the descriptor's kind asked).
// Zero-initialised with the program's other static data (no initialiser
// runs before main).
struct ConsoleInput {
    char bytes[4096];
    size_t fill;
    size_t at;
    bool ended;

    // The next byte, or -1 at the end of input (or on a read error, which
    // ends the input as it does for getchar).
    int next() {
        if (at == fill) {
            if (ended) return -1;
            ssize_t got = 0;
            do {
                got = ::read(STDIN_FILENO, bytes, sizeof bytes);
            } while (got < 0 && errno == EINTR);
            if (got <= 0) {
                ended = true;
                return -1;
            }
            fill = static_cast<size_t>(got);
            at = 0;
        }
        return static_cast<unsigned char>(bytes[at++]);
    }
};

ConsoleInput console_input;

}  // namespace

bool read_console_line(std::string& line) {
    line.clear();
    bool any = false;
    int c;
    while ((c = console_input.next()) >= 0) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

}  // namespace ionoplan
