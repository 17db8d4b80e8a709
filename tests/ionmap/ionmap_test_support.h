// Helpers of the ionmap tests: the suite's temporary folder, running ionmap with an
// argument vector (through the same child-process routine it uses for GMT),
// and reading whole files.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ionmap/child_process.h"
#include "tests/support/files.h"

namespace ionoplan::ionmap_test {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::TempDir;

struct Run {
    int status = -1;
    std::string err;
};

// ionmap with these arguments, in `cwd`, with extra environment entries.
inline Run run_ionmap(const std::vector<std::string>& arguments, const fs::path& cwd,
                      const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    std::vector<std::string> full = {IONMAP_PATH};
    full.insert(full.end(), arguments.begin(), arguments.end());
    const fs::path out = cwd / ".stdout";
    const fs::path err = cwd / ".stderr";
    const ionmap::SpawnResult result = ionmap::run_program(full, cwd, environment, out, err);
    Run run;
    run.status = result.started ? result.status : -1;
    run.err = read_file(err);
    std::error_code ignored;
    fs::remove(out, ignored);
    fs::remove(err, ignored);
    return run;
}

// The files of a folder, by name, sorted.
inline std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != ".stdout" && name != ".stderr") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline const fs::path COEFF_DIR = IONO_COEFF_DIR;

}  // namespace ionoplan::ionmap_test
