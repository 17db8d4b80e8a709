/*
 * Produces hour-by-month tables for a run of request blocks: a block is read and checked, values
 * for twelve months and the place's hours are computed, and the same tables then go to the report
 * pages and to the value sink. Place, index, request and tables outlive a block, so a continuation
 * rereads only what changes. Month, time, sunspot number and flux are set in the shared run_state
 * and solar_state, which makes the order of assignments and calls matter.
 */
#include "peldor/table_driver.h"

#include "model/deciles.h"
#include "model/maps.h"
#include "model/records.h"
#include "model/characteristic_table.h"
#include "model/solar.h"
#include "model/solar_layers.h"
#include "peldor/table_report.h"
#include "peldor/table_values.h"
#include "reportkit/dialogue.h"
#include "reportkit/plain_words.h"
#include "reportkit/request_blocks.h"

namespace ionoplan {

// Must accept the request before the computing and printing functions run, as they dereference the
// same lookup without a null test. A rejection leaves with_deciles at its former value.
ReadOutcome check_characteristic(const InputDataFile& input, const MapRequest& request, HourMonthTables& tables) {
    const CharacteristicEntry* entry = find_characteristic(request.characteristic);
    if (entry == nullptr) return rejected_request({}, unavailable_characteristic_note(input, request.characteristic));
    tables.with_deciles = entry->with_deciles;
    return {};
}

ReadOutcome read_request_block(InputDataFile& input, TableContinuation next, TablePlace& place, MonthlyIndex& index,
                               MapRequest& request, HourMonthTables& tables) {
    if (next == TableContinuation::NewPlace) {
        const ReadOutcome outcome = read_table_place(input, place);
        if (!outcome.accepted) return outcome;
    }
    // A new place is followed by its own index records, so NewPlace passes both tests;
    // NewSolarIndex keeps the place, and any other continuation keeps both.
    if (next == TableContinuation::NewPlace || next == TableContinuation::NewSolarIndex) {
        const ReadOutcome outcome = read_monthly_index(input, index);
        if (!outcome.accepted) return outcome;
    }
    read_map_request(input, request);
    return check_characteristic(input, request, tables);
}

void compute_hour_month_tables(TablePlace& place, const MonthlyIndex& index, const MapRequest& request,
                               HourMonthTables& tables) {
    const CharacteristicEntry& entry = working_characteristic(*find_characteristic(request.characteristic));
    const bool map = is_map_characteristic(entry);
    for (int m = 0; m < TABLE_MONTHS; ++m) {
        run_state.month = m + 1;
        const float v = index.index_values[m];
        const SolarIndexValues solar =
            table_index(index) == SolarIndexKind::Flux ? solar_index_from_flux(v) : solar_index_from_r12(v);
        solar_state.flux = solar.flux;
        // The tables record this number rather than solar.r12, so the sunspot number emitted with
        // a value is the one it was computed with.
        run_state.sunspot_number = effective_sunspot_number(entry, solar.r12);
        tables.sunspot_number[m] = run_state.sunspot_number;
        tables.flux[m] = solar.flux;

        if (map) {
            // The place is fixed: its steps are done once per month.
            prepare_month_map(entry.number, run_state.month, run_state.sunspot_number);
            compute_geographic_functions(place.lat_rad, place.long_rad, entry.max_order);
            compute_harmonic_sums();
        }
        // read_table_place keeps hour_count within the rows of the tables; a count of zero or less
        // gives no values, though the month's sunspot number and flux are still filled in.
        for (int h = 0; h < place.hour_count; ++h) {
            run_state.ut = place.hours[h];
            float x = 0.0f;
            if (map) {
                x = evaluate_time_series(run_state.ut);
            } else {
                // foE limits the place's own latitude: the limit stays for
                // the rest of the place.
                compute_solar_layer(entry.number, place.lat_rad, place.long_rad, x);
            }
            if (tables.with_deciles) {
                float upper_ratio = 0.0f;
                float lower_ratio = 0.0f;
                look_up_fof2_decile_ratios(place.lat_rad, place.long_rad, upper_ratio, lower_ratio);
                // Taken from x before value_after_series replaces it: the ratios belong to the
                // value as the series gives it.
                fof2_decile_values(x, upper_ratio, lower_ratio, tables.lower[m][h], tables.upper[m][h]);
            }
            x = value_after_series(entry, x);
            tables.median[m][h] = x;
        }
    }
}

void run_hour_month_report() {
    // One instance of each for the whole run.
    static RunFiles files;
    static TablePlace place;
    static MonthlyIndex index;
    static MapRequest request;
    static HourMonthTables tables;

    ask_file_names(HOUR_MONTH_DEFAULT_INPUT, files);
    RecordDevice& report = *files.report;
    write_hour_month_header(report, files.date);

    run_request_blocks<TableContinuation>(
        files, request,
        [&](TableContinuation next) { return read_request_block(files.input, next, place, index, request, tables); },
        [&] {
            // Printing and emitting only read the tables, so computing has to come first.
            compute_hour_month_tables(place, index, request, tables);
            write_hour_month_tables(report, place, index, request, tables);
            emit_table_values(*files.values, place, index, request, tables);
        });
    write_hour_month_final_page(report);
    end_run_with_return_code(files, HOUR_MONTH_END_CODE);
}

}  // namespace ionoplan
