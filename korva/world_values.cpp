#include "korva/world_values.h"

#include <string_view>

#include "recordio/value_sink.h"
#include "records.h"

void emit_hour_values(int32_t hour, const WorldGrid& grid, const MonthSpec& spec, const RequestFlags& flags,
                      const WorldMaps& maps) {
    if (!value_csv_open()) return;
    const CharacteristicEntry* entry = find_characteristic(flags.label_number);
    if (entry == nullptr) return;
    PrintedValue row{};
    row.characteristic = flags.with_deciles ? 2 : flags.characteristic;
    row.label = entry->label;
    row.month = spec.month;
    row.year_text = std::string_view(spec.year_text, sizeof spec.year_text);
    row.ut_hours = static_cast<float>(hour);
    row.r12_used = run_state.sunspot_number;
    row.flux_used = solar_state.flux;
    row.index_given = given_index(spec) == GivenIndex::Flux ? "FLUX" : "R12";
    row.index_value = spec.index_value;
    row.uses_coefficients = is_map_characteristic(*entry);

    // Pages in print order, then latitude rows, then longitude columns.
    const int pages = value_page_count(flags.with_deciles);
    for (int page = 0; page < pages; ++page) {
        const auto& values = page == 0 ? maps.median : (page == 1 ? maps.lower : maps.upper);
        row.statistic = page_statistic(row.characteristic, page);
        for (int j = 0; j < grid.latitude_count; ++j) {
            for (int i = 0; i < grid.longitude_count; ++i) {
                row.latitude_deg = grid.latitudes[j];
                row.longitude_deg = grid.longitudes[i];
                row.value = values[i][j];
                emit_printed_value(row);
            }
        }
    }
}
