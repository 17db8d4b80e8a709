// The hour-month table program: readers of the input groups, the computation
// of the twelve months of a request and the pages of the report.
//
// Notation: m month 1-12, h row 1-24 (the position of an hour in the hour
// list), R the sunspot number R12 in effect for a month, FLUX the 10.7 cm
// solar radio flux (solar flux units), UT universal time in hours, angles of
// the model arguments in radians (latitude north and longitude east positive).

#include "hour_month.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "coefficient_file.h"
#include "deciles.h"
#include "fields.h"
#include "map_core.h"
#include "maps.h"
#include "records.h"
#include "run_failure.h"
#include "solar.h"
#include "solar_layers.h"

namespace {

constexpr const char* TABLE_MONTH_NAMES[TABLE_MONTHS] = {" JAN", " FEB", " MAR", " APR", " MAY", "JUNE",
                                                         "JULY", " AUG", "SEPT", " OCT", " NOV", " DEC"};
// " R12" for index code 0, " PHI" for 1; every other code reads the values
// as fluxes and is labelled like code 1.
constexpr const char* TABLE_INDEX_LABELS[2] = {" R12", " PHI"};
// The two title words of the lower- and of the upper-decile page.
constexpr const char* DECILE_TITLE_WORDS[2][2] = {{"   LOWER", " DECILE "}, {"   UPPER", " DECILE "}};

// Hours and index values: twelve 6-column fields a record from column 4.
constexpr int VALUES_PER_RECORD = 12;
constexpr int FIRST_VALUE_COLUMN = 4;
constexpr int VALUE_FIELD_WIDTH = 6;

void copy_text(char* target, const std::string& text, size_t width) {
    std::memset(target, ' ', width);
    std::memcpy(target, text.data(), text.size() < width ? text.size() : width);
}

int value_column(int position) { return FIRST_VALUE_COLUMN + VALUE_FIELD_WIDTH * (position % VALUES_PER_RECORD); }

// I6 of the nearest integer (halves away from zero). A value beyond every
// 6-column integer, infinite or not a number prints as asterisks without
// being converted to an integer first.
void append_value(std::string& record, PrintForm form, float value) {
    switch (form) {
        case PrintForm::F6_1: append_fixed(record, value, 6, 1); break;
        case PrintForm::F6_2: append_fixed(record, value, 6, 2); break;
        case PrintForm::I6_NEAREST: append_nearest_integer(record, value, 6); break;
    }
}

std::string blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

enum class PageKind { Median, LowerDecile, UpperDecile };

// The title record (and the overprint record where there is one) of a page.
void write_title(RecordDevice& report, const CharacteristicEntry& entry, PageKind kind) {
    const std::string using_words = "USING NARVE COEFFICIENTS";
    if (kind != PageKind::Median) {
        const char* const* words = DECILE_TITLE_WORDS[kind == PageKind::LowerDecile ? 0 : 1];
        const CharacteristicEntry* fof2 = find_characteristic(1);
        std::string title = blanks(6) + words[0] + words[1] + std::string(fof2->label, 4) + blanks(2) + using_words +
                            blanks(16) + "DISK SET B";
        report.write_record(title);
        report.write_record("+" + blanks(51) + "(DUDU)");
        return;
    }
    switch (entry.number) {
        case 1:
            report.write_record(blanks(7) + "MEDIAN " + entry.label + blanks(2) + using_words + blanks(14) +
                                "DISK SET B");
            report.write_record("+" + blanks(53) + "(DUDU)");
            break;
        case 15:
            report.write_record(blanks(13) + entry.label + blanks(5) + "BY THE METHOD OF MUGGLETON");
            break;
        case 17:
            report.write_record(blanks(13) + entry.label + blanks(17) + "NARVE REC. 434");
            break;
        default:
            report.write_record(blanks(7) + entry.label + blanks(2) + using_words + blanks(14) + "DISK SET B");
            break;
    }
}

void write_page(RecordDevice& report, const TablePlace& place, const MonthlyIndex& index,
                const CharacteristicEntry& entry, PageKind kind, const float (&values)[TABLE_MONTHS][MAX_TABLE_HOURS]) {
    report.write_record("1" + blanks(18) + "PROGRAM 'TIRPA-PELDOR'  VERS-MF FEB 95");
    report.write_record("");
    report.write_record("");
    report.write_record("");
    write_title(report, entry, kind);

    std::string record = "0" + blanks(6) + "LATITUDE  ";
    append_fixed(record, place.latitude, 6, 1);
    record += blanks(6) + "LONGITUDE  ";
    append_fixed(record, place.longitude, 6, 1);
    record += blanks(5);
    record.append(place.title_text, sizeof place.title_text);
    record += blanks(3);
    record.append(index.year_text, sizeof index.year_text);
    report.write_record(record);
    report.write_record("");
    report.write_record("");

    record = "0" + blanks(7);
    for (const char* name : TABLE_MONTH_NAMES) record += std::string(name) + blanks(2);
    report.write_record(record);

    record = "0 ";
    record += TABLE_INDEX_LABELS[index.index_code == 0 ? 0 : 1];
    for (float value : index.index_values) append_fixed(record, value, 6, 1);
    report.write_record(record);
    report.write_record("");
    report.write_record(blanks(4) + "UT");

    for (int h = 0; h < place.hour_count; ++h) {
        record = " ";
        append_fixed(record, place.hours[h], 5, 1);
        for (int m = 0; m < TABLE_MONTHS; ++m) append_value(record, entry.print_form, values[m][h]);
        report.write_record(record);
    }
}

}  // namespace

