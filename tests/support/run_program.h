// Running a program of the suite as a user would, for the tests of the
// programs: its arguments, a working folder, bytes on standard input and
// settings of the environment in; its exit status, standard output,
// standard error and what reached the printer device out. Every run has
// the run date fixed (SOURCE_DATE_EPOCH, 5 March 1994), the printer device a
// file of its own, and no IONOPLAN_COEFF_DIR from the test's environment
// unless the run sets it; the captured streams are kept outside the working
// folder, so that a test sees there only what the program did.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tests/support/files.h"

namespace ionoplan::test_support {

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out.good()) ADD_FAILURE() << "cannot write " << path;
}

// text as one word of a POSIX shell command line.
inline std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

struct ProgramRun {
    int status = -1;              // exit status; -1 when the program did not exit normally
    std::string out;              // standard output (the console of the report programs)
    std::string err;              // standard error
    std::string printer;          // what reached the printer device
    bool printer_opened = false;  // whether the program opened the printer device at all
};

// run_program
//   given:    program and args; dir, the working folder (empty: the test's
//             own); input, the bytes on standard input; env, more VAR=value
//             settings (IONOPLAN_COEFF_DIR=... among them)
//   returns:  how the run ended and what it wrote
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::filesystem::path& dir = {}, const std::string& input = "",
                              const std::vector<std::string>& env = {}) {
    const TempDir io;
    write_file(io / "stdin", input);
    std::string command;
    if (!dir.empty()) command += "cd " + shell_quote(dir.string()) + " && ";
    command += "env -u IONOPLAN_COEFF_DIR SOURCE_DATE_EPOCH=762868800 PRINTER_DEVICE=" +
               shell_quote((io / "printer").string());
    for (const std::string& setting : env) command += " " + shell_quote(setting);
    command += " " + shell_quote(program);
    for (const std::string& arg : args) command += " " + shell_quote(arg);
    command += " <" + shell_quote((io / "stdin").string()) + " >" + shell_quote((io / "stdout").string()) + " 2>" +
               shell_quote((io / "stderr").string());
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = read_file(io / "stdout");
    run.err = read_file(io / "stderr");
    run.printer_opened = std::filesystem::exists(io / "printer");
    run.printer = read_file(io / "printer");
    return run;
}

// Text where the working folder is due is a mistake (standard input comes
// after the folder): such a call does not compile.
template <class Text>
    requires std::is_convertible_v<Text, std::string_view>
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, Text&& text,
                       const std::string& input = "", const std::vector<std::string>& env = {}) = delete;

}  // namespace ionoplan::test_support
