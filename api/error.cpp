// ionoplan::Error.
#include "ionoplan/error.h"

#include <cstdio>
#include <utility>

namespace ionoplan {

namespace {

// Builds the text that what() returns, while the Error keeps its parts separately; without a file
// the name and its space drop out, giving "operation: condition".
std::string message_of(const std::string& operation, const std::string& file, const std::string& condition) {
    std::string message = operation;
    if (!file.empty()) message += " " + file;
    message += ": " + condition;
    return message;
}

}  // namespace

// The base is initialised before the members, so message_of reads the strings before they are
// moved from.
Error::Error(ErrorKind kind, std::string operation, std::string file, std::string condition, int system_error)
    : std::runtime_error(message_of(operation, file, condition)),
      kind_(kind),
      system_error_(system_error),
      operation_(std::move(operation)),
      file_(std::move(file)),
      condition_(std::move(condition)) {}

// Nine significant digits are enough to tell any two floats apart.
std::string number_text(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace ionoplan