void read_table_place(RunFiles& files, TablePlace& place) {
    InputDataFile& input = files.input;
    input.next_record("place record");
    copy_text(place.title_text, input.text_field(1, 20), sizeof place.title_text);
    place.latitude = input.real_field(21, 10, 1, "latitude");
    place.longitude = input.real_field(31, 10, 1, "longitude");

    input.next_record("hour count record");
    place.hour_count = input.integer_field(1, 3, "hour count");
    if (place.hour_count > MAX_TABLE_HOURS) {
        char condition[160];
        std::snprintf(condition, sizeof condition,
                      "record %ld, columns 1-3: hour count %d is above the %d rows of a table; request rejected",
                      input.record_number(), static_cast<int>(place.hour_count), MAX_TABLE_HOURS);
        console_device().write_record(" " + failure_message("reading input data file", input.name(), condition));
        end_run_with_return_code(files, REQUEST_REJECTED_CODE);
    }

    for (float& hour : place.hours) hour = 0.0f;
    // The list starts on a new record and takes at least one record.
    if (place.hour_count <= 0) {
        input.next_record("hour record");
    } else {
        for (int h = 0; h < place.hour_count; ++h) {
            if (h % VALUES_PER_RECORD == 0) input.next_record("hour record");
            const std::string what = "hour " + std::to_string(h + 1);
            place.hours[h] = input.real_field(value_column(h), VALUE_FIELD_WIDTH, 1, what);
        }
    }

    place.lat_rad = place.latitude * model_constants.DEG_TO_RAD;
    place.long_rad = place.longitude * model_constants.DEG_TO_RAD;
}

void read_monthly_index(RunFiles& files, MonthlyIndex& index) {
    InputDataFile& input = files.input;
    input.next_record("solar index record");
    copy_text(index.year_text, input.text_field(2, 4), sizeof index.year_text);
    index.index_code = input.integer_field(6, 5, "index code");

    input.next_record("solar index values record");
    for (int m = 0; m < TABLE_MONTHS; ++m) {
        const std::string what = std::string("index value of ") + MONTH_ABBREVIATION[m];
        const float value = input.real_field(value_column(m), VALUE_FIELD_WIDTH, 1, what);
        index.index_values[m] = value;
        // R12 = sqrt(1123 FLUX + 95524) - 408.8 has no value below this flux:
        // such a month would only give meaningless tables.
        if (index.index_code != 0 && 1123.0f * value + 95524.0f < 0.0f) {
            const int column = value_column(m);
            char condition[200];
            std::snprintf(condition, sizeof condition,
                          "record %ld, columns %d-%d: the flux %.2f of %s gives no R12 (1123 FLUX + 95524 must "
                          "not be negative: FLUX -85.06 or more); request rejected",
                          input.record_number(), column, column + VALUE_FIELD_WIDTH - 1, static_cast<double>(value),
                          MONTH_ABBREVIATION[m]);
            console_device().write_record(" " + failure_message("reading input data file", input.name(), condition));
            end_run_with_return_code(files, REQUEST_REJECTED_CODE);
        }
    }
}

