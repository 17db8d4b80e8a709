#include "peldor/table_values.h"

#include <string_view>

#include "recordio/value_sink.h"
#include "records.h"
#include "solar.h"

void emit_table_values(const TablePlace& place, const MonthlyIndex& index, const MapRequest& request,
                       const HourMonthTables& tables) {
    if (!value_csv_open()) return;
    const CharacteristicEntry* entry = find_characteristic(request.characteristic);
    if (entry == nullptr) return;
    PrintedValue row{};
    row.characteristic = tables.with_deciles ? 2 : request.characteristic;
    row.label = entry->label;
    row.year_text = std::string_view(index.year_text, sizeof index.year_text);
    row.latitude_deg = place.latitude;
    row.longitude_deg = place.longitude;
    row.index_given = table_index(index) == TableIndex::Flux ? "FLUX" : "R12";
    row.uses_coefficients = is_map_characteristic(*entry);

    const int pages = value_page_count(tables.with_deciles);
    for (int page = 0; page < pages; ++page) {
        const auto& values = page == 0 ? tables.median : (page == 1 ? tables.lower : tables.upper);
        row.statistic = page_statistic(row.characteristic, page);
        for (int h = 0; h < place.hour_count; ++h) {
            for (int m = 0; m < TABLE_MONTHS; ++m) {
                // The solar index of the month as the table computed it.
                const float v = index.index_values[m];
                float r12 = v;
                float flux = v;
                if (table_index(index) == TableIndex::Flux) {
                    r12 = r12_from_flux(v);
                } else {
                    flux = flux_from_r12(v);
                }
                row.month = m + 1;
                row.ut_hours = place.hours[h];
                row.r12_used = entry->sunspot_limited ? min_real(r12, FOF2_SUNSPOT_LIMIT) : r12;
                row.flux_used = flux;
                row.index_value = v;
                row.value = values[m][h];
                emit_printed_value(row);
            }
        }
    }
}
