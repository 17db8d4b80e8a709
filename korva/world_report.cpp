// Record layouts at each routine, in the editing of the fields they print
// (nX blanks, Aw text, Iw integer, Fw.d real).
#include "korva/world_report.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "model/characteristic_table.h"
#include "reportkit/dialogue.h"
#include "recordio/fields.h"
#include "reportkit/print_form.h"

namespace ionoplan {

namespace {

void write_text(RecordDevice& report, std::string_view text) { report.write_record(text); }

// The print form of a page's values: the table's for the median map, F6.1
// for the decile pages (and for a number the table does not give).
PrintForm map_value_form(int32_t characteristic, bool decile_page) {
    const CharacteristicEntry* entry = find_characteristic(characteristic);
    return decile_page || entry == nullptr ? PrintForm::F6_1 : entry->print_form;
}

void write_empty(RecordDevice& report, int count) {
    for (int k = 0; k < count; ++k) report.write_record(std::string_view{});
}

std::string_view month_name(const MonthSpec& spec) { return MONTH_NAMES[spec.month - 1]; }
std::string_view year_text(const MonthSpec& spec) { return std::string_view(spec.year_text, 4); }
std::string_view index_label(const MonthSpec& spec) { return INDEX_LABELS[given_index(spec) == SolarIndexKind::Flux ? 1 : 0]; }

// The tail shared by every heading: month name A4, nX, year text A4, 2X,
// index label A4, index value F5.1 (n is 1 on the foF2 headings, 2 elsewhere).
void append_month_and_index(RecordText& r, const MonthSpec& spec, int blanks_after_month) {
    append_text(r, month_name(spec), 4);
    append_blanks(r, blanks_after_month);
    append_text(r, year_text(spec), 4);
    append_blanks(r, 2);
    append_text(r, index_label(spec), 4);
    append_fixed(r, spec.index_value, 5, 1);
}

// The foF2 headings (median, lower and upper decile): text, 14X, month A4,
// 1X, year A4, 2X, index label A4, index F5.1, "  DATA SET B"; then "(DUDU)"
// printed over the gap after the text (positions 35-40).
void write_fof2_heading(RecordDevice& report, std::string_view text, const MonthSpec& spec) {
    RecordText& r = report.start_record();
    r += text;
    append_blanks(r, 14);
    append_month_and_index(r, spec, 1);
    r += "  DATA SET B";
    report.write_record(r);

    report.start_record();
    r += '+';
    append_blanks(r, 33);
    r += "(DUDU)";
    report.write_record(r);
}

// The heading of a median page of a characteristic other than foF2: the
// label and the words of its method, laid out by the method.
void write_other_heading(RecordDevice& report, const CharacteristicEntry& entry, const MonthSpec& spec) {
    RecordText& r = report.start_record();
    // The label and the method's words in one line; only the margins
    // differ with the method (blanks before the label, after the words).
    int before = 2, after = 3;
    if (entry.method == CharacteristicMethod::Foe) before = 7;
    if (entry.method == CharacteristicMethod::Fof1) before = 8, after = 8;
    append_blanks(r, before);
    append_text(r, entry.label, 14);
    append_blanks(r, 2);
    r += entry.method_words;
    append_blanks(r, after);
    append_month_and_index(r, spec, 2);
    if (is_map_characteristic(entry)) {
        append_blanks(r, 2);
        r += "DATA SET B";
    }
    report.write_record(r);
}

enum class PageKind { Median, Lower, Upper };

// Hour line: 36X, then "0" and h as I1 below 10, h as I2 from 10 on, then
// "00 U.T." (positions 37-45).
void write_hour_line(RecordDevice& report, int32_t hour) {
    write_empty(report, 2);
    RecordText& r = report.start_record();
    append_blanks(r, 36);
    if (hour < 10) {
        r += '0';
        append_integer(r, hour, 1);
    } else {
        append_integer(r, hour, 2);
    }
    r += "00 U.T.";
    report.write_record(r);
}

// LMT and LONG rows: two empty records, the label in positions 1-6, up to
// twelve values; the thirteenth repeats the record list (two empty records,
// the label, the value).
template <typename AppendValue>
void write_longitude_row(RecordDevice& report, std::string_view label, int count, AppendValue append_value) {
    int done = 0;
    do {
        write_empty(report, 2);
        RecordText& r = report.start_record();
        r += label;
        for (int k = 0; k < VALUES_PER_ROW_RECORD && done < count; ++k, ++done) append_value(r, done);
        report.write_record(r);
    } while (done < count);
}

void write_page(RecordDevice& report, PageKind kind, int32_t hour, const WorldGrid& grid, const MonthSpec& spec,
                const RequestFlags& flags, const WorldMaps& maps) {
    // Title and the heading statement (" ", empty record, heading).
    write_text(report, PROGRAM_TITLE_RECORD);
    write_empty(report, 1);
    write_text(report, " ");
    write_empty(report, 1);
    switch (kind) {
    case PageKind::Median:
        if (flags.characteristic == 1) {
            write_fof2_heading(report, "  MEDIAN foF2 (MHz) NARVE COEFF'S", spec);
        } else {
            write_other_heading(report, *find_characteristic(flags.characteristic), spec);
        }
        break;
    case PageKind::Lower:
        write_fof2_heading(report, "    LD foF2 (MHz) NARVE COEFF'S", spec);
        break;
    case PageKind::Upper:
        write_fof2_heading(report, "     UD foF2 (MHz) NARVE COEFF'S", spec);
        break;
    }
    write_hour_line(report, hour);

    const int longitudes = grid.longitude_count > 0 ? grid.longitude_count : 0;
    write_longitude_row(report, "   LMT", longitudes, [&](RecordText& r, int i) {
        r.advance_to(put_integer_field(r.room(16), maps.local_times[i], 6));
    });
    write_longitude_row(report, "  LONG", longitudes,
                        [&](RecordText& r, int i) { append_fixed(r, grid.east_longitudes[i], 6, 1); });
    write_empty(report, 1);
    write_text(report, "   LAT");

    const float(*values)[MAX_LATITUDES] = kind == PageKind::Median  ? maps.median
                                          : kind == PageKind::Lower ? maps.lower
                                                                    : maps.upper;
    // One latitude row: its F6.1 and up to twelve values, built through one
    // pointer in room made for the whole record (the fields' 16-byte stores
    // included), with the form's writer inline in the loop.
    constexpr std::size_t ROW_ROOM = 6 * (1 + VALUES_PER_ROW_RECORD) + 16;
    with_print_form(map_value_form(flags.characteristic, kind != PageKind::Median), [&](auto form) {
        constexpr PrintForm FORM = decltype(form)::value;
        for (int j = 0; j < grid.latitude_count; ++j) {
            RecordText& r = report.start_record();
            char* at = put_fixed_field(r.room(ROW_ROOM), grid.latitudes[j], 6, 1);
            int i = 0;
            for (; i < longitudes && i < VALUES_PER_ROW_RECORD; ++i) at = put_print_form<FORM>(at, values[i][j]);
            r.advance_to(at);
            report.write_record(r);
            // The thirteenth longitude: the row statement starts again, so its
            // value stands in the first field of a second record, the latitude
            // field (F6.1). An integer map (4, 5, 6) keeps its I6 there: an
            // integer in a real field would print nothing the reader could use.
            if (i < longitudes) {
                RecordText& second = report.start_record();
                char* room = second.room(16);
                second.advance_to(FORM == PrintForm::I6_NEAREST ? put_print_form<FORM>(room, values[i][j])
                                                                : put_fixed_field(room, values[i][j], 6, 1));
                report.write_record(second);
            }
        }
    });
}

}  // namespace

// The print form of the characteristic table; decile pages are foF2 (F6.1).
void append_map_value(RecordText& record, float value, int32_t characteristic, bool decile_page) {
    append_print_form(record, map_value_form(characteristic, decile_page), value);
}

void write_run_header(RecordDevice& report, const RunDate& date) {
    write_run_header_records(report, date,
                             {"DATE OF RUN PROGRAM TIRPA-KORVA NARVE DISK SET B", 4, 16,
                              "MAX. SUNSPOT NO.=150.0 FOR foF2 (NARVE REC. 434)"});
}

void write_map_pages(RecordDevice& report, int32_t hour, const WorldGrid& grid, const MonthSpec& spec,
                     const RequestFlags& flags, const WorldMaps& maps) {
    write_page(report, PageKind::Median, hour, grid, spec, flags, maps);
    if (flags.with_deciles) {
        write_page(report, PageKind::Lower, hour, grid, spec, flags, maps);
        write_page(report, PageKind::Upper, hour, grid, spec, flags, maps);
    }
}

void write_final_page(RecordDevice& report) { report.write_record("1"); }

}  // namespace ionoplan
