// ionoplan::Error, the one exception type of the library.
//
// Every failure of the library (a coefficient file that is missing or
// malformed, a map header that does not fit its record, a characteristic the
// table does not give, a month, latitude or solar index out of range, a
// caller's buffer of the wrong size) is thrown as an Error that carries the
// operation, the file (empty when no file is involved) and the condition in
// plain words. what() gives "operation file: condition".
#pragma once

#include <stdexcept>
#include <string>

namespace ionoplan {

// What kind of failure an Error is, for callers that handle them apart (a
// binding that maps them to its language's own exceptions, a tool that goes
// on after a bad argument but not after a bad file).
enum class ErrorKind {
    Argument,        // a value passed in is out of range or not given (month, latitude, index, buffer)
    FileMissing,     // a coefficient file does not exist
    FileUnreadable,  // it exists but cannot be opened or read (a folder, no permission, a read error)
    FileMalformed,   // it was read but is not a usable coefficient file (framing, record, header)
    Output,          // a file being written cannot be (tools built on the library)
};

class Error : public std::runtime_error {
public:
    // system_error: the errno of the failed system call, 0 when there is none.
    Error(ErrorKind kind, std::string operation, std::string file, std::string condition, int system_error = 0);

    ErrorKind kind() const noexcept { return kind_; }
    // The errno behind a FileMissing or FileUnreadable error, else 0.
    int system_error() const noexcept { return system_error_; }

    // What was being done, for example "reading coefficient file".
    const std::string& operation() const noexcept { return operation_; }
    // The file concerned (as opened), or empty.
    const std::string& file() const noexcept { return file_; }
    // What went wrong, for example "record 4: header entry 3 is -2, below 0".
    const std::string& condition() const noexcept { return condition_; }

private:
    ErrorKind kind_;
    int system_error_;
    std::string operation_;
    std::string file_;
    std::string condition_;
};

// number_text
// Given: a number. Returns: it as the library's messages write numbers, in
// nine significant digits (%.9g), so that a float reads back to the same
// float; tools built on the library write theirs the same way.
std::string number_text(double value);

}  // namespace ionoplan
