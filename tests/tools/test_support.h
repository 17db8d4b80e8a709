// Small helpers of the tool tests: a temporary folder per test, running a
// program as a user would (arguments, standard input, captured output and
// exit status), and reading and writing whole files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/files.h"

namespace ionoplan::tools_test {

using test_support::read_file;

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "toolstest.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''"; else out += c;
    }
    return out + "'";
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs program with arguments in folder `cwd` (the current one when empty),
// feeding `input` on standard input.
inline RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input = "", const std::filesystem::path& cwd = {}) {
    TempDir io;
    write_file(io / "stdin", input);
    std::string command;
    if (!cwd.empty()) command += "cd " + shell_quote(cwd.string()) + " && ";
    command += shell_quote(program);
    for (const std::string& argument : arguments) command += " " + shell_quote(argument);
    command += " <" + shell_quote((io / "stdin").string()) + " >" + shell_quote((io / "stdout").string()) + " 2>" +
               shell_quote((io / "stderr").string());
    const int raw = std::system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file(io / "stdout");
    result.err = read_file(io / "stderr");
    return result;
}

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
