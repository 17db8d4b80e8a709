/*
 * Checks a coefficient file held in memory and reports the result as text lines with two counts.
 * check_file_bytes scans the framing, judges the file as a whole, then hands each whole record to
 * check_record, which decodes it as a map of the shape fixed for its number and passes that map to
 * check_header. Findings travel as plain strings, and their prefix, problem or note, is what the
 * counts and the ok mark are taken from.
 */
#include "kvdlib/check.h"

#include <cmath>
#include <cstdio>

#include "kvdlib/text_form.h"
#include "model/coefficient_file.h"
#include "model/records.h"
#include "model/characteristic_table.h"

namespace ionoplan::kvd {

namespace {

// check_file_bytes recognises a problem by the exact text "problem:" at the start of a finding, so
// this prefix and the tests there must change together.
std::string problem(const std::string& text) { return "problem: " + text; }
std::string note(const std::string& text) { return "note: " + text; }

// The characteristics whose map is record `record`, as "7" or "1, 2".
std::string characteristics_of(int record, int* max_order) {
    std::string list;
    for (const CharacteristicEntry& entry : CHARACTERISTIC_TABLE) {
        if (entry.record != record) continue;
        if (!list.empty()) list += ", ";
        list += std::to_string(entry.number);
        // When several characteristics share a record, the order of the last one in the table is
        // kept; with no match the caller's value stays.
        if (max_order != nullptr) *max_order = entry.max_order;
    }
    return list;
}

std::string float_text(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
    return text;
}

// The model's own header check (every fault it would reject the map for),
// then what kvdtool asks of a well-made file beyond it: the last function is
// N2 and the harmonics fill the record's Fourier terms.
void check_header(int number, const MapRecord& map, std::vector<std::string>& findings) {
    const auto& h = map.header;
    int32_t header[HEADER_ENTRIES];
    for (int k = 0; k < HEADER_ENTRIES; ++k) header[k] = h[static_cast<std::size_t>(k)];
    for_each_header_fault(header, map.fourier_terms, map.geo_functions,
                          [&](const std::string& fault) { findings.push_back(problem(fault)); });
    // Entry 9 counts functions from 0, so it should be N2 - 1: with 76 functions and h[8] = 70 the
    // message sets 71 against 76. Only a shortfall from a non-negative entry is reported here.
    if (h[8] >= 0 && h[8] < map.geo_functions - 1) {
        findings.push_back(problem("header entry 9 + 1 is " + std::to_string(static_cast<long long>(h[8]) + 1) +
                                   ", the record has " + std::to_string(map.geo_functions) + " geographic functions"));
    }
    // N1 is one constant term plus a sine and cosine pair per harmonic, so 13 terms make 6
    // harmonics.
    const int harmonics = (map.fourier_terms - 1) / 2;
    if (h[9] >= 0 && h[9] < harmonics) {
        findings.push_back(problem("header entry 10 is " + std::to_string(h[9]) + " UT harmonics, " +
                                   std::to_string(map.fourier_terms) + " Fourier terms make " +
                                   std::to_string(harmonics)));
    }
    // -1 survives when no characteristic uses the record, and that turns the test below off. An
    // order of 8 does too, since entry 9 then already is the limit.
    int max_order = -1;
    const std::string users = characteristics_of(number, &max_order);
    if (max_order >= 0 && max_order < 8 && h[8] > h[static_cast<std::size_t>(max_order)]) {
        int highest = max_order;
        // Order m adds functions only where its entry exceeds the one before, so this finds the
        // highest order that really has some.
        for (int m = max_order + 1; m <= 8; ++m) {
            if (h[static_cast<std::size_t>(m)] > h[static_cast<std::size_t>(m - 1)]) highest = m;
        }
        // h[max_order] is the last function evaluated, counted from 0, so + 2 gives the first one
        // above it counted from 1: entries 60 and 75 give functions 62-76. The sums are 64-bit
        // because header values come straight from the file and may lie at the int32 limit.
        findings.push_back(note("functions " + std::to_string(std::int64_t{h[static_cast<std::size_t>(max_order)]} + 2) +
                                "-" + std::to_string(std::int64_t{h[8]} + 1) + " are of longitude order up to " +
                                std::to_string(highest) + ", above the order " + std::to_string(max_order) +
                                " that characteristic " + users + " evaluates"));
    }
    for (int k = 10; k < MAP_HEADER_ENTRIES; ++k) {
        if (h[static_cast<std::size_t>(k)] != 0) {
            findings.push_back(note("header entries 11-20 are not all zero (they are not used)"));
            break;
        }
    }
}

}  // namespace

// The size tests depend on their order: a placeholder is also too short for a map, so it must be
// recognised before decoding is tried. Each early return leaves a summary with the size but no
// header or value range.
void check_record(int number, const Bytes& data, std::string& summary, std::vector<std::string>& findings) {
    int terms = 0, functions = 0;
    if (!fixed_record_shape(number, terms, functions)) {
        summary = std::to_string(data.size()) + " bytes";
        findings.push_back(note("records after 9 are never read"));
        return;
    }
    const std::size_t needed = map_record_bytes({terms, functions});
    summary = std::to_string(terms) + " x " + std::to_string(functions) + ", " + std::to_string(data.size()) + " bytes";
    if (data.size() == PLACEHOLDER_RECORD_BYTES) {
        findings.push_back(note("placeholder, no map: a request for it ends with record too short"));
        return;
    }
    if (data.size() < PLACEHOLDER_RECORD_BYTES) {
        findings.push_back(problem("only " + std::to_string(data.size()) +
                                   " bytes: a load of a later record cannot skip it (4 bytes are read)"));
        return;
    }
    MapRecord map;
    if (!decode_map_record(data, terms, functions, map)) {
        findings.push_back(problem("record too short: a " + std::to_string(terms) + " x " + std::to_string(functions) +
                                   " map needs " + std::to_string(needed) + " bytes"));
        return;
    }
    summary += ", header";
    for (int k = 0; k < 10; ++k) summary += " " + std::to_string(map.header[static_cast<std::size_t>(k)]);
    std::size_t bad = 0;
    std::size_t first_bad = 0;
    bool any_finite = false;
    float low = 0, high = 0;
    for (std::size_t k = 0; k < map.values.size(); ++k) {
        const float value = map.values[k];
        // NaN and infinities are counted but kept out of the range. The first finite value sets
        // both ends, so the initial zeros do not widen it.
        if (!std::isfinite(value)) {
            if (bad++ == 0) first_bad = k;
            continue;
        }
        if (!any_finite || value < low) low = value;
        if (!any_finite || value > high) high = value;
        any_finite = true;
    }
    if (any_finite) summary += ", values " + float_text(low) + " .. " + float_text(high);
    check_header(number, map, findings);
    if (bad > 0) {
        // Values run by term fastest, then function, then level, so division splits the index.
        // With 13 terms and 76 functions a level holds 988 values, and index 1000 is level 2,
        // function 1, term 13.
        const std::size_t per_level = static_cast<std::size_t>(terms) * static_cast<std::size_t>(functions);
        const std::size_t level = first_bad / per_level + 1;
        const std::size_t function = first_bad % per_level / static_cast<std::size_t>(terms) + 1;
        const std::size_t term = first_bad % static_cast<std::size_t>(terms) + 1;
        findings.push_back(problem(std::to_string(bad) + " values are not finite numbers (first: level " +
                                   std::to_string(level) + ", function " + std::to_string(function) + ", term " +
                                   std::to_string(term) + ")"));
    }
    if (data.size() > needed) {
        findings.push_back(note(std::to_string(data.size() - needed) + " bytes after the coefficients (never read)"));
    }
}

CheckReport check_file_bytes(const Bytes& bytes, const std::string& name) {
    CheckReport report;
    const ScanResult scan = scan_file(bytes);
    std::vector<std::string> file_findings;
    if (!scan.problem.empty()) file_findings.push_back(problem("framing: " + scan.problem));
    // A framing fault stops the scan early, so a missing end mark is reported only when the
    // framing held; the record count below is judged under the same condition.
    if (scan.problem.empty() && !scan.end_mark) {
        file_findings.push_back(problem("the file ends without the end-of-file mark 0x82"));
    }
    if (scan.bytes_after_end_mark > 0) {
        file_findings.push_back(problem(std::to_string(scan.bytes_after_end_mark) +
                                        " bytes after the end-of-file mark"));
    }
    const int count = static_cast<int>(scan.records.size());
    if (scan.problem.empty()) {
        if (count == 0) {
            file_findings.push_back(problem("no records"));
        } else if (count < 9) {
            std::string missing;
            for (int r = count + 1; r <= 9; ++r) {
                const std::string users = characteristics_of(r, nullptr);
                // A record that no characteristic uses is left out of the list, as its absence
                // ends no request.
                if (users.empty()) continue;
                if (!missing.empty()) missing += ", ";
                missing += users;
            }
            file_findings.push_back(note("records " + std::to_string(count + 1) + "-9 are absent" +
                                         (missing.empty() ? std::string() : ": characteristics " + missing +
                                                                                " end with end of file")));
        }
    }

    std::string head = name + ": " + std::to_string(count) + " record" + (count == 1 ? "" : "s");
    for (const std::string& finding : file_findings) head += "; " + finding;
    report.lines.push_back(head);
    auto tally = [&report](const std::vector<std::string>& findings) {
        for (const std::string& finding : findings) {
            if (finding.rfind("problem:", 0) == 0) ++report.problems; else ++report.notes;
        }
    };
    tally(file_findings);

    for (int r = 0; r < count; ++r) {
        const ScannedRecord& record = scan.records[static_cast<std::size_t>(r)];
        std::string summary;
        std::vector<std::string> findings;
        // A 256-byte record framed as 128, 128 and 0 differs from the normal 128 and 128 but
        // yields the same data, so this is only a note.
        if (record.blocks != normal_block_plan(record.data.size())) {
            findings.push_back(note("framed in " + std::to_string(record.blocks.size()) +
                                    " blocks other than the normal way (readable all the same)"));
        }
        check_record(r + 1, record.data, summary, findings);
        std::string line = name + ": record " + std::to_string(r + 1) + ": " + summary;
        bool has_problem = false;
        for (const std::string& finding : findings) {
            line += "; " + finding;
            has_problem = has_problem || finding.rfind("problem:", 0) == 0;
        }
        // Notes do not withhold the ok; only a problem does.
        if (!has_problem) line += "; ok";
        report.lines.push_back(line);
        tally(findings);
    }
    return report;
}

}  // namespace ionoplan::kvd
