// Helpers of the command-line tests: running a program of the suite as a
// user would (tests/support/run_program.h: the run date and the printer
// fixed), each test in a working folder of its own under the test build
// tree, with the build tree's coefficient files where it needs them.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace ionoplan::cli_test {

namespace fs = std::filesystem;

using test_support::ProgramRun;
using test_support::read_file;
using test_support::run_program;
using test_support::write_file;

// A fresh, empty working directory under the test build tree.
inline fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(TEST_WORK_DIR) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Links the monthly coefficient files built for the tests into dir.
inline void link_coefficient_files(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(IONO_COEFF_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("DISKB", 0) == 0) fs::create_symlink(entry.path(), dir / name);
    }
}

}  // namespace ionoplan::cli_test
