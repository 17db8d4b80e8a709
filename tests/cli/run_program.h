// Running a program of the suite as a user would, in a working directory of
// its own, with the run date and the printer fixed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace ionoplan::cli_test {

namespace fs = std::filesystem;

using test_support::read_file;

inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh, empty working directory under the test build tree.
inline fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(TEST_WORK_DIR) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline std::string quoted(const std::string& text) {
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
    int status = -1;
    std::string console;  // standard output
    std::string errors;   // standard error
    std::string printer;  // what reached the printer device
};

// Runs `program args...` in dir with stdin_bytes on standard input;
// env holds extra VAR=value settings.
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
                       const std::string& stdin_bytes = "", const std::vector<std::string>& env = {}) {
    write_file(dir / ".stdin", stdin_bytes);
    fs::remove(dir / ".printer");
    std::string command = "cd " + quoted(dir.string()) +
                          " && env -u IONOPLAN_COEFF_DIR SOURCE_DATE_EPOCH=762868800 PRINTER_DEVICE=.printer";
    for (const std::string& setting : env) command += " " + quoted(setting);
    command += " " + quoted(program);
    for (const std::string& arg : args) command += " " + quoted(arg);
    command += " <.stdin >.console 2>.errors";
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.console = read_file(dir / ".console");
    run.errors = read_file(dir / ".errors");
    run.printer = read_file(dir / ".printer");
    return run;
}

// Links the monthly coefficient files built for the tests into dir.
inline void link_coefficient_files(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(IONO_COEFF_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("DISKB", 0) == 0) fs::create_symlink(entry.path(), dir / name);
    }
}

}  // namespace ionoplan::cli_test
