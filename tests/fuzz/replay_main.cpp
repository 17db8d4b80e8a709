// Replays inputs through a fuzz target without libFuzzer: every regular file
// of each folder named on the command line (in name order), or a file named
// directly. "--optional DIR" names a folder that may be missing (the crash
// folder). With no input at all the replay fails, so that a corpus that went
// missing is noticed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

using namespace ionoplan;

namespace {

bool replay_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    bool optional = false;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument == "--optional") {
            optional = true;
            continue;
        }
        const std::filesystem::path path(argument);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                if (!replay_file(file)) return 1;
                ++replayed;
            }
        } else if (std::filesystem::is_regular_file(path, error)) {
            if (!replay_file(path)) return 1;
            ++replayed;
        } else if (!optional) {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argument.c_str());
            return 1;
        }
        optional = false;
    }
    if (replayed == 0) {
        std::fprintf(stderr, "replay: no input replayed\n");
        return 1;
    }
    std::fprintf(stderr, "replay: %zu inputs, no fault\n", replayed);
    return 0;
}
