// peldor: hour-by-month tables of the ionospheric characteristics for one place.
#include <cstdlib>

#include "coefficient_file.h"
#include "command_line.h"
#include "input_check.h"
#include "peldor_help.h"
#include "plain_words.h"
#include "run_failure.h"
#include "value_sink.h"
#include "hour_month.h"

int main(int argc, char** argv) {
    set_program_name("peldor");
    const ProgramText text{"peldor",
                           "peldor [-i FILE] [-o FILE] [--coeff-dir DIR] [--csv FILE] | peldor --check [-i FILE]",
                           PELDOR_HELP_TEXT};
    const ReportOptions options = parse_report_command_line(argc, argv, text);
    if (options.check) std::exit(check_input_file(InputKind::HourMonth, options.input.value_or(HOUR_MONTH_DEFAULT_INPUT)));
    const std::string directory = coefficient_directory_for(options);
    if (!directory.empty()) set_coefficient_directory(directory);
    preset_dialogue_answers(options);
    set_failure_note(coefficient_failure_note);
    if (options.csv) request_value_csv(*options.csv);
    run_hour_month_report();
}
