// The one error type of the coefficient-file tools.
//
// Everything in kvdlib that meets bad input throws KvdError; the programs
// turn it into their failure message, which names the program, the operation
// ("reading ITS coefficient file"), the file and the condition (with the line
// and columns of a text file, or the byte offset of a binary one).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace ionoplan::kvd {

struct KvdError : std::runtime_error {
    KvdError(std::string operation_text, std::string file_name, std::string condition_text)
        : std::runtime_error(operation_text + " " + file_name + ": " + condition_text),
          operation(std::move(operation_text)),
          file(std::move(file_name)),
          condition(std::move(condition_text)) {}
    std::string operation;
    std::string file;
    std::string condition;
};

}  // namespace ionoplan::kvd
