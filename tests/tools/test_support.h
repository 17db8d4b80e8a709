// Small helpers of the tool tests: a temporary folder per test, running a
// program as a user would (tests/support/run_program.h), reading and writing
// whole files, and the lines of a text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace ionoplan::tools_test {

using test_support::ProgramRun;
using test_support::read_file;
using test_support::run_program;
using test_support::TempDir;
using test_support::write_file;

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The project's own copy of the public data sets (data/ in the source tree).
inline std::filesystem::path public_data_dir() { return IONO_DATA_DIR; }

}  // namespace ionoplan::tools_test
