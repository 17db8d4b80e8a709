// The hour-month report: run header, the pages of one request, closing
// record.
//
// Every record begins with its carriage-control character (" " single
// spacing, "0" double spacing, "1" new page, "+" print over the previous
// line). A page: the program title, the characteristic's title, the place
// line, the month names, the twelve index values, then one row per hour:
// the hour (F5.1) and the twelve months in the characteristic's print form.
#pragma once

#include "peldor/table_driver.h"
#include "peldor/table_input.h"
#include "platform/run_date.h"
#include "recordio/devices.h"
#include "reportkit/map_request.h"

namespace ionoplan {

// write_hour_month_header
// Given: date (day, month, two-digit year). Does: writes the two records of
// the run header.
void write_hour_month_header(RecordDevice& report, const RunDate& date);

// write_hour_month_tables
// Given: place, index, request (its characteristic checked), tables.
// Does: writes the page of the request, and the lower- and upper-decile
// pages when tables.with_deciles, each record built in the device's own
// record (RecordDevice::start_record).
void write_hour_month_tables(RecordDevice& report, const TablePlace& place, const MonthlyIndex& index,
                             const MapRequest& request, const HourMonthTables& tables);

// write_hour_month_final_page
// Does: writes the closing record "1".
void write_hour_month_final_page(RecordDevice& report);

}  // namespace ionoplan
