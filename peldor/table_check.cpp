// The records of an hour-month input data file as peldor reads them: the
// place group (place, hour count, hours), the solar-index group and the
// characteristic record, in the order the continuation codes select.
#include "peldor/table_check.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "model/solar.h"
#include "peldor/table_columns.h"
#include "peldor/table_input.h"
#include "platform/run_failure.h"
#include "recordio/fields.h"
#include "reportkit/check_kit.h"

namespace ionoplan {

using namespace table_columns;

namespace {


// Walks the records of an input file without computing any table, lists how the fields were read
// and warns of values that look misplaced or out of range. check_table_input_text runs one
// TableChecker, whose check_records calls table_place (which ends in hour_group), monthly_index
// and request, as the number request last returned selects. Columns come from table_columns.h, so
// the field positions are declared in one place. A group returns false when a record cannot be
// taken, a deciding integer cannot be read or the request is rejected, and that ends the walk;
// range and layout findings let it go on.
class TableChecker : public InputChecker {
public:
    TableChecker(std::string_view name, std::string_view bytes, std::string& listing)
        : InputChecker("peldor", name, bytes, listing) {}

private:
    // The number in next selects the groups: 1 takes place, index and characteristic records, 2
    // leaves out the place, any other nonzero value goes straight to the characteristic record,
    // and 0 ends the walk. It starts at 1 because the first request has no earlier record to
    // continue from.
    void check_records() override {
        int next = 1;
        while (!stopped() && !at_end()) {
            if (next == 1 && !table_place()) return;
            if ((next == 1 || next == 2) && !monthly_index()) return;
            next = request("a new place group (place, hour count, hours), a solar index group and a "
                           "characteristic record",
                           "a new solar index group (index record and values record) and a characteristic record");
            if (next == 0) return;
        }
    }

    // A record of up to twelve list values from FIRST_VALUE_COLUMN.
    void twelve_values(int count, int& taken, const char* what, const char* unit, std::vector<float>& values,
                       std::string& listed) {
        const std::string skipped = "columns 1-" + std::to_string(FIRST_VALUE_COLUMN - 1) + " of this record are skipped";
        check_skipped(1, FIRST_VALUE_COLUMN - 1, skipped.c_str());
        int k = 0;
        // k restarts with each record and selects the columns, while taken runs on through the
        // whole list and ends it at count. With count 14, the first call takes values 1-12; the
        // second enters with taken 12 and takes values 13 and 14 from columns 4-9 and 10-15.
        for (; k < VALUES_PER_RECORD && taken < count; ++k, ++taken) {
            const InputField f = list_value(k);
            float value = 0.0f;
            const std::string name = std::string(what) + " " + std::to_string(taken + 1);
            real(f.first_column, f.width, f.decimals, name.c_str(), unit, value);
            check_straddle(f.first_column - 1);
            // One value is stored per field, whatever real reported, so an index into values is
            // also the field position that callers pass to list_value for their warnings.
            values.push_back(value);
            listed += (listed.empty() ? "" : ", ") + real_text(value, 1);
        }
        // After an early end, k is the first field not taken: column 16 when two values were read.
        // A full record needs the other branch, because list_value(12) wraps round to column 4,
        // where the values just read begin.
        if (k < VALUES_PER_RECORD) {
            check_unread(list_value(k).first_column, "the list is complete");
        } else {
            const std::string whole = "the record holds twelve values, in " + list_columns();
            check_unread(LIST_RECORD_END + 1, whole.c_str());
        }
    }

    std::string list_columns() const {
        return "columns " + std::to_string(FIRST_VALUE_COLUMN) + "-" + std::to_string(LIST_RECORD_END);
    }

