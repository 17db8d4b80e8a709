// Fuzz target: the ionpoint point lines (ionpoint -): each input line is
// split into its fields and computed as the program does, with synthetic
// coefficient files. Every line must give either its values or one ERROR
// line that names the input line, never a crash or a failure that escapes.
#include <cstdlib>
#include <string>
#include <string_view>

#include "ionpoint/point_query.h"
#include "model/coefficient_file.h"
#include "platform/run_failure.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ionoplan;

namespace {
constexpr std::size_t MAX_INPUT_BYTES = 16 * 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_INPUT_BYTES) return 0;
    static const bool ready = [] {
        set_program_name("ionpoint");
        std::string why;
        if (!set_point_coefficient_folder(fuzz::synthetic_coefficient_dir(), why)) std::abort();
        return true;
    }();
    (void)ready;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    long line_number = 0;
    std::string out;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view input = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        ++line_number;
        const LineOutcome outcome = query_input_line(input, line_number, out);
        if (outcome == LineOutcome::Skipped) continue;
        const std::string where = "line " + std::to_string(line_number) + ": ";
        if (outcome == LineOutcome::Computed) {
            fuzz::require(out.rfind("ERROR", 0) != 0, "a good point printed as an error", out);
        } else {
            fuzz::require(out.rfind("ERROR: " + where, 0) == 0, "an error line does not name its input line", out);
        }
        fuzz::require(out.find('\n') == std::string::npos, "a point gave more than one line", out);
    }
    return 0;
}
