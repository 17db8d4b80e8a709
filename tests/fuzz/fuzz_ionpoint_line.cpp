// Fuzz target: the ionpoint point lines (ionpoint -): each input line is
// split into its fields and computed as the program does, with synthetic
// coefficient files. Every line must give either its values or one ERROR
// line that names the input line, never a crash or a failure that escapes.
//
// The program keeps its parser in main.cpp; it is compiled here as it
// stands, its main renamed, so that the very code the program runs is the
// code fuzzed.
#define main ionpoint_main
#ifndef IONOPLAN_VERSION
#define IONOPLAN_VERSION "fuzz"
#endif
#include "../../tools/ionpoint/main.cpp"
#undef main

#include "fuzz_support.h"
#include "synthetic_coefficients.h"

namespace {
constexpr std::size_t MAX_INPUT_BYTES = 16 * 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_INPUT_BYTES) return 0;
    static const bool ready = [] {
        set_program_name("ionpoint");
        fuzz::write_synthetic_coefficient_files();
        set_coefficient_directory(fuzz::work_dir());
        // The program's own hook: a coefficient failure becomes an ERROR line.
        set_failure_hook(throw_point_failure);
        return true;
    }();
    (void)ready;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    long line_number = 0;
    std::string out;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string input(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        ++line_number;
        if (!input.empty() && input.back() == '\r') input.pop_back();
        const std::vector<std::string_view> fields = fields_of(input);
        if (fields.empty() || fields[0][0] == '#') continue;
        const std::string where = "line " + std::to_string(line_number) + ": ";
        const bool good = point_line(fields, where, out);
        if (good) {
            fuzz::require(out.rfind("ERROR", 0) != 0, "a good point printed as an error", out);
        } else {
            fuzz::require(out.rfind("ERROR: " + where, 0) == 0, "an error line does not name its input line", out);
        }
        fuzz::require(out.find('\n') == std::string::npos, "a point gave more than one line", out);
    }
    return 0;
}
