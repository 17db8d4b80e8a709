// The records of a world-map input data file as korva reads them: the grid
// block (counts, latitude and longitude lists, hours), the month record and
// the characteristic record, in the order the continuation codes select.
#include "korva/world_check.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "korva/world_columns.h"
#include "korva/world_input.h"
#include "model/solar.h"
#include "reportkit/check_kit.h"

namespace ionoplan {

using namespace world_columns;

namespace {


// Walks a world-map input text record by record without computing a map: it lists how the fields
// were read and warns about values the run would refuse or that give poor maps. check_records
// drives it, with world_grid and month_record reading their blocks and request giving the code
// that selects the next one. The limits and their order follow read_world_grid and
// read_month_spec, so a change to either reader needs the same change here. A warning alone lets
// the reading go on; stop_here followed by a false return ends it.
class WorldChecker : public InputChecker {
public:
    WorldChecker(std::string_view name, std::string_view bytes, std::string& listing)
        : InputChecker("korva", name, bytes, listing) {}

private:
    // The first block is treated as code 1, so a text has to open with a full grid block. After
    // that, code 1 reads grid and month, code 2 the month alone, and another nonzero code goes
    // straight to the next characteristic record, with the earlier grid and month still in force.
    void check_records() override {
        int next = 1;
        while (!stopped() && !at_end()) {
            if (next == 1 && !world_grid()) return;
            if ((next == 1 || next == 2) && !month_record()) return;
            next = request("a new grid block (counts, latitudes, longitudes, hours), a month record and a "
                           "characteristic record",
                           "a new month record and a characteristic record");
            if (next == 0) return;
        }
    }

    // Takes the records of one list, LIST_VALUES_PER_RECORD values to a record, until count values
    // are taken. With eight to a record, a count of 10 takes two records: eight values from the
    // first, two from the second, and the third field of the second is where the unread check
    // starts. A value beyond limit is only warned about and still counts as taken.
    void degree_list(const char* kind, int count, const char* what, float limit) {
        int taken = 0;
        // The test stands at the end because the run's own reader consumes one record even for a
        // count of 0 or less. Testing first would leave that record to be taken as the next kind,
        // and every later record would be read out of step.
        do {
            if (!take(kind)) return;
            std::string values;
            for (int k = 0; k < LIST_VALUES_PER_RECORD; ++k) {
                const InputField f = list_value(k);
                if (taken < count) {
                    float value = 0.0f;
                    const std::string name = std::string(what) + " " + std::to_string(taken + 1);
                    real(f.first_column, f.width, f.decimals, name.c_str(), " degrees", value, limit);
                    // The first field is left out, as no list value stands before it in the
                    // record.
                    if (k > 0) check_straddle(f.first_column - 1);
                    if (std::fabs(value) > limit) {
                        warn(f, name + " " + real_text(value, 1) + " is beyond " + real_text(limit, 0) +
                                    " degrees; a " + what + " lies within -" + real_text(limit, 0) + " and " +
                                    real_text(limit, 0));
                    }
                    values += (values.empty() ? "" : ", ") + real_text(value, 1);
                    ++taken;
                } else {
                    check_unread(f.first_column, "the count is reached; the list has no more values");
                    break;
                }
            }
            read_as(std::string(what) + "s: " + (values.empty() ? "none" : values) + " (degrees)");
        } while (taken < count);
    }

