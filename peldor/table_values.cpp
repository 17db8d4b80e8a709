/*
 * Turns one request's finished tables into rows for the value sink. A single row object is reused:
 * fields common to the request are set once, and the loops overwrite those that vary with page,
 * hour and month before handing it on. The table values are not computed again, so
 * compute_hour_month_tables must have run for this request.
 */
#include "peldor/table_values.h"

#include <string>
#include <string_view>

#include "model/characteristic_table.h"
#include "model/coefficient_file.h"
#include "reportkit/value_sink.h"

namespace ionoplan {

void emit_table_values(ValueSink& sink, const TablePlace& place, const MonthlyIndex& index, const MapRequest& request,
                       const HourMonthTables& tables) {
    if (!sink.is_open()) return;
    const CharacteristicEntry* requested = find_characteristic(request.characteristic);
    if (requested == nullptr) return;
    const CharacteristicEntry& working = working_characteristic(*requested);
    PrintedValue row{};
    // The number is that of the characteristic asked for, while the label comes from the working
    // entry used for the tables.
    row.characteristic = requested->number;
    row.label = working.label;
    // The length is given because the text has no terminating null.
    row.year_text = std::string_view(index.year_text, sizeof index.year_text);
    row.latitude_deg = place.latitude;
    row.longitude_deg = place.longitude;
    row.index_given = solar_index_name(table_index(index));
    // The coefficient file of each month, read for a map characteristic.
    const bool map = is_map_characteristic(working);
    std::string files[TABLE_MONTHS];
    // For a characteristic without a map the loop ends at once and the paths stay empty.
    for (int m = 0; m < TABLE_MONTHS && map; ++m) files[m] = coefficient_file_path(m + 1);

    const int pages = value_page_count(tables.with_deciles);
    for (int page = 0; page < pages; ++page) {
        // The lower and upper tables hold this request's values only when with_deciles is set.
        const auto& values = page == 0 ? tables.median : (page == 1 ? tables.lower : tables.upper);
        row.statistic = page_statistic(*requested, page);
        for (int h = 0; h < place.hour_count; ++h) {
            for (int m = 0; m < TABLE_MONTHS; ++m) {
                row.month = m + 1;
                row.ut_hours = place.hours[h];
                // The solar index of the month as the table computed it.
                row.r12_used = tables.sunspot_number[m];
                row.flux_used = tables.flux[m];
                row.index_value = index.index_values[m];
                row.value = values[m][h];
                row.coefficient_file = files[m];
                row.coefficient_sha256 = map ? coefficient_file_digest(m + 1) : "";
                sink.emit(row);
            }
        }
    }
}

}  // namespace ionoplan
