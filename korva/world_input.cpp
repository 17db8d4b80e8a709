#include "korva/world_input.h"

#include "korva/world_columns.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "model/numeric.h"
#include "model/solar.h"
#include "platform/run_failure.h"
#include "reportkit/check_kit.h"
#include "reportkit/plain_words.h"

namespace ionoplan {

using namespace world_columns;

namespace {

// "korva: grid counts record (record 1 of input data file KORVA.DAT): ..."
std::string rejection_text(const InputDataFile& input, const char* record_kind, const std::string& condition) {
    char where[64];
    std::snprintf(where, sizeof where, " (record %ld of input data file ", input.record_number());
    std::string text = program_name();
    text += ": ";
    text += record_kind;
    text += where;
    text += input.name();
    text += "): ";
    text += condition;
    text += "; request rejected";
    return text;
}

ReadOutcome rejected(const InputDataFile& input, const char* record_kind, const std::string& condition) {
    return rejected_request(rejection_text(input, record_kind, condition));
}

// A list of `count` values, eight per record in F10.1 fields; a count of 0 or
// less still consumes one record and takes nothing from it.
// latitude_limit_deg: a value beyond it is said on standard error (the
// latitudes; 0 for none).
void read_degree_list(InputDataFile& input, const char* record_kind, int count, float* values,
                      float latitude_limit_deg = 0.0f) {
    int taken = 0;
    do {
        input.next_record(record_kind);
        for (int k = 0; k < LIST_VALUES_PER_RECORD && taken < count; ++k, ++taken) {
            const InputField field = list_value(k);
            values[taken] = input.real_field(field.first_column, field.width, field.decimals);
            if (latitude_limit_deg > 0.0f && std::fabs(values[taken]) > latitude_limit_deg) {
                note_on_standard_error(latitude_range_note(input, field.first_column, field.width, values[taken]));
            }
        }
    } while (taken < count);
}

std::string count_condition(int32_t count, const char* what, int capacity) {
    char text[96];
    std::snprintf(text, sizeof text, "%d %s, at most %d can be mapped", count, what, capacity);
    return text;
}

int16_t stored_count(int32_t count) {
    // Counts above the capacity are rejected before this; anything at or
    // below zero means an empty list, whatever its size.
    return static_cast<int16_t>(count < 0 ? (count < -32768 ? -32768 : count) : count);
}

}  // namespace

float east_longitude_of(float longitude_deg) { return real_rem(longitude_deg + 360.0f, 360.0f); }

ReadOutcome read_world_grid(InputDataFile& input, WorldGrid& grid) {
    grid = WorldGrid{};
    input.next_record("grid counts record");
    const int32_t latitude_count = input.integer_field(LATITUDE_COUNT.first_column, LATITUDE_COUNT.width);
    const int32_t longitude_count = input.integer_field(LONGITUDE_COUNT.first_column, LONGITUDE_COUNT.width);
    // The maps hold 37 latitudes and 13 longitudes; a larger grid cannot be
    // stored, so it is refused before any list is read.
    if (latitude_count > MAX_LATITUDES) {
        return rejected(input, "grid counts record", count_condition(latitude_count, "latitudes", MAX_LATITUDES));
    }
    if (longitude_count > MAX_LONGITUDES) {
        return rejected(input, "grid counts record",
                        count_condition(longitude_count, "longitudes", MAX_LONGITUDES));
    }
    grid.latitude_count = stored_count(latitude_count);
    grid.longitude_count = stored_count(longitude_count);

    read_degree_list(input, "latitude record", grid.latitude_count, grid.latitudes, 90.0f);
    read_degree_list(input, "longitude record", grid.longitude_count, grid.longitudes);

    input.next_record("hour record");
    grid.first_hour = input.integer_field(FIRST_HOUR.first_column, FIRST_HOUR.width);
    grid.last_hour = input.integer_field(LAST_HOUR.first_column, LAST_HOUR.width);
    grid.hour_step = input.integer_field(HOUR_STEP.first_column, HOUR_STEP.width);
    // A step of 0 would make the hour loop endless (its trip count divides by
    // the step).
    if (grid.hour_step == 0) {
        return rejected(input, "hour record", "hour step 0 (" + columns_text(HOUR_STEP) + ") gives no hour loop");
    }

    for (int i = 0; i < grid.longitude_count; ++i) grid.east_longitudes[i] = east_longitude_of(grid.longitudes[i]);
    return {};
}

ReadOutcome read_month_spec(InputDataFile& input, MonthSpec& spec) {
    spec = MonthSpec{};
    input.next_record("month record");
    // The whole record is read first: a field that is not a number is an
    // input failure even in a record whose month then ends the run.
    spec.month = input.integer_field(MONTH.first_column, MONTH.width);
    const std::string year = input.text_field(YEAR_TEXT.first_column, YEAR_TEXT.width);
    for (int k = 0; k < 4; ++k) spec.year_text[k] = year[k];
    spec.r12 = input.real_field(R12.first_column, R12.width, R12.decimals);
    spec.flux = input.real_field(FLUX.first_column, FLUX.width, FLUX.decimals);

    if (spec.month == 0) return rejected_request({}, month_zero_note(input));
    // Room for the widest float in %.2f (39 digits) beside the words.
    char condition[256];
    if (spec.month < 1 || spec.month > 12) {
        std::snprintf(condition, sizeof condition, "month %d (%s) is not 1 to 12", spec.month,
                      columns_text(MONTH).c_str());
        return rejected(input, "month record", condition);
    }
    if (!std::isfinite(spec.r12)) {
        std::snprintf(condition, sizeof condition, "R12 (%s) is not a finite number", columns_text(R12).c_str());
        return rejected(input, "month record", condition);
    }
    if (!std::isfinite(spec.flux)) {
        std::snprintf(condition, sizeof condition, "FLUX (%s) is not a finite number", columns_text(FLUX).c_str());
        return rejected(input, "month record", condition);
    }
    // R12 = sqrt(1123 FLUX + 95524) - 408.8 has no value below this flux.
    if (spec.r12 == 0.0f && !flux_has_r12(spec.flux)) {
        std::snprintf(condition, sizeof condition, "FLUX %.2f (%s) gives no R12 %s", static_cast<double>(spec.flux),
                      columns_text(FLUX).c_str(), FLUX_WITHOUT_R12_REASON);
        return rejected(input, "month record", condition);
    }
    return {};
}

}  // namespace ionoplan
