// korva: world maps of the ionospheric characteristics, one page per hour.
#include "korva/korva_help.h"
#include "korva/world_check.h"
#include "korva/world_driver.h"
#include "korva/world_input.h"
#include "reportkit/report_program.h"

int main(int argc, char** argv) {
    using namespace ionoplan;
    // A map run does not come back here: run_world_map_report is [[noreturn]] and ends the process
    // itself, with 44 after a normal run. If run_report_program does return, main yields 0.
    run_report_program(argc, argv,
                       ReportProgram{{"korva",
                                      "korva [-i FILE] [-o FILE] [--coeff-dir DIR | --set NAME] [--csv FILE] | korva --check [-i FILE]",
                                      KORVA_HELP_TEXT},
                                     check_world_input_text, DEFAULT_INPUT_NAME, run_world_map_report});
}
