/*
 * Flattens one hour's maps into rows for the value sink, one row per page and grid point. A single
 * row object is filled with what the whole hour shares, then only its statistic, position and
 * value change inside the loops. The requested characteristic gives the number and statistic,
 * while the working one gives the label and decides whether a coefficient file is named. An
 * unknown characteristic number emits nothing.
 */
#include "korva/world_values.h"

#include <string>
#include <string_view>

#include "model/characteristic_table.h"
#include "model/coefficient_file.h"
#include "reportkit/value_sink.h"

namespace ionoplan {

void emit_hour_values(ValueSink& sink, int32_t hour, const WorldGrid& grid, const MonthSpec& spec, const RequestFlags& flags,
                      const WorldMaps& maps) {
    if (!sink.is_open()) return;
    const CharacteristicEntry* requested = find_characteristic(flags.requested);
    if (requested == nullptr) return;
    const CharacteristicEntry& working = working_characteristic(*requested);
    PrintedValue row{};
    row.characteristic = requested->number;
    row.label = working.label;
    row.month = spec.month;
    // The length is the array's size, so the text needs no terminator and any padding stays in it.
    row.year_text = std::string_view(spec.year_text, sizeof spec.year_text);
    row.ut_hours = static_cast<float>(hour);
    row.r12_used = flags.sunspot_number;
    row.flux_used = flags.flux;
    row.index_given = solar_index_name(given_index(spec));
    row.index_value = spec.index_value;
    // The month's coefficient file, read for a map characteristic.
    std::string file;
    if (is_map_characteristic(working)) {
        file = coefficient_file_path(spec.month);
        row.coefficient_sha256 = coefficient_file_digest(spec.month);
    }
    row.coefficient_file = file;

    // Pages in print order, then latitude rows, then longitude columns.
    const int pages = value_page_count(flags.with_deciles);
    for (int page = 0; page < pages; ++page) {
        const auto& values = page == 0 ? maps.median : (page == 1 ? maps.lower : maps.upper);
        row.statistic = page_statistic(*requested, page);
        for (int j = 0; j < grid.latitude_count; ++j) {
            for (int i = 0; i < grid.longitude_count; ++i) {
                row.latitude_deg = grid.latitudes[j];
                row.longitude_deg = grid.longitudes[i];
                // The maps are indexed longitude first, although latitude is the outer loop.
                row.value = values[i][j];
                sink.emit(row);
            }
        }
    }
}

}  // namespace ionoplan
