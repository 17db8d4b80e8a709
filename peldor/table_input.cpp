/*
 * Reads the fixed-column records of a place and of its monthly solar index in the order they stand
 * in the input: place, hour count, hours, then index code and twelve values. Too many hours, or a
 * flux without an R12, ends in a rejected outcome whose text names the record, columns and value.
 * The caller's structures are filled as reading goes on, so after a rejection they hold a mix of
 * new and former values.
 */
#include "peldor/table_input.h"

#include "peldor/table_columns.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/coefficient_file.h"
#include "model/records.h"
#include "model/solar.h"
#include "platform/run_failure.h"
#include "reportkit/plain_words.h"

namespace ionoplan {

using namespace table_columns;

namespace {

// The target is filled to its full width and gets no terminating null, so readers must go by its
// size. Longer text is cut; a four-character name in 20 bytes is followed by 16 blanks.
void copy_text(char* target, const std::string& text, size_t width) {
    std::memset(target, ' ', width);
    std::memcpy(target, text.data(), text.size() < width ? text.size() : width);
}

int value_column(int position) { return list_value(position).first_column; }

// The console text of a rejection: "peldor: reading input data file NAME:
// CONDITION", the condition naming the record, its columns and the value.
ReadOutcome rejected(const InputDataFile& input, const char* condition) {
    return rejected_request(failure_message("reading input data file", input.name(), condition));
}

}  // namespace

ReadOutcome read_table_place(InputDataFile& input, TablePlace& place) {
    input.next_record("place record");
    copy_text(place.title_text, input.text_field(STATION_NAME.first_column, STATION_NAME.width),
              sizeof place.title_text);
    place.latitude = input.real_field(LATITUDE.first_column, LATITUDE.width, LATITUDE.decimals, LATITUDE.name);
    place.longitude = input.real_field(LONGITUDE.first_column, LONGITUDE.width, LONGITUDE.decimals, LONGITUDE.name);
    // Draws only a note: the latitude is kept and reading goes on, whereas too high an hour count
    // rejects the request.
    if (std::fabs(place.latitude) > 90.0f) {
        note_on_standard_error(latitude_range_note(input, LATITUDE.first_column, LATITUDE.width, place.latitude));
    }

    input.next_record("hour count record");
    place.hour_count = input.integer_field(HOUR_COUNT.first_column, HOUR_COUNT.width, HOUR_COUNT.name);
    if (place.hour_count > MAX_TABLE_HOURS) {
        char condition[160];
        std::snprintf(condition, sizeof condition,
                      "record %ld, columns %d-%d: hour count %d is above the %d rows of a table; request rejected",
                      input.record_number(), HOUR_COUNT.first_column, HOUR_COUNT.last_column(),
                      static_cast<int>(place.hour_count), MAX_TABLE_HOURS);
        return rejected(input, condition);
    }

    for (float& hour : place.hours) hour = 0.0f;
    // A count of zero or less still uses up one hour record, so the next read starts at the record
    // after it.
    if (place.hour_count <= 0) {
        input.next_record("hour record");
    } else {
        for (int h = 0; h < place.hour_count; ++h) {
            // With n values to a record, hour 0 fetches the first record and hour n the second.
            if (h % VALUES_PER_RECORD == 0) input.next_record("hour record");
            const std::string what = "hour " + std::to_string(h + 1);
            place.hours[h] = input.real_field(value_column(h), VALUE_FIELD_WIDTH, list_value(h).decimals, what);
        }
    }

    // The report prints degrees while the model calls take radians, so the place keeps both.
    place.lat_rad = place.latitude * model_constants.DEG_TO_RAD;
    place.long_rad = place.longitude * model_constants.DEG_TO_RAD;
    return {};
}

ReadOutcome read_monthly_index(InputDataFile& input, MonthlyIndex& index) {
    input.next_record("solar index record");
    copy_text(index.year_text, input.text_field(YEAR_TEXT.first_column, YEAR_TEXT.width), sizeof index.year_text);
    // Has to be stored before the loop, where table_index tells whether the values are fluxes to
    // be tested.
    index.index_code = input.integer_field(INDEX_CODE.first_column, INDEX_CODE.width, INDEX_CODE.name);

    input.next_record("solar index values record");
    for (int m = 0; m < TABLE_MONTHS; ++m) {
        const std::string what = std::string("index value of ") + MONTH_ABBREVIATION[m];
        const float value = input.real_field(value_column(m), VALUE_FIELD_WIDTH, list_value(m).decimals, what);
        index.index_values[m] = value;
        // Such a month would only give meaningless tables.
        if (table_index(index) == SolarIndexKind::Flux && !flux_has_r12(value)) {
            const int column = value_column(m);
            // Room for the widest float in %.2f (39 digits) beside the words.
            char condition[256];
            // The last column is inclusive: a field 6 wide from column 7 would end at 7 + 6 - 1 =
            // 12.
            std::snprintf(condition, sizeof condition,
                          "record %ld, columns %d-%d: the flux %.2f of %s gives no R12 %s; request rejected",
                          input.record_number(), column, column + VALUE_FIELD_WIDTH - 1, static_cast<double>(value),
                          MONTH_ABBREVIATION[m], FLUX_WITHOUT_R12_REASON);
            return rejected(input, condition);
        }
    }
    return {};
}

}  // namespace ionoplan
