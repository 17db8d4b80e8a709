// The hour-month program's driver and report writer under one name, for the
// benchmarks that include them by it.
#pragma once

#include "peldor/table_driver.h"
#include "peldor/table_input.h"
#include "peldor/table_report.h"
