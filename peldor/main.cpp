// peldor: hour-by-month tables of the ionospheric characteristics for one place.
#include "peldor/peldor_help.h"
#include "peldor/table_check.h"
#include "peldor/table_driver.h"
#include "peldor/table_input.h"
#include "reportkit/report_program.h"

// Hands the command line to run_report_program with peldor's name, usage line, help text, input
// checker, default input file name and report routine; main itself reads no option and makes no
// decision.
int main(int argc, char** argv) {
    using namespace ionoplan;
    run_report_program(argc, argv,
                       ReportProgram{{"peldor",
                                      "peldor [-i FILE] [-o FILE] [--coeff-dir DIR | --set NAME] [--csv FILE] | peldor --check [-i FILE]",
                                      PELDOR_HELP_TEXT},
                                     check_table_input_text, HOUR_MONTH_DEFAULT_INPUT, run_hour_month_report});
}
