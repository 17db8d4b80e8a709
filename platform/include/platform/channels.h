// Byte channels to the console, the printer and disk files.
//
// The printer: when the environment variable PRINTER_DEVICE names a file or a
// device, the bytes are appended there; otherwise they are handed to the
// system print spooler, `lp -s -o raw`, started directly (no shell) with the
// bytes on its standard input: -o raw so that the carriage-control bytes
// reach the printer unfiltered, -s so that lp prints no job line on the
// console. Errors are returned as text for the caller's
// failure message; nothing here ends the run.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace ionoplan {

class OutputChannel {
public:
    virtual ~OutputChannel() = default;
    // Each returns false on failure and leaves the reason in error().
    virtual bool write(std::string_view bytes) = 0;
    virtual bool flush() = 0;
    // Flushes and releases the channel; for the spooler, waits for it.
    virtual bool close() = 0;
    // For a writer that builds its bytes where they go out: `bytes` free
    // bytes at the end of the channel's own buffer, or nullptr unless more
    // than `bytes` are free (nothing is flushed to make room) or when the
    // channel has no buffer. commit(n) then takes the first n of them, as write would;
    // any other call on the channel meanwhile drops the room.
    virtual char* free_room(std::size_t bytes) {
        (void)bytes;
        return nullptr;
    }
    virtual void commit(std::size_t bytes) { (void)bytes; }
    const std::string& error() const { return error_; }
    // What the channel is, for messages ("the console", "printer /dev/lp0", a file name).
    const std::string& description() const { return description_; }

protected:
    std::string error_;
    std::string description_;
};

// open_console_channel
// Returns: a channel to standard output.
std::unique_ptr<OutputChannel> open_console_channel();

// open_file_channel
// Given: a path; append false to create or replace the file whole, true to
// append to it. Returns: the channel, or nullptr with the reason in error.
// Notes: a file created or replaced whole is a StagedFile
// (platform/staged_file.h): it appears under its name only when close()
// succeeds; until then the previous file stays as it was.
std::unique_ptr<OutputChannel> open_file_channel(const std::string& path, bool append, std::string& error);

// open_printer_channel
// Returns: the printer's channel (PRINTER_DEVICE appended to, else the
// spooler, as described above), or nullptr with the reason in error.
std::unique_ptr<OutputChannel> open_printer_channel(std::string& error);

// read_console_line
// Returns: line, the next line of standard input without its line end (a
// CR before the LF removed); false at the end of input with nothing read.
bool read_console_line(std::string& line);

}  // namespace ionoplan
