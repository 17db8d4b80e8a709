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
    if (options.set) {
        // A set found nowhere ends the run before anything is read or written.
        const std::string directory = coefficient_directory_for(options, program.text);
        if (!directory.empty()) set_coefficient_directory(directory);
    } else {
        // The lookup (a dozen file names in each place, the program's own
        // path resolved) waits for the first month file the run needs.
        static ReportOptions lookup_options;
        static const ProgramText* lookup_program = nullptr;
        lookup_options = options;
        lookup_program = &program.text;
        set_coefficient_directory_finder([] {
            const std::string directory = coefficient_directory_for(lookup_options, *lookup_program);
            if (!directory.empty()) set_coefficient_directory(directory);
        });
    }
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
