#include "reportkit/report_program.h"

#include <cstdlib>
#include <string>

#include "model/coefficient_file.h"
#include "platform/run_failure.h"
#include "reportkit/plain_words.h"
#include "reportkit/value_sink.h"

namespace ionoplan {

void run_report_program(int argc, char** argv, const ReportProgram& program) {
    set_program_name(program.text.name);
    const ReportOptions options = parse_report_command_line(argc, argv, program.text);
    if (options.check) {
        std::exit(check_input_file(program.check_input, options.input.value_or(program.default_input_name)));
    }
    const std::string directory = coefficient_directory_for(options, program.text);
    if (!directory.empty()) set_coefficient_directory(directory);
    preset_dialogue_answers(options);
    set_failure_note(coefficient_failure_note);
    if (options.csv) {
        run_value_sink().request(*options.csv);
        // Each row names the digest of the very bytes its map was read from.
        want_coefficient_digests();
    }
    program.run_report();
    std::abort();  // not reached: the run ends the process with its return code
}

}  // namespace ionoplan
