/*
 * Gives the fuzz targets their process-wide state and the checks that abort. The program name
 * stored by install_hooks is what require_failure_names later expects at the front of a failure
 * message, so the hooks go in before the first input. Input files are written into one temporary
 * folder, made on first use and removed at normal exit. Harness trouble and a failed check both
 * end in abort, which skips exit handlers, so the folder and the input file in it then stay on
 * disk.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "model/coefficient_file.h"
#include "platform/run_failure.h"
#include "reportkit/dialogue.h"

using namespace ionoplan;

namespace ionoplan::fuzz {

namespace {

std::string& program_storage() {
    static std::string name;
    return name;
}

void throw_run_end(int code) { throw RunEnded(code, {}); }

// Runs as an exit handler, where an escaping exception would terminate the process, hence the
// error_code overload.
void remove_work_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(work_dir(), ignored);
}

}  // namespace

void install_hooks(std::string_view program) {
    program_storage() = std::string(program);
    set_program_name(program);
    // Kept for the life of the process: every input of the run is caught.
    static const test_support::FailureCapture capture;
    set_run_end_hook(throw_run_end);
}

const std::string& work_dir() {
    // Never destroyed: the exit handler that removes the folder runs after
    // the destructors of function-local statics made later.
    static const std::string* const dir = new std::string([] {
        // mkdtemp replaces the six X's in place, so the string must be writable and afterwards
        // holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "ionoplan-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("fuzz harness: mkdtemp");
            std::abort();
        }
        std::atexit(remove_work_dir);
        return pattern;
    }());
    return *dir;
}

const std::string& synthetic_coefficient_dir() {
    static const std::string dir = [] {
        const std::string folder = FUZZ_COEFF_DIR;
        for (int month = 1; month <= 12; ++month) {
            const std::string path = folder + "/" + std::string(coefficient_file_name(month));
            if (!std::filesystem::is_regular_file(path)) {
                std::fprintf(stderr, "fuzz harness: %s is missing (the test fixture coeff_set.fuzz makes it)\n",
                             path.c_str());
                std::abort();
            }
        }
        return folder;
    }();
    return dir;
}

std::string write_work_file(std::string_view name, const std::uint8_t* data, std::size_t size) {
    std::string path = work_dir() + "/" + std::string(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // The size test lets an empty input through without touching data, which may then be null.
    // fclose is checked too, because buffered bytes may fail to reach the disk only there.
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(("fuzz harness: writing " + path).c_str());
        std::abort();
    }
    return path;
}

std::string write_work_file(std::string_view name, std::string_view bytes) {
    return write_work_file(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void require(bool condition, std::string_view what, std::string_view detail) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void require_failure_names(const RunEnded& ended, std::string_view file) {
    // Run ends raised by throw_run_end carry an empty message, so for these codes only the number
    // is checked.
    if (ended.code != IO_FAILURE_STATUS) {
        require(ended.code == 66, "a run may end early only as a rejection (66)", std::to_string(ended.code));
        return;
    }
    const std::string& program = program_storage();
    const std::string message = ended.what();
    // The 2 counts the colon and space: for "korva" the first 7 characters must be "korva: ".
    require(message.compare(0, program.size() + 2, program + ": ") == 0,
            "the failure message does not start with the program name", message);
    require(message.find(file) != std::string::npos, "the failure message does not name the file",
            "want '" + std::string(file) + "' in: " + message);
    require(message.find('\n') == std::string::npos && message.find('\r') == std::string::npos,
            "the failure message is not one line", message);
}

}  // namespace ionoplan::fuzz