    bool table_place() {
        if (!take("place record")) return false;
        const std::string title(field(STATION_NAME));
        float latitude = 0.0f;
        float longitude = 0.0f;
        real(LATITUDE, " degrees", latitude, 90.0f);
        real(LONGITUDE, " degrees", longitude, 360.0f);
        // The two boundaries inside the record, between columns 20 and 21 and between 30 and 31,
        // are where text typed out of place would be split over two fields.
        check_straddle(STATION_NAME.last_column());
        check_straddle(LATITUDE.last_column());
        const std::string end = "the place record ends at column " + std::to_string(LONGITUDE.last_column());
        check_unread(LONGITUDE.last_column() + 1, end.c_str());
        read_as("station name '" + title + "'" + in_columns(STATION_NAME) + ", latitude " + real_text(latitude, 1) +
                " degrees" + in_columns(LATITUDE) + ", longitude " + real_text(longitude, 1) + " degrees" +
                in_columns(LONGITUDE));
        // A name field that holds numbers: the place was typed as free text.
        std::istringstream words(title);
        std::string word;
        std::string numbers;
        while (words >> word) {
            float value = 0.0f;
            // The digit test runs first, so a word without digits never reaches the parser. A name
            // field of 'DAKAR 14.7 -17.4' collects '14.7 -17.4'.
            if (word.find_first_of("0123456789") != std::string::npos && parse_real_field(word, 0, value)) {
                numbers += (numbers.empty() ? "" : " ") + word;
            }
        }
        const bool blank_latitude = is_blank_text(field(LATITUDE));
        const bool blank_longitude = is_blank_text(field(LONGITUDE));
        if (!numbers.empty()) {
            warn(STATION_NAME, "the station name holds the numbers '" + numbers + "'; the name field is " +
                                   columns_text(STATION_NAME) + " only: write the latitude in " +
                                   columns_text(LATITUDE) + " and the longitude in " + columns_text(LONGITUDE) +
                                   ", each with its decimal point");
        }
        if (blank_latitude || blank_longitude) {
            const std::string which =
                blank_latitude && blank_longitude
                    ? "the latitude" + in_columns(LATITUDE) + " and longitude" + in_columns(LONGITUDE) + " fields are"
                    : (blank_latitude ? "the latitude field" + in_columns(LATITUDE) + " is"
                                      : "the longitude field" + in_columns(LONGITUDE) + " is");
            // The two fields adjoin, so when both are blank a single warning spans columns 21-40
            // (width 20); otherwise it covers only the blank one, 21-30 or 31-40.
            const int first = blank_latitude ? LATITUDE.first_column : LONGITUDE.first_column;
            const int width = blank_latitude && blank_longitude ? LONGITUDE.last_column() - LATITUDE.first_column + 1
                                                                : (blank_latitude ? LATITUDE.width : LONGITUDE.width);
            warn(first, width, which + " blank and read as 0 degrees; write 0.0 if 0 degrees is meant");
        }
        // The limit itself passes: 90.0 gives no warning and 90.1 does. The walk still continues
        // to the hour group, as nothing here rejects the request.
        if (std::fabs(latitude) > 90.0f) {
            warn(LATITUDE, "latitude " + real_text(latitude, 1) +
                               " is beyond 90 degrees; write a latitude from -90.0 to 90.0");
        }
        if (std::fabs(longitude) > 360.0f) {
            warn(LONGITUDE, "longitude " + real_text(longitude, 1) +
                                " is beyond 360 degrees; write a longitude from -360.0 to 360.0 (west negative)");
        }
        return hour_group();
    }

    bool hour_group() {
        if (!take("hour count record")) return false;
        int32_t count = 0;
        // The count decides how many hour records follow. Without it the start of the solar index
        // group is unknown, so the walk ends here.
        if (!integer(HOUR_COUNT, count)) return false;
        const std::string one_field = "the hour count record has one field, in " + columns_text(HOUR_COUNT);
        check_unread(HOUR_COUNT.last_column() + 1, one_field.c_str());
        read_as("hour count " + std::to_string(count) + in_columns(HOUR_COUNT) + ": the rows of every table");
        // 24 hours pass and 25 are rejected. The stop comes before any hour record is taken, the
        // same point at which the reader rejects the request.
        if (count > MAX_TABLE_HOURS) {
            warn(HOUR_COUNT, std::to_string(count) + " hours: a table holds at most " +
                                 std::to_string(MAX_TABLE_HOURS) + " rows; give at most " +
                                 std::to_string(MAX_TABLE_HOURS) + " hours");
            stop_here(REJECTED);
            return false;
        }
        if (count <= 0) {
            warn(HOUR_COUNT, "no hour: the tables have no rows (one hour record is still read); write the number of "
                             "hours right-justified in column " + std::to_string(HOUR_COUNT.last_column()));
        }
        int taken = 0;
        // The body runs before the test because the list occupies at least one record. A count of
        // 0 takes one record, reads no value from it and leaves; a count of 14 goes round twice.
        do {
            if (!take("hour record")) return false;
            std::vector<float> hours;
            std::string listed;
            // Left out for the first hour record, which is expected whatever the count; only a
            // later one can be the result of too large a count.
            if (taken > 0) check_index_record_read_as_hours(count, taken);
            twelve_values(count, taken, "hour", " UT", hours, listed);
            read_as("hours: " + (listed.empty() ? std::string("none") : listed) + " (UT, " + list_columns() + ")");
            for (size_t k = 0; k < hours.size(); ++k) {
                // Both ends are accepted, so 0.0 and 24.0 pass without a warning.
                if (hours[k] < 0.0f || hours[k] > 24.0f) {
                    warn(list_value(static_cast<int>(k)),
                         "hour " + real_text(hours[k], 1) + " is outside 0-24 UT; give hours from 0.0 to 24.0");
                }
            }
        } while (taken < count);
        return true;
    }

