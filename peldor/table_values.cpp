#include "peldor/table_values.h"

#include <string_view>

#include "model/characteristic_table.h"
#include "model/solar.h"
#include "reportkit/value_sink.h"

namespace ionoplan {

void emit_table_values(const TablePlace& place, const MonthlyIndex& index, const MapRequest& request,
                       const HourMonthTables& tables) {
    if (!value_csv_open()) return;
    const CharacteristicEntry* requested = find_characteristic(request.characteristic);
    if (requested == nullptr) return;
    const CharacteristicEntry& working = working_characteristic(*requested);
    PrintedValue row{};
    row.characteristic = requested->number;
    row.label = working.label;
    row.year_text = std::string_view(index.year_text, sizeof index.year_text);
    row.latitude_deg = place.latitude;
    row.longitude_deg = place.longitude;
    row.index_given = solar_index_name(table_index(index));
    row.uses_coefficients = is_map_characteristic(working);

    const int pages = value_page_count(tables.with_deciles);
    for (int page = 0; page < pages; ++page) {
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
                emit_printed_value(row);
            }
        }
    }
}

}  // namespace ionoplan
