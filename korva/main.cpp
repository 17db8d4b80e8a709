// korva: world maps of the ionospheric characteristics, one page per hour.
#include "run_failure.h"
#include "world_driver.h"

int main() {
    set_program_name("korva");
    run_world_map_report();
}
