// The values of one request's tables handed to the CSV value sink.
#pragma once

#include "hour_month.h"

// One row per printed value: the median table, and with deciles the lower-
// and upper-decile tables, in the order of the pages; within a table hour
// rows, then months. Does nothing when no CSV file is open.
void emit_table_values(const TablePlace& place, const MonthlyIndex& index, const MapRequest& request,
                       const HourMonthTables& tables);
