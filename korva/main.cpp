// korva: world maps of the ionospheric characteristics, one page per hour.
#include <cstdlib>

#include "coefficient_file.h"
#include "command_line.h"
#include "input_check.h"
#include "korva_help.h"
#include "plain_words.h"
#include "run_failure.h"
#include "value_sink.h"
#include "world_driver.h"

int main(int argc, char** argv) {
    set_program_name("korva");
    const ProgramText text{"korva",
                           "korva [-i FILE] [-o FILE] [--coeff-dir DIR] [--csv FILE] | korva --check [-i FILE]",
                           KORVA_HELP_TEXT};
    const ReportOptions options = parse_report_command_line(argc, argv, text);
    if (options.check) std::exit(check_input_file(InputKind::WorldMap, options.input.value_or(DEFAULT_INPUT_NAME)));
    const std::string directory = coefficient_directory_for(options);
    if (!directory.empty()) set_coefficient_directory(directory);
    preset_dialogue_answers(options);
    set_failure_note(coefficient_failure_note);
    if (options.csv) request_value_csv(*options.csv);
    run_world_map_report();
}
