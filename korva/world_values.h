// The values of one hour's pages handed to the CSV value sink.
#pragma once

#include <cstdint>

#include "month_spec.h"
#include "world_driver.h"
#include "world_input.h"

// One row per printed value: the median page, and with deciles the lower-
// and upper-decile pages, in the order of the pages. Does nothing when no
// CSV file is open.
void emit_hour_values(int32_t hour, const WorldGrid& grid, const MonthSpec& spec, const RequestFlags& flags,
                      const WorldMaps& maps);
