/*
 * Delivers bytes one at a time from standard input or a disk file, refilling a block buffer when
 * begin_ catches up with end_. Dialogue lines and, when input is not a terminal, single keys are
 * drawn from the same console buffer through next(). Both sources retry interrupted reads and
 * remember the end of input, returning -1 from then on.
 */
#include "tarvonel/byte_sources.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run_failure.h"
#include "platform/terminal.h"

bool ConsoleInput::fill() {
    // Once a read has returned 0, standard input is not read again, so a terminal user is not
    // asked to signal the end twice.
    if (at_end_) return false;
    if (before_wait_) before_wait_();
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
        if (got > 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            at_end_ = true;
            return false;
        }
        if (errno == EINTR) continue;
        end_run_on_failure("reading the console", "(standard input)", std::strerror(errno));
    }
}

int ConsoleInput::next() {
    if (begin_ == end_ && !fill()) return -1;
    // The cast keeps byte 0xFF as 255; as a negative char it could be taken for the -1 that means
    // end of input.
    return static_cast<unsigned char>(buffer_[begin_++]);
}

bool ConsoleInput::read_line(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        int c = next();
        if (c < 0) break;
        any = true;
        if (c == '\n') break;
        // The answers use their first columns only; an endless line (a file
        // without line ends piped in) must not fill the memory.
        if (line.size() <= MAX_DIALOGUE_CHARS) line.push_back(static_cast<char>(c));
    }
    // The loop stores up to 81 characters, one past the limit. With 80 typed characters and a CR,
    // the CR is stored and dropped here and all 80 stay; an 81st character of text is cut by the
    // resize.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > MAX_DIALOGUE_CHARS) line.resize(MAX_DIALOGUE_CHARS);
    return any;
}

int ConsoleInput::read_key() {
    if (!stdin_is_terminal()) return next();
    // This path bypasses fill(), so it must run the hook itself before blocking.
    if (before_wait_) before_wait_();
    return read_terminal_key();
}

void ConsoleInput::begin_question() {
    if (stdin_is_terminal()) question_mode_.emplace();
}

void ConsoleInput::end_question() { question_mode_.reset(); }

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

FileSource::OpenResult FileSource::open(const std::string& name) {
    name_ = name;
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return OpenResult::missing_or_refused;
    }
    struct stat info {};
    // Opening a directory read-only succeeds, and the failure would come only at the first read,
    // which ends the run; checking here lets the caller handle it.
    if (fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
        error_ = "it is a directory";
        ::close(fd_);
        fd_ = -1;
        return OpenResult::missing_or_refused;
    }
    return OpenResult::opened;
}

int FileSource::next() {
    if (begin_ == end_) {
        if (at_end_ || fd_ < 0) return -1;
        for (;;) {
            ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
            if (got > 0) {
                begin_ = 0;
                end_ = static_cast<std::size_t>(got);
                break;
            }
            if (got == 0) {
                at_end_ = true;
                return -1;
            }
            if (errno == EINTR) continue;
            end_run_on_failure("reading the input file", name_, std::strerror(errno));
        }
    }
    return static_cast<unsigned char>(buffer_[begin_++]);
}
