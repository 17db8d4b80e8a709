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

class Error : public std::runtime_error {
public:
    Error(std::string operation, std::string file, std::string condition);

    // What was being done, for example "reading coefficient file".
    const std::string& operation() const noexcept { return operation_; }
    // The file concerned (as opened), or empty.
    const std::string& file() const noexcept { return file_; }
    // What went wrong, for example "record 4: header entry 3 is -2, below 0".
    const std::string& condition() const noexcept { return condition_; }

private:
    std::string operation_;
    std::string file_;
    std::string condition_;
};

}  // namespace ionoplan
