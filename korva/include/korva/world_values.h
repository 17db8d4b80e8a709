// The values of one hour's pages handed to the CSV value sink.
#pragma once

#include <cstdint>

#include "korva/month_spec.h"
#include "korva/world_input.h"
#include "korva/world_maps.h"
#include "reportkit/value_sink.h"

namespace ionoplan {

// emit_hour_values
// Given: the run's CSV and what the hour's pages print (hour, grid, spec,
// flags, maps).
// Does: one CSV row per printed value: the median page, and with deciles the
// lower- and upper-decile pages, in the order of the pages; within a page
// latitude rows, then longitude columns.
// Notes: does nothing when no CSV file is open.
void emit_hour_values(ValueSink& sink, int32_t hour, const WorldGrid& grid, const MonthSpec& spec, const RequestFlags& flags,
                      const WorldMaps& maps);

}  // namespace ionoplan