    // Returns true only when both lists are done and data remain for the hour record. Counts of 0
    // or less do not stop it, since the run accepts them as empty lists.
    bool grid_counts() {
        if (!take("grid counts record")) return false;
        int32_t latitudes = 0;
        int32_t longitudes = 0;
        if (!integer(LATITUDE_COUNT, latitudes) || !integer(LONGITUDE_COUNT, longitudes)) return false;
        check_straddle(LATITUDE_COUNT.last_column());
        check_straddle(LONGITUDE_COUNT.last_column());
        read_as("latitude count " + std::to_string(latitudes) + in_columns(LATITUDE_COUNT) + ", longitude count " +
                std::to_string(longitudes) + in_columns(LONGITUDE_COUNT));
        // Both capacities are tested before any list is read, the point at which read_world_grid
        // also refuses the block.
        if (latitudes > MAX_LATITUDES) {
            warn(LATITUDE_COUNT, std::to_string(latitudes) + " latitudes: a map holds at most " +
                                     std::to_string(MAX_LATITUDES) + "; split the grid into grid blocks of at most " +
                                     std::to_string(MAX_LATITUDES) + " latitudes (continuation 1)");
            stop_here(REJECTED);
            return false;
        }
        if (longitudes > MAX_LONGITUDES) {
            warn(LONGITUDE_COUNT, std::to_string(longitudes) + " longitudes: a map holds at most " +
                                      std::to_string(MAX_LONGITUDES) +
                                      "; split the grid into grid blocks of at most " +
                                      std::to_string(MAX_LONGITUDES) + " longitudes (continuation 1)");
            stop_here(REJECTED);
            return false;
        }
        if (latitudes <= 0) {
            warn(LATITUDE_COUNT, "no latitude: the maps have no rows (one latitude record is still read); write "
                                 "the number of latitudes right-justified in column " +
                                     std::to_string(LATITUDE_COUNT.last_column()));
        }
        if (longitudes <= 0) {
            warn(LONGITUDE_COUNT, "no longitude: the maps have no columns (one longitude record is still read); "
                                  "write the number of longitudes right-justified in column " +
                                      std::to_string(LONGITUDE_COUNT.last_column()));
        }
        // degree_list returns nothing, so the end of the data has to be tested here after each
        // list.
        degree_list("latitude record", latitudes, "latitude", 90.0f);
        if (at_end()) return false;
        degree_list("longitude record", longitudes, "longitude", 360.0f);
        return !at_end();
    }

    // Reads the counts and lists through grid_counts, then the hour record. An empty or overlong
    // hour loop is only warned about and still returns true, so the month record is read next; a
    // step of 0 stops the reading.
    bool world_grid() {
        if (!grid_counts()) return false;
        if (!take("hour record")) return false;
        int32_t first = 0;
        int32_t last = 0;
        int32_t step = 0;
        if (!integer(FIRST_HOUR, first) || !integer(LAST_HOUR, last) || !integer(HOUR_STEP, step)) return false;
        check_straddle(FIRST_HOUR.last_column());
        check_straddle(LAST_HOUR.last_column());
        const std::string fields = "columns " + std::to_string(FIRST_HOUR.first_column) + "-" +
                                   std::to_string(HOUR_STEP.last_column());
        check_unread(HOUR_STEP.last_column() + 1, ("the hour record has three fields, in " + fields).c_str());
        read_as("first hour " + std::to_string(first) + " UT" + in_columns(FIRST_HOUR) + ", last hour " +
                std::to_string(last) + " UT" + in_columns(LAST_HOUR) + ", step " + std::to_string(step) + " hours" +
                in_columns(HOUR_STEP));
        // The span of all three hour fields, for warnings that concern the loop as a whole and not
        // a single field.
        const int all_first = FIRST_HOUR.first_column;
        const int all_width = HOUR_STEP.last_column() - all_first + 1;
        // Has to come before the trip count, which divides by the step.
        if (step == 0) {
            warn(HOUR_STEP, "an hour step of 0 gives no hour loop; write a step such as 6 (right-justified in "
                            "column " + std::to_string(HOUR_STEP.last_column()) + ")");
            stop_here(REJECTED);
            return false;
        }
        // The same count as hour_trip_count, in 64 bits because the difference of two 32-bit hours
        // may not fit in 32. Hours 0 to 23 by 6 give 29 / 6 = 4 trips (0, 6, 12, 18); 18 to 0 by
        // -6 gives -24 / -6 = 4; 18 to 0 by 6 gives -12 / 6 = -2, an empty loop.
        const int64_t trips = (static_cast<int64_t>(last) - first + step) / step;
        if (trips <= 0) {
            warn(all_first, all_width,
                 "the hour loop from " + std::to_string(first) + " to " + std::to_string(last) + " by " +
                     std::to_string(step) + " is empty: no page is printed; for a falling loop give a negative step");
        } else {
            read_as("hours: " + std::to_string(trips) + (trips == 1 ? " page" : " pages") +
                    " per characteristic (three for characteristic 2)");
            if (trips > 24) {
                warn(all_first, all_width,
                     "the hour loop has " + std::to_string(trips) + " hours, more than a day of 24 (" +
                         std::to_string(trips) + " pages); for one day write first hour 0, last hour 23 "
                                                 "and a step of 1 or more");
            }
            // The last hour the loop reaches, which may differ from the one written: 0 to 30 by 12
            // makes 3 trips and ends at 24, so it draws no warning. The hours run steadily one
            // way, so testing the two ends covers those between.
            const int64_t final_hour = first + (trips - 1) * static_cast<int64_t>(step);
            if (first < 0 || first > 24 || final_hour < 0 || final_hour > 24) {
                warn(all_first, all_width,
                     "the hours run from " + std::to_string(first) + " to " + std::to_string(final_hour) +
                         " UT, outside 0-24; give hours from 0 to 24");
            }
        }
        return true;
    }