void check_characteristic(RunFiles& files, MapRequest& request, HourMonthTables& tables) {
    const CharacteristicEntry* entry = find_characteristic(request.characteristic);
    if (entry == nullptr) end_run_with_return_code(files, REQUEST_REJECTED_CODE);
    tables.with_deciles = entry->with_deciles;
    request.characteristic = entry->evaluated_as;
}

// In: place (lat_rad, long_rad, hour_count, hours), index, request.
// In/out: place.lat_rad (replaced by +-1.57 by compute_foe beyond the poles'
// limit, and kept so for the rest of the place).
// Out: tables. Writes run_state (month, sunspot_number, ut) and solar_state
// (flux, declination); the map routines fill month_coefficients.
void compute_hour_month_tables(TablePlace& place, const MonthlyIndex& index, const MapRequest& request,
                               HourMonthTables& tables) {
    const CharacteristicEntry& entry = *find_characteristic(request.characteristic);
    const bool map = is_map_characteristic(entry);
    for (int m = 0; m < TABLE_MONTHS; ++m) {
        run_state.month = m + 1;
        const float v = index.index_values[m];
        const SolarIndexValues solar = index.index_code != 0 ? solar_index_from_flux(v) : solar_index_from_r12(v);
        solar_state.flux = solar.flux;
        run_state.sunspot_number = effective_sunspot_number(entry, solar.r12);

        if (map) {
            // The place is fixed: its steps are done once per month.
            prepare_month_map(entry.number, run_state.month, run_state.sunspot_number);
            compute_geographic_functions(place.lat_rad, place.long_rad, entry.max_order);
            compute_harmonic_sums();
        }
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
                fof2_decile_values(x, upper_ratio, lower_ratio, tables.lower[m][h], tables.upper[m][h]);
            }
            x = value_after_series(entry, x);
            tables.median[m][h] = x;
        }
    }
}

void write_hour_month_header(RecordDevice& report, const RunDate& date) {
    std::string record = "1" + blanks(12) + "DATE OF RUN PROGRAM TIRPA-PELDOR NARVE DISK SET B" + blanks(6);
    append_run_date(record, date);
    report.write_record(record);
    report.write_record(" " + blanks(19) + "MAX. SUNSPOT NO.=150.0 FOR FOF2 (NARVE REC. 434)");
}

void write_hour_month_tables(RecordDevice& report, const TablePlace& place, const MonthlyIndex& index,
                             const MapRequest& request, const HourMonthTables& tables) {
    const CharacteristicEntry& entry = *find_characteristic(request.characteristic);
    write_page(report, place, index, entry, PageKind::Median, tables.median);
    if (tables.with_deciles) {
        write_page(report, place, index, entry, PageKind::LowerDecile, tables.lower);
        write_page(report, place, index, entry, PageKind::UpperDecile, tables.upper);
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

    Continuation next = Continuation::NewGrid;
    for (;;) {
        if (next == Continuation::NewGrid) read_table_place(files, place);
        if (next == Continuation::NewGrid || next == Continuation::NewMonth) read_monthly_index(files, index);
        read_map_request(files.input, request);
        check_characteristic(files, request, tables);
        compute_hour_month_tables(place, index, request, tables);
        write_hour_month_tables(report, place, index, request, tables);
        next = continuation_of(request.continuation);
        if (next == Continuation::EndOfRun) {
            report.write_record("1");
            end_run_with_return_code(files, HOUR_MONTH_END_CODE);
        }
    }
}
