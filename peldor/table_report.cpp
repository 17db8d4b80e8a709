// Record layouts at each routine, in the editing of the fields they print
// (nX blanks, Aw text, Iw integer, Fw.d real).
#include "peldor/table_report.h"

#include <string>

#include "model/characteristic_table.h"
#include "reportkit/dialogue.h"
#include "recordio/fields.h"
#include "reportkit/print_form.h"

namespace ionoplan {

namespace {

constexpr const char* TABLE_MONTH_NAMES[TABLE_MONTHS] = {" JAN", " FEB", " MAR", " APR", " MAY", "JUNE",
                                                         "JULY", " AUG", "SEPT", " OCT", " NOV", " DEC"};
// " R12" for R12 values, " PHI" for fluxes (every index code but 0).
constexpr const char* TABLE_INDEX_LABELS[2] = {" R12", " PHI"};
// The two title words of the lower- and of the upper-decile page.
constexpr const char* DECILE_TITLE_WORDS[2][2] = {{"   LOWER", " DECILE "}, {"   UPPER", " DECILE "}};

void write_empty(RecordDevice& report, int count) {
    for (int k = 0; k < count; ++k) report.write_record(std::string_view{});
}

// "+", nX, "(DUDU)": printed over the gap of the title before it.
void write_dudu(RecordDevice& report, int blanks) {
    RecordText& r = report.start_record();
    r += '+';
    append_blanks(r, blanks);
    r += "(DUDU)";
    report.write_record(r);
}

enum class PageKind { Median, LowerDecile, UpperDecile };

// The title of foE and foF1, which need no coefficients: 13X, the label,
// nX and where the values come from.
void append_method_title(RecordText& r, const CharacteristicEntry& entry, int blanks) {
    append_blanks(r, 13);
    r += entry.label;
    append_blanks(r, blanks);
    r += entry.method_words;
}

// The title record (and the overprint record where there is one) of a page.
void write_title(RecordDevice& report, const CharacteristicEntry& entry, PageKind kind) {
    RecordText& r = report.start_record();
    if (kind != PageKind::Median) {
        // 6X, the two decile words, the first four characters of the foF2
        // label, 2X, the coefficient words, 16X, "DISK SET B".
        const char* const* words = DECILE_TITLE_WORDS[kind == PageKind::LowerDecile ? 0 : 1];
        const CharacteristicEntry* fof2 = find_characteristic(1);
        append_blanks(r, 6);
        r += words[0];
        r += words[1];
        append_text(r, fof2->label, 4);
        append_blanks(r, 2);
        r += fof2->method_words;
        append_blanks(r, 16);
        r += "DISK SET B";
        report.write_record(r);
        write_dudu(report, 51);
        return;
    }
    switch (entry.method) {
        case CharacteristicMethod::Foe:
            append_method_title(r, entry, 5);
            break;
        case CharacteristicMethod::Fof1:
            append_method_title(r, entry, 17);
            break;
        case CharacteristicMethod::Map:
            append_blanks(r, 7);
            if (entry.number == 1) r += "MEDIAN ";
            r += entry.label;
            append_blanks(r, 2);
            r += entry.method_words;
            append_blanks(r, 14);
            r += "DISK SET B";
            break;
    }
    report.write_record(r);
    if (entry.number == 1) write_dudu(report, 53);
}

void write_page(RecordDevice& report, const TablePlace& place, const MonthlyIndex& index,
                const CharacteristicEntry& entry, PageKind kind, const float (&values)[TABLE_MONTHS][MAX_TABLE_HOURS]) {
    RecordText& r = report.start_record();
    r += '1';
    append_blanks(r, 18);
    r += "PROGRAM 'TIRPA-PELDOR'  VERS-MF FEB 95";
    report.write_record(r);
    write_empty(report, 3);
    write_title(report, entry, kind);

    // "0", 6X, "LATITUDE  ", F6.1, 6X, "LONGITUDE  ", F6.1, 5X, the station
    // name A20, 3X, the year text A4.
    report.start_record();
    r += '0';
    append_blanks(r, 6);
    r += "LATITUDE  ";
    append_fixed(r, place.latitude, 6, 1);
    append_blanks(r, 6);
    r += "LONGITUDE  ";
    append_fixed(r, place.longitude, 6, 1);
    append_blanks(r, 5);
    r.append(place.title_text, sizeof place.title_text);
    append_blanks(r, 3);
    r.append(index.year_text, sizeof index.year_text);
    report.write_record(r);
    write_empty(report, 2);

    // "0", 7X, then each month name A4 followed by 2X.
    report.start_record();
    r += '0';
    append_blanks(r, 7);
    for (const char* name : TABLE_MONTH_NAMES) {
        r += name;
        append_blanks(r, 2);
    }
    report.write_record(r);

    // "0 ", the index label A4, the twelve values F6.1.
    report.start_record();
    r += "0 ";
    r += TABLE_INDEX_LABELS[table_index(index) == SolarIndexKind::R12 ? 0 : 1];
    for (float value : index.index_values) append_fixed(r, value, 6, 1);
    report.write_record(r);
    write_empty(report, 1);
    report.write_record("    UT");

    // " ", the hour F5.1, the twelve months.
    for (int h = 0; h < place.hour_count; ++h) {
        report.start_record();
        r += ' ';
        append_fixed(r, place.hours[h], 5, 1);
        for (int m = 0; m < TABLE_MONTHS; ++m) append_print_form(r, entry.print_form, values[m][h]);
        report.write_record(r);
    }
}

}  // namespace

void write_hour_month_header(RecordDevice& report, const RunDate& date) {
    write_run_header_records(report, date,
                             {"DATE OF RUN PROGRAM TIRPA-PELDOR NARVE DISK SET B", 6, 19,
                              "MAX. SUNSPOT NO.=150.0 FOR FOF2 (NARVE REC. 434)"});
}

void write_hour_month_tables(RecordDevice& report, const TablePlace& place, const MonthlyIndex& index,
                             const MapRequest& request, const HourMonthTables& tables) {
    const CharacteristicEntry& entry = working_characteristic(*find_characteristic(request.characteristic));
    write_page(report, place, index, entry, PageKind::Median, tables.median);
    if (tables.with_deciles) {
        write_page(report, place, index, entry, PageKind::LowerDecile, tables.lower);
        write_page(report, place, index, entry, PageKind::UpperDecile, tables.upper);
    }
}

void write_hour_month_final_page(RecordDevice& report) { report.write_record("1"); }

}  // namespace ionoplan
