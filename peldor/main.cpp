// peldor: hour-by-month tables of the ionospheric characteristics for one place.
#include "hour_month.h"
#include "run_failure.h"

int main() {
    set_program_name("peldor");
    run_hour_month_report();
}
