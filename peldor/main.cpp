// peldor: hour-by-month tables of the ionospheric characteristics for one place.
#include "peldor/table_driver.h"
#include "peldor/table_input.h"
#include "peldor_help.h"
#include "recordio/report_program.h"

int main(int argc, char** argv) {
    run_report_program(argc, argv,
                       ReportProgram{{"peldor",
                                      "peldor [-i FILE] [-o FILE] [--coeff-dir DIR] [--csv FILE] | peldor --check [-i FILE]",
                                      PELDOR_HELP_TEXT},
                                     InputKind::HourMonth, HOUR_MONTH_DEFAULT_INPUT, run_hour_month_report});
}
