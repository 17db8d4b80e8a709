// Starting an external program (GMT, pdf2svg) with an argument vector, never
// through a shell, in a given folder, with its output sent to files.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ionoplan::ionmap {

struct SpawnResult {
    bool started = false;  // false: the program could not be started (not installed)
    int start_errno = 0;   // why, when not started
    int status = -1;       // exit status when it ended normally, else -1
};

// Runs arguments[0] (looked up in PATH) with `arguments`, in folder `cwd`,
// with the extra environment entries given (NAME, value) added to or
// replacing the inherited ones; standard input from /dev/null, standard
// output to `stdout_file` and standard error to `stderr_file`.
SpawnResult run_program(const std::vector<std::string>& arguments, const std::filesystem::path& cwd,
                        const std::vector<std::pair<std::string, std::string>>& environment,
                        const std::filesystem::path& stdout_file, const std::filesystem::path& stderr_file);

}  // namespace ionoplan::ionmap