    bool monthly_index() {
        if (!take("solar index record")) return false;
        const std::string year(field(YEAR_TEXT));
        int32_t code = 0;
        // The code settles whether the twelve values are R12 or fluxes, and so which limits apply
        // to them; they cannot be judged if it is unreadable.
        if (!integer(INDEX_CODE, code)) return false;
        const std::string skipped = "column 1 of the solar index record is skipped";
        check_skipped(1, YEAR_TEXT.first_column - 1, skipped.c_str());
        const std::string end = "the solar index record ends at column " + std::to_string(INDEX_CODE.last_column());
        check_unread(INDEX_CODE.last_column() + 1, end.c_str());
        read_as("year text '" + year + "' (" + columns_text(YEAR_TEXT) + ", printed as it stands), index code " +
                std::to_string(code) + in_columns(INDEX_CODE) + ": the twelve values are " +
                (code == 0 ? "R12" : "10.7 cm fluxes"));
        // Only a warning: a code of 2, say, is handled as flux from here on, in line with
        // table_index.
        if (code != 0 && code != 1) {
            warn(INDEX_CODE, "index code " + std::to_string(code) +
                                 " is neither 0 (R12) nor 1 (flux): the values are read as fluxes and labelled PHI; "
                                 "write 0 or 1 in column " + std::to_string(INDEX_CODE.last_column()));
        }
        if (!take("solar index values record")) return false;
        int taken = 0;
        std::vector<float> values;
        std::string listed;
        // The count equals the capacity of one record, so a single call with taken at 0 reads all
        // the months.
        twelve_values(TABLE_MONTHS, taken, code == 0 ? "R12 of month" : "flux of month", "", values, listed);
        read_as(std::string(code == 0 ? "R12" : "flux") + " January to December: " + listed + " (" + list_columns() +
                ")");
        for (size_t k = 0; k < values.size(); ++k) {
            const InputField f = list_value(static_cast<int>(k));
            // This test precedes the one for negative values because it ends the walk. For a flux
            // of -90, 1123 FLUX + 95524 is -5546 and has no square root, so the request is
            // rejected; for -50 it is 39374, and only the warning below is given. R12 values are
            // never rejected here.
            if (code != 0 && !flux_has_r12(values[k])) {
                warn(f, "a flux below -85.06 gives no R12; give a flux of 0 or more");
                stop_here(REJECTED);
                return false;
            }
            if (values[k] < 0.0f) {
                warn(f, "a negative solar index " + real_text(values[k], 1) + "; indices are 0 or more");
            }
        }
        return true;
    }

    // An hour record after the first that has the shape of a solar index
    // record (a year text, an index code 0 or 1, nothing after): the hour
    // count asks for more hour records than were written, and the index
    // record is read as hours.
    void check_index_record_read_as_hours(int count, int taken) {
        const std::string& r = record();
        const int size = static_cast<int>(r.size());
        const int end = INDEX_CODE.last_column();
        int32_t code = -1;
        // The length test comes first so that field is asked only for columns the record has. A
        // record of 10 columns or fewer has nothing after the index code; one of 80 has its
        // columns 11-80 tested for blanks.
        const bool index_shape = size <= end || is_blank_text(field(end + 1, size - end));
        if (!index_shape || is_blank_text(field(YEAR_TEXT)) || !parse_integer_field(field(INDEX_CODE), code) ||
            (code != 0 && code != 1)) {
            return;
        }
        // Rounded up to whole records: a count of 14 gives (14 + 11) / 12 = 2.
        const int records = (count + VALUES_PER_RECORD - 1) / VALUES_PER_RECORD;
        // The last hour this record would supply, cut off at the count: with 12 taken, a count of
        // 14 gives hours 13-14 and a count of 24 gives 13-24.
        const int last = count < taken + VALUES_PER_RECORD ? count : taken + VALUES_PER_RECORD;
        warn(1, size,
             "this looks like the solar index record (year '" + shown_text(field(YEAR_TEXT)) + "', index code " +
                 std::to_string(code) + "), but the hour count " + std::to_string(count) + " asks for " +
                 std::to_string(records) + " hour records of 12 hours, so it is read as hours " +
                 std::to_string(taken + 1) + "-" + std::to_string(last) +
                 " and every record after it one group late; write the missing hour record, or give the hour "
                 "count of the hours written");
    }
};

}  // namespace

// The checker lasts for this call only, while listing is the caller's own string, passed by
// reference, so text added to it remains after the return.
int check_table_input_text(std::string_view name, std::string_view bytes, std::string& listing) {
    TableChecker checker(name, bytes, listing);
    return checker.run();
}

}  // namespace ionoplan