    // Reads the whole record before judging the month, as read_month_spec does, so a bad number in
    // R12 or FLUX is met even when the month itself would end the run.
    bool month_record() {
        if (!take("month record")) return false;
        int32_t month = 0;
        float r12 = 0.0f;
        float flux = 0.0f;
        if (!integer(MONTH, month)) return false;
        const std::string year(field(YEAR_TEXT));
        if (!real(R12, "", r12) || !real(FLUX, "", flux)) return false;
        check_straddle(R12.first_column - 1);
        check_straddle(FLUX.first_column - 1);
        const std::string skipped = "column " + std::to_string(MONTH.last_column() + 1) + " of the month record is not read";
        check_skipped(MONTH.last_column() + 1, YEAR_TEXT.first_column - MONTH.last_column() - 1, skipped.c_str());
        const std::string end = "the month record ends at column " + std::to_string(FLUX.last_column());
        check_unread(FLUX.last_column() + 1, end.c_str());
        read_as("month " + std::to_string(month) + in_columns(MONTH) + ", year text '" + year + "' (" +
                columns_text(YEAR_TEXT) + ", printed as it stands), R12 " + real_text(r12, 1) + in_columns(R12) +
                ", FLUX " + real_text(flux, 1) + in_columns(FLUX));
        const std::string right_justified = "right-justified in column " + std::to_string(MONTH.last_column());
        // Tested before month 0 because a blank field also reads as 0; in the other order the more
        // exact message would never appear.
        if (is_blank_text(field(MONTH))) {
            warn(MONTH, "the month field is blank and reads as 0, which ends the run with return code 66; write "
                        "the month 1-12 " + right_justified);
            stop_here("return code 66 (month 0)");
            return false;
        }
        if (month == 0) {
            warn(MONTH, "month 0 ends the run with return code 66 before any map of it; write the month 1-12");
            stop_here("return code 66 (month 0)");
            return false;
        }
        // Month 0 has been dealt with above, so this catches negative months and those above 12,
        // which end as a rejected request and not with return code 66.
        if (month < 1 || month > 12) {
            warn(MONTH, "month " + std::to_string(month) + " is not 1 to 12; write the month 1-12 " + right_justified);
            stop_here(REJECTED);
            return false;
        }
        // The same precedence as settle_solar_index: a nonzero R12 wins, then a nonzero FLUX, else
        // R12 is 0. A negative R12 also counts as given.
        if (r12 != 0.0f) {
            read_as("solar index: R12 " + real_text(r12, 1) + " given, FLUX derived from it");
            if (flux != 0.0f) {
                warn(FLUX, "both R12 and FLUX are given; R12 is used and FLUX " + real_text(flux, 1) +
                               " is ignored; leave one of them 0");
            }
        } else if (flux != 0.0f) {
            read_as("solar index: FLUX " + real_text(flux, 1) + " given, R12 derived from it");
            // Tested only when R12 is 0, since FLUX is otherwise ignored. R12 comes from the
            // square root of 1123 FLUX + 95524: a flux of -85 leaves 69 under the root, but -86
            // leaves -1054, which has no root.
            if (!flux_has_r12(flux)) {
                warn(FLUX, "FLUX below -85.06 gives no R12; give a flux of 0 or more");
                stop_here(REJECTED);
                return false;
            }
        } else {
            read_as("solar index: R12 0 (both fields 0)");
        }
        // Stands outside the choice above because a negative R12 is still used; it is reported
        // without ending the reading.
        if (r12 < 0.0f) {
            warn(R12, "a negative R12 " + real_text(r12, 1) + "; sunspot numbers are 0 or more: drop the sign");
        }
        return true;
    }
};

}  // namespace

// Makes a new checker for each call, so the stop state and position of one text do not carry over
// to the next, and returns the result of run().
int check_world_input_text(std::string_view name, std::string_view bytes, std::string& listing) {
    WorldChecker checker(name, bytes, listing);
    return checker.run();
}

}  // namespace ionoplan
