// Where the bytes come from: the keyboard (standard input) and disk files.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/terminal.h"
#include "tarvonel/error_report.h"
#include "tarvonel/line_reader.h"

namespace ionoplan {

// Standard input through one buffer, shared by the dialogue lines, the file
// "CON" and the one-key answers, so that nothing typed or piped is lost
// between them. A read error ends the run on the failure path.
// Far more than any answer looks at (16 columns of name, one more to see
// whether the name goes on, 3 of record length).
inline constexpr std::size_t MAX_DIALOGUE_CHARS = 80;

class ConsoleInput : public ByteSource, public KeySource {
public:
    // before_wait runs before every read that may block (flushes output, so
    // that prompts and printed lines are out before the program waits).
    explicit ConsoleInput(std::function<void()> before_wait) : before_wait_(std::move(before_wait)) {}

    int next() override;
    // One typed line without its line end (LF, with a CR just before it
    // dropped), cut after MAX_DIALOGUE_CHARS characters. False at the end of
    // input with nothing read; a last line without LF counts as a line.
    bool read_line(std::string& line);
    // A terminal: one key without Enter (platform/terminal.h), bytes already
    // in the buffer are left for the lines. Otherwise: the next byte.
    int read_key() override;
    // On a terminal, one-key mode for the whole question.
    void begin_question() override;
    void end_question() override;

private:
    bool fill();

    std::optional<TerminalKeyMode> question_mode_;
    std::function<void()> before_wait_;
    std::array<char, 4096> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
};

// A disk file, read in large blocks. A read error ends the run on the
// failure path, naming the file.
class FileSource : public ByteSource {
public:
    enum class OpenResult { opened, missing_or_refused };

    FileSource() = default;
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Opens an existing file for reading; a directory is refused. On failure
    // the reason is in error().
    OpenResult open(const std::string& name);
    int next() override;
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string name_;
    std::string error_;
    std::array<char, 65536> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
};

}  // namespace ionoplan
