// The values of one request's tables handed to the CSV value sink.
#pragma once

#include "peldor/table_driver.h"
#include "peldor/table_input.h"
#include "reportkit/map_request.h"
#include "reportkit/value_sink.h"

namespace ionoplan {

// emit_table_values
// Given: the run's CSV and what the request's pages print (place, index,
// request, tables).
// Does: one CSV row per printed value: the median table, and with deciles
// the lower- and upper-decile tables, in the order of the pages; within a
// table hour rows, then months.
// Notes: does nothing when no CSV file is open.
void emit_table_values(ValueSink& sink, const TablePlace& place, const MonthlyIndex& index, const MapRequest& request,
                       const HourMonthTables& tables);

}  // namespace ionoplan
