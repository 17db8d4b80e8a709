// ionpath's positions, lists, runs and outputs (see path_run.h).
#include "ionpath/path_run.h"

#include "ionpath/json_string.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command_line.h"
#include "ionoplan/error.h"
#include "platform/run_failure.h"
#include "platform/version.h"

namespace ionoplan::ionpath {

namespace {

// Reads positions, lists and names from text into a Request's parts, fills a Run from a Request,
// and renders a Run as tables, CSV or JSON. compute() is the one step that loads coefficients and
// evaluates circuits; the renderers read the finished Run and select the requested hours from its
// full days. They expect at least one month and hours within 0..23, which parse_int_list ensures
// for the program. Parsing failures are thrown as UsageError with the option or position named,
// while errors of the library pass through compute() untouched.
constexpr const char* MONTH_NAMES[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
// The column headings of peldor's hour x month tables.
constexpr const char* MONTH_COLUMNS[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUNE",
                                           "JULY", "AUG", "SEPT", "OCT", "NOV", "DEC"};

// The pattern must hold exactly one conversion for a double; whole numbers passed in are
// converted, which is why hours are printed with patterns such as %3.0f. A result longer than 63
// characters is cut by snprintf.
std::string format(const char* pattern, double a) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

// Strips spaces and tabs at both ends and nothing else, so a line break stays and makes a number
// unreadable. A text of blanks alone gives an empty string.
std::string trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    return std::string(text.substr(first, last - first));
}

// A whole decimal number, all of the text; false otherwise.
bool read_double(std::string_view text, double& value) {
    // The trimmed copy has to outlive the call below, because from_chars works on pointers into
    // it.
    const std::string t = trim(text);
    if (t.empty()) return false;
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    // from_chars does not take a leading plus sign, so it is stepped over here and "+51.5" reads
    // as 51.5.
    if (*begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    // Requiring the end of the text refuses "51.5N", of which from_chars would read the first four
    // characters. The finite test refuses "inf" and "nan", which it does accept. The value may
    // already have been overwritten when the result is false.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// The sign becomes a letter: -33.87 and 151.21 print as "33.8700 S, 151.2100 E". Zero counts as
// north and east.
std::string position_text(GeoPoint p) {
    return format("%.4f", std::fabs(p.lat_deg)) + (p.lat_deg < 0.0f ? " S, " : " N, ") +
           format("%.4f", std::fabs(p.lon_deg)) + (p.lon_deg < 0.0f ? " W" : " E");
}

// The name is copied into the returned string, so nothing refers to the local buffer after the
// return.
std::string mode_text(const Mode& mode) {
    char text[16];
    return mode_name(mode, text);
}

// The role of a control point; the long-path method's points are T+dM/2 and R-dM/2.
std::string role_text(const CircuitHour& hour, const ControlPoint& point) {
    // The test is on the hour's basic mode, because the points carry the same two role values
    // under either method and the role alone cannot tell them apart.
    if (hour.basic().long_path_method && point.role == ControlRole::TxPlusHalfHop) return "T+dM/2";
    if (hour.basic().long_path_method && point.role == ControlRole::RxMinusHalfHop) return "R-dM/2";
    return control_role_name(point.role);
}

// Reports name a coefficient file without its folder. A path with no slash is returned whole.
std::string file_name_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Quotes are added when the text holds a comma, a quote or a line feed. A typed position such as
// 51.5,-0.1 is therefore quoted and a locator is not.
std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        // A quote inside a quoted field is written twice, so 5" becomes "5""" with its enclosing
        // quotes.
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The lowest-order F2 modes over the run's hours, "2F2" or "1F2 to 2F2".
std::string hops_text(const Run& run) {
    // A positive count means the long-path method was used, and the scan of the separate modes
    // below is skipped.
    if (run.long_hops > 0) return std::to_string(run.long_hops) + "F2 (long-path method)";
    // The starting values lie outside the expected orders, so the first mode found replaces them.
    // An e_low still at 99 at the end means that no hour had an E mode.
    int low = 99;
    int high = 0;
    int e_low = 99;
    for (const MonthRun& month : run.months) {
        for (int h : run.request.hours) {
            const CircuitHour& hour = month.day[h];
            // The modes are taken to stand with the E modes first. The count of leading E modes is
            // then also the index of the first F2 mode, and the first entry of each group is read
            // as its lowest order.
            int first_f2 = 0;
            while (first_f2 < hour.mode_count && hour.modes[first_f2].layer == Layer::E) ++first_f2;
            if (first_f2 > 0 && hour.modes[0].hops < e_low) e_low = hour.modes[0].hops;
            if (first_f2 < hour.mode_count) {
                const int n0 = hour.modes[first_f2].hops;
                if (n0 < low) low = n0;
                if (n0 > high) high = n0;
            }
        }
    }
    // With first F2 modes of 2 hops in some hours and 3 in others, and E modes from 3 hops, the
    // text is "lowest-order F2 mode 2F2 to 3F2, E modes from 3E".
    std::string text = "lowest-order F2 mode " + std::to_string(low) + "F2";
    if (high != low) text += " to " + std::to_string(high) + "F2";
    if (e_low != 99) text += ", E modes from " + std::to_string(e_low) + "E";
    return text;
}

std::string index_text(const SolarIndex& index, const Request& request) {
    // The number that was given comes first and the one derived from it stands in brackets.
    if (index.given == IndexKind::Flux) return format("flux %.1f", index.flux) + format(" (R12 %.1f)", index.r12);
    std::string text = format("R12 %.1f (", index.r12);
    if (request.v2_ratio) {
        // index_value is the number as typed and index.r12 the converted one. A version 2 R12 of
        // 100 with a ratio of 0.7 reads "R12 70.0 (0.70 x version 2 R12 100.0; flux ...". The
        // bracket is closed by the return below in either case.
        text += format("%.2f x ", *request.v2_ratio) + format("version 2 R12 %.1f; ", request.index_value);
    }
    return text + format("flux %.1f)", index.flux);
}

// The three tables share this heading, so a change here shows in all of them. It ends with an
// empty line, after which the table's own text starts.
std::string header(const Run& run) {
    const Request& r = run.request;
    std::string text;
    text += "From  " + r.from_text + " (" + position_text(r.from) + ")\n";
    text += "To    " + r.to_text + " (" + position_text(r.to) + ")\n";
    text += std::string("Path  ") + (r.long_path ? "long" : "short") + format(" path, %.1f km", run.path.distance_km()) +
            format(", bearing %.1f deg at the transmitter", run.path.bearing_tx_deg()) +
            format(", %.1f deg at the receiver\n", run.path.bearing_rx_deg());
    text += "Hops  " + hops_text(run) + "\n";
    // One month is named together with its index. A table of months prints the index alone, and
    // the first month's will do because compute() gives the same index to each of them.
    if (!r.months_table) {
        const MonthRun& month = run.months.front();
        text += std::string("Month ") + MONTH_NAMES[month.month - 1] + ", " + index_text(month.index, r) + "\n";
    } else {
        text += "Index " + index_text(run.months.front().index, r) + "\n";
    }
    // An empty folder name stands for the current directory and is shown as a dot.
    text += "Set   " + (r.coeff_dir.empty() ? std::string(".") : r.coeff_dir) +
            (run.set_description.empty() ? "" : " (" + run.set_description + ")") + "\n\n";
    return text;
}

// Right-aligned in 7 characters to match the %7.3f and %7.2f cells below it. "20m" gets four
// blanks in front; an unnamed 7.05 becomes "7.050" with two.
std::string probability_heading(const Band& band) {
    std::string name = band.name[0] != '\0' ? std::string(band.name) : format("%.3f", band.mhz);
    while (name.size() < 7) name = " " + name;
    return name;
}

}  // namespace

// ---------------------------------------------------------------- reading

bool maidenhead_centre(std::string_view text, GeoPoint& centre) {
    // The length is settled first, so the characters indexed below exist. Blanks are not trimmed
    // here; parse_position does that before it calls.
    if (text.size() != 4 && text.size() != 6) return false;
    // Plain arithmetic on a to z, so the locale has no say in what counts as a letter.
    auto upper = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
    const char f1 = upper(text[0]);
    const char f2 = upper(text[1]);
    // A to R are 18 fields: 18 x 20 degrees cover the full circle and 18 x 10 degrees run from
    // pole to pole.
    if (f1 < 'A' || f1 > 'R' || f2 < 'A' || f2 > 'R') return false;
    if (text[2] < '0' || text[2] > '9' || text[3] < '0' || text[3] > '9') return false;
    // Field 20 x 10 degrees, square 2 x 1, subsquare 5' x 2.5' (1/12 x 1/24 degree).
    double lon = -180.0 + 20.0 * (f1 - 'A') + 2.0 * (text[2] - '0');
    // The sums so far give the south-west corner of the square. For IO91 that is -180 + 160 + 18 =
    // -2 in longitude and -90 + 140 + 1 = 51 in latitude.
    double lat = -90.0 + 10.0 * (f2 - 'A') + 1.0 * (text[3] - '0');
    if (text.size() == 6) {
        const char s1 = upper(text[4]);
        const char s2 = upper(text[5]);
        if (s1 < 'A' || s1 > 'X' || s2 < 'A' || s2 > 'X') return false;
        // The second term moves from the subsquare's corner to its centre. For IO91wm, w is 22, so
        // -2 + 22/12 + 1/24 = -0.125; m is 12, so 51 + 12/24 + 1/48 is about 51.5208.
        lon += (s1 - 'A') / 12.0 + 1.0 / 24.0;
        lat += (s2 - 'A') / 24.0 + 1.0 / 48.0;
    } else {
        // Without a subsquare the centre lies half a square further on, so IO91 gives longitude -1
        // and latitude 51.5.
        lon += 1.0;
        lat += 0.5;
    }
    // Written after all tests have passed, so a false return leaves the caller's point as it was.
    // The sums are kept in double and rounded once, here.
    centre.lat_deg = static_cast<float>(lat);
    centre.lon_deg = static_cast<float>(lon);
    return true;
}

GeoPoint parse_position(std::string_view text, const char* what) {
    const std::string t = trim(text);
    GeoPoint point;
    const std::size_t comma = t.find(',');
    // The comma decides how the text is read. Without one it can only be a locator, so a lone
    // number gets the message that names both forms.
    if (comma == std::string::npos) {
        if (maidenhead_centre(t, point)) return point;
        throw UsageError(std::string(what) + " '" + shown_text(t) +
                         "' is neither LAT,LON in degrees nor a Maidenhead locator of 4 or 6 characters (such as IO91wm)");
    }
    double lat = 0.0;
    double lon = 0.0;
    // The text is split at the first comma, so "1,2,3" leaves "2,3" for the longitude and
    // read_double refuses it. An empty half, as in "51.5,", fails in the same way.
    if (!read_double(std::string_view(t).substr(0, comma), lat) || !read_double(std::string_view(t).substr(comma + 1), lon)) {
        throw UsageError(std::string(what) + " '" + shown_text(t) + "' is not LAT,LON: two numbers in degrees with a comma between");
    }
    if (lat < -90.0 || lat > 90.0) {
        // The number is quoted from the text as typed, not printed back from the double, so the
        // user finds it again in the command line.
        throw UsageError(std::string(what) + " latitude " + trim(std::string_view(t).substr(0, comma)) +
                         " is outside -90..90 degrees");
    }
    // Longitudes counted 0..360 are accepted as well as -180..180. The value is stored as given,
    // so 200 stays 200 and is not turned into -160.
    if (lon < -360.0 || lon > 360.0) {
        throw UsageError(std::string(what) + " longitude " + trim(std::string_view(t).substr(comma + 1)) +
                         " is outside -360..360 degrees");
    }
    point.lat_deg = static_cast<float>(lat);
    point.lon_deg = static_cast<float>(lon);
    return point;
}

std::vector<int> parse_int_list(std::string_view text, int lo, int hi, const char* option) {
    std::vector<int> values;
    // The part views below point into this copy, and the messages quote it whole.
    const std::string all(text);
    // This throws, so the lines after a call run when the condition did not hold, although no
    // return or else shows it.
    auto fail = [&](const std::string& why) -> void {
        throw UsageError(std::string(option) + " '" + shown_text(all) + "': " + why);
    };
    auto whole = [&](std::string_view part) {
        const std::string t = trim(part);
        int value = 0;
        const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
        // Three cases are refused together: an empty part, a number too large for int, which
        // from_chars reports in ec, and characters left over, as in "3x".
        if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size()) fail("'" + shown_text(t) + "' is not a whole number");
        // Each end of a range passes this test before the range is expanded, which bounds the loop
        // below to at most hi - lo + 1 steps.
        if (value < lo || value > hi) fail(std::to_string(value) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        return value;
    };
    std::size_t start = 0;
    // The comparison includes the end of the text so that an empty last part is still seen. "1,3,"
    // and an empty text both reach whole() with nothing to read and fail there, so a returned list
    // has at least one value.
    while (start <= all.size()) {
        std::size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        const std::string_view part = std::string_view(all).substr(start, end - start);
        // The search starts at the second character, so a leading minus belongs to the number.
        // "-1" is then reported as outside the range instead of being split as one.
        const std::size_t dash = part.find('-', 1);
        int first = 0;
        int last = 0;
        if (dash == std::string_view::npos) {
            first = last = whole(part);
        } else {
            first = whole(part.substr(0, dash));
            last = whole(part.substr(dash + 1));
            if (last < first) fail("the range " + std::to_string(first) + "-" + std::to_string(last) + " runs backwards");
        }
        // Values keep the place where they first appear: "6-9,8,3" gives 6, 7, 8, 9, 3. The plain
        // search through the list is enough, since it cannot grow beyond the numbers from lo to
        // hi.
        for (int v = first; v <= last; ++v) {
            bool seen = false;
            for (int w : values) seen = seen || w == v;
            if (!seen) values.push_back(v);
        }
        // When the last part has been read, end is the length of the text, so this passes it and
        // ends the loop.
        start = end + 1;
    }
    return values;
}

std::vector<float> parse_frequencies(std::string_view text) {
    std::vector<float> values;
    const std::string all(text);
    std::size_t start = 0;
    // As in parse_int_list, the end is included so that a trailing comma is refused as an empty
    // number.
    while (start <= all.size()) {
        std::size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        double value = 0.0;
        const std::string part = trim(std::string_view(all).substr(start, end - start));
        if (!read_double(part, value)) throw UsageError("--freq '" + shown_text(all) + "': '" + shown_text(part) + "' is not a number");
        // The range is tested on the double, before it is narrowed to float; 0 itself is outside
        // and 100 is allowed.
        if (!(value > 0.0 && value <= 100.0)) throw UsageError("--freq: " + part + " MHz is outside 0..100 MHz");
        // Repeated frequencies are kept, in the order given, so each one typed has its own column
        // in the table.
        values.push_back(static_cast<float>(value));
        start = end + 1;
    }
    return values;
}

// The names match exactly, in lower case. Each band here has a non-empty name, which makes
// frequency_table print the frequencies on a second heading line.
std::vector<Band> named_bands(std::string_view name) {
    if (name == "ham") {
        return {{"160m", 1.8f},  {"80m", 3.5f},     {"60m", 5.3f}, {"40m", 7.0f},    {"30m", 10.1f},
                {"20m", 14.0f},  {"17m", 18.068f},  {"15m", 21.0f}, {"12m", 24.89f}, {"10m", 28.0f}};
    }
    if (name == "broadcast") {
        return {{"120m", 2.3975f}, {"90m", 3.3f},    {"75m", 3.95f},  {"60m", 4.905f}, {"49m", 6.05f},
                {"41m", 7.325f},   {"31m", 9.65f},   {"25m", 11.85f}, {"22m", 13.72f}, {"19m", 15.45f},
                {"16m", 17.69f},   {"15m", 18.96f},  {"13m", 21.65f}, {"11m", 25.885f}};
    }
    return {};
}

// The match is exact and in lower case. On false the caller's quantity is left alone, so a default
// set earlier survives.
bool parse_quantity(std::string_view text, Quantity& quantity) {
    struct Entry {
        const char* name;
        Quantity q;
    };
    constexpr Entry ENTRIES[] = {{"bmuf", Quantity::Bmuf},   {"opmuf", Quantity::Opmuf}, {"fot", Quantity::Fot},
                                 {"hpf", Quantity::Hpf},     {"muf90", Quantity::Muf90}, {"muf10", Quantity::Muf10}};
    for (const Entry& e : ENTRIES) {
        if (text == e.name) {
            quantity = e.q;
            return true;
        }
    }
    return false;
}

// There is no default case, so a compiler that warns about switches can point out an enumerator
// added without a name. The return after the switch serves a value outside the enumeration.
const char* quantity_name(Quantity q) {
    switch (q) {
        case Quantity::Bmuf: return "BMUF";
        case Quantity::Opmuf: return "OPMUF";
        case Quantity::Fot: return "FOT";
        case Quantity::Hpf: return "HPF";
        case Quantity::Muf90: return "MUF90";
        case Quantity::Muf10: return "MUF10";
    }
    return "?";
}

// A new quantity needs a line here, in quantity_name and in parse_quantity; the last one makes it
// reachable from --show.
float quantity_of(const CircuitHour& hour, Quantity q) {
    switch (q) {
        case Quantity::Bmuf: return hour.bmuf;
        case Quantity::Opmuf: return hour.opmuf;
        case Quantity::Fot: return hour.fot;
        case Quantity::Hpf: return hour.hpf;
        case Quantity::Muf90: return hour.muf90;
        case Quantity::Muf10: return hour.muf10;
    }
    return 0.0f;
}

// ---------------------------------------------------------------- computing

Run compute(const Request& request) {
    // The values follow the order of Run's members, so reordering the struct changes what is set
    // here. The request is copied in, which lets the renderers work from the Run alone. Path may
    // throw for two positions without a great circle, and that happens before a file is opened.
    Run run{request, Path(request.from, request.to, request.long_path), 0, {}, {}, {}};
    {
        const std::string name = (request.coeff_dir.empty() ? std::string(".") : request.coeff_dir) + "/COEFFSET.TXT";
        // The description is optional: if the file cannot be opened or is empty, the text stays
        // empty and the outputs leave the name out or show it as empty.
        if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
            // fgets reads at most 255 characters, so a longer first line is cut there.
            char line[256];
            if (std::fgets(line, sizeof line, file) != nullptr) {
                run.set_description = line;
                // Both characters are removed, so a file with CR LF line ends gives the same
                // description as one with LF.
                while (!run.set_description.empty() &&
                       (run.set_description.back() == '\n' || run.set_description.back() == '\r')) {
                    run.set_description.pop_back();
                }
            }
            std::fclose(file);
        }
    }
    const CoefficientSet set(request.coeff_dir, 1);
    // Converted once and shared by all the months. The flux is tested first, then the presence of
    // v2_ratio; a plain R12 is what remains.
    const SolarIndex index = request.by_flux    ? index_from_flux(request.index_value)
                             : request.v2_ratio ? index_from_r12(R12Version2{.r12_v2 = request.index_value,
                                                                             .v2_ratio = *request.v2_ratio})
                                                : index_from_r12(request.index_value);
    for (int month : request.months) {
        // The reference is good for this pass of the loop. The next emplace_back may move the
        // vector's elements, so it must not be kept beyond it.
        MonthRun& m = run.months.emplace_back();
        m.month = month;
        m.index = index;
        const Circuit circuit(set, run.path, month, index, request.options);
        // Each month overwrites this, so the Run keeps the count of the last month.
        run.long_hops = circuit.long_path_hops();
        // The whole day is computed whatever hours were asked for. The renderers then index day[]
        // by UT hour, so UT 6 is day[6] even if it is the first hour in the request.
        circuit.evaluate_day(m.day);
        // The digest of the bytes the maps were read from, not of the file
        // read again (which may have changed since).
        run.files.emplace_back(set.month_file(month).string(), set.month_file_sha256(month));
    }
    return run;
}

// ---------------------------------------------------------------- texts

std::string shortest(float value) {
    // to_chars may write a NaN with a sign; this gives a single spelling.
    if (std::isnan(value)) return "nan";
    char text[32];
    // Without a format or precision to_chars writes the shortest text that reads back to the same
    // float, with a point in any locale. The float 0.1 gives "0.1", where printing nine digits
    // would give 0.100000001. No terminating zero is written, so the string is built from the
    // returned end.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string hour_table(const Run& run) {
    std::string text = header(run);
    text += "Frequencies in MHz. BMUF basic MUF (half the days of the month), MUF90 and MUF10 exceeded on 90 % and\n"
            "10 % of the days, OPMUF operational MUF, FOT frequency of optimum traffic, HPF highest probable\n"
            "frequency; MODE the mode of the basic MUF.\n\n";
    // The widths belong to the rows below: 3 characters for the hour, then six columns of 8. The
    // values in the row's list must keep the order of these headings.
    text += " UT    BMUF   MUF90   MUF10   OPMUF     FOT     HPF  MODE\n";
    for (int h : run.request.hours) {
        // This table is printed for --month, where the run holds exactly one month.
        const CircuitHour& hour = run.months.front().day[h];
        text += format("%3.0f", h);
        for (float v : {hour.bmuf, hour.muf90, hour.muf10, hour.opmuf, hour.fot, hour.hpf}) text += format("%8.2f", v);
        text += "  " + mode_text(hour.basic()) + "\n";
    }
    return text;
}

std::string months_table(const Run& run) {
    std::string text = header(run);
    text += std::string("\n      ") + quantity_name(run.request.show) + " (MHz)\n\n      ";
    for (const MonthRun& m : run.months) {
        const std::string column = MONTH_COLUMNS[m.month - 1];
        // Right-aligned in 6 characters like the cells below. The longest headings have 4; one of
        // more than 6 would make the unsigned subtraction wrap to a huge count.
        text += std::string(6 - column.size(), ' ') + column;
    }
    text += "\n\n  R12";
    for (const MonthRun& m : run.months) text += format("%6.1f", m.index.r12);
    text += "\n\n   UT\n";
    for (int h : run.request.hours) {
        // Five characters and a blank make the same six as the indent in front of the month
        // headings, so UT 5 prints as "  5.0 " and the columns line up.
        text += format("%5.1f", h) + " ";
        // Hours run down and months across, so each row takes one hour from every month's day.
        for (const MonthRun& m : run.months) text += format("%6.1f", quantity_of(m.day[h], run.request.show));
        text += "\n";
    }
    return text;
}

std::string frequency_table(const Run& run) {
    std::string text = header(run);
    text += "The probability that each frequency is supported on a day of the month, by hour (1.00 on every day,\n"
            "0.50 on half of them).\n\n";
    text += " UT   BMUF";
    for (const Band& band : run.request.bands) text += probability_heading(band);
    text += "\n";
    bool named = false;
    // One named band is enough to call for the second heading line. Typed frequencies already show
    // their number in the first line, so it would repeat them.
    for (const Band& band : run.request.bands) named = named || band.name[0] != '\0';
    if (named) {
        // Ten characters, the width of the hour and the BMUF columns together, so the frequencies
        // stand under their band names.
        text += "    (MHz) ";
        for (const Band& band : run.request.bands) text += format("%7.3f", band.mhz);
        text += "\n";
    }
    for (int h : run.request.hours) {
        const CircuitHour& hour = run.months.front().day[h];
        text += format("%3.0f", h) + format("%7.2f", hour.bmuf);
        // The probability is worked out here from the finished hour; the Run does not store it.
        // The CSV and JSON writers ask for it in the same way.
        for (const Band& band : run.request.bands) text += format("%7.2f", hour.probability(band.mhz));
        text += "\n";
    }
    return text;
}

std::string detail_text(const Run& run) {
    std::string text;
    for (const MonthRun& m : run.months) {
        for (int h : run.request.hours) {
            const CircuitHour& hour = m.day[h];
            // Each hour gives one summary line and two small tables, for the control points and
            // for the modes. Months form the outer loop, so with --months the hours of one month
            // stay together.
            text += "\n" + std::string(MONTH_NAMES[m.month - 1]) + format(", UT %02.0f: ", h) + "BMUF " +
                    format("%.2f", hour.bmuf) + " MHz (" + mode_text(hour.basic()) + "), " +
                    (hour.day ? "day" : "night") + " at mid-path, Rop " + format("%.3f", hour.rop) +
                    ", deciles " + format("%.3f", hour.lower_ratio) + "/" + format("%.3f", hour.upper_ratio) +
                    ", hr " + format("%.1f", hour.reflection_height_km) + " km, dmax " +
                    format("%.1f", hour.mid_dmax_km) + " km\n";
            text += "  point      latitude longitude    foF2 M(3000)F2    foE     fH     LT\n";
            // point_count, and mode_count further down, say how many entries of the arrays are in
            // use; the rest are not to be read.
            for (int i = 0; i < hour.point_count; ++i) {
                const ControlPoint& p = hour.points[i];
                std::string role = role_text(hour, p);
                while (role.size() < 10) role += ' ';
                // The role was padded to 10 characters and the widths here repeat those of the
                // heading line above, so both have to change together.
                text += "  " + role + format("%9.3f", p.where.lat_deg) + format("%10.3f", p.where.lon_deg) +
                        format("%8.3f", p.values.fof2) + format("%10.3f", p.values.m3000) +
                        format("%7.3f", p.values.foe) + format("%7.3f", p.values.fh) +
                        format("%7.2f", p.local_time_h) + "\n";
            }
            text += "  mode        hop km  elevation     MUF\n";
            for (int i = 0; i < hour.mode_count; ++i) {
                const Mode& mode = hour.modes[i];
                std::string name = mode_text(mode);
                while (name.size() < 11) name += ' ';
                // basic_mode is an index into modes, so exactly the row with that index gets the
                // mark.
                text += "  " + name + format("%8.1f", mode.hop_km) + format("%11.2f", mode.elevation_deg) +
                        format("%8.2f", mode.muf) + (i == hour.basic_mode ? "  basic MUF" : "") + "\n";
            }
        }
    }
    return text;
}

std::string csv_text(const Run& run) {
    const Request& r = run.request;
    std::string text;
    // The lines starting with # come before the headings and carry what applies to the whole run.
    // A reader has to skip them to reach the table.
    text += "# " + version_line("ionpath") + "\n";
    text += "# from " + csv_field(r.from_text) + " " + shortest(r.from.lat_deg) + "," + shortest(r.from.lon_deg) +
            " to " + csv_field(r.to_text) + " " + shortest(r.to.lat_deg) + "," + shortest(r.to.lon_deg) + ", " +
            (r.long_path ? "long" : "short") + " path, distance_km " + shortest(run.path.distance_km()) +
            ", bearing_tx_deg " + shortest(run.path.bearing_tx_deg()) + ", bearing_rx_deg " +
            shortest(run.path.bearing_rx_deg()) + "\n";
    // The months share one index, so the first one's stands for the run.
    const SolarIndex& index = run.months.front().index;
    // The presence of v2_ratio is what tells a version 2 R12 from a plain one here. Its typed
    // value and ratio are then added, beside the converted r12.
    text += std::string("# index given ") + (index.given == IndexKind::Flux ? "flux" : r.v2_ratio ? "r12_v2" : "r12") +
            ", r12 " + shortest(index.r12) + ", flux " + shortest(index.flux) +
            (r.v2_ratio ? ", r12_v2 " + shortest(r.index_value) + ", v2_ratio " + shortest(*r.v2_ratio) : "") + "\n";
    if (!run.set_description.empty()) text += "# coefficient set " + run.set_description + "\n";
    // compute() added one entry per month, so a run over several months lists its files in the
    // order of the months.
    for (const auto& [file, digest] : run.files) text += "# coefficient file " + file_name_of(file) + " sha256 " + digest + "\n";
    // One row per hour, control point, mode and frequency, each with the
    // cells of its kind and the others empty.
    enum Column { RECORD, MONTH, UT, NAME, LAT, LON, FRACTION, FOF2, M3000, FOE, FH, LOCAL_TIME, HOPS, HOP_KM,
                  // COLUMNS comes last and so equals the number of columns, 26. A new column goes
                  // before it, with its heading at the same place in the list below.
                  ELEVATION, MUF, BMUF, MUF90, MUF10, OPMUF, FOT, HPF, ROP, DAY, FREQUENCY, PROBABILITY, COLUMNS };
    // The order must match the enumeration. A heading left out at the end would be a null pointer,
    // which must not be assigned to a string as is done below.
    constexpr const char* HEADINGS[COLUMNS] = {
        "record", "month", "ut",  "name", "lat",   "lon",   "fraction", "fof2",     "m3000",        "foe",
        "fh",     "local_time_h", "hops", "hop_km", "elevation_deg", "muf", "bmuf", "muf90", "muf10", "opmuf",
        "fot",    "hpf",   "rop",  "day",  "frequency_mhz", "probability"};
    using Cells = std::array<std::string, COLUMNS>;
    // Writes all the cells, empty ones included, so each row has the same 25 commas. Nothing is
    // quoted here: a cell that may hold a comma has to pass csv_field before.
    auto emit = [&text](const Cells& cells) {
        for (int i = 0; i < COLUMNS; ++i) text += (i ? "," : "") + cells[i];
        text += "\n";
    };
    Cells headings;
    for (int i = 0; i < COLUMNS; ++i) headings[i] = HEADINGS[i];
    emit(headings);
    for (const MonthRun& m : run.months) {
        for (int h : r.hours) {
            const CircuitHour& hour = m.day[h];
            // Starts from empty cells, so nothing of the previous record is carried into the next
            // kind of row. The name is quoted here, which covers all four kinds.
            auto fresh = [&](const char* record, const std::string& name) {
                Cells cells;
                cells[RECORD] = record;
                cells[MONTH] = std::to_string(m.month);
                cells[UT] = std::to_string(h);
                cells[NAME] = csv_field(name);
                return cells;
            };
            auto cells = fresh("hour", mode_text(hour.basic()));
            // The hour row gives the hops of the basic mode; the mode rows below give those of
            // each mode.
            cells[HOPS] = std::to_string(hour.basic().hops);
            cells[BMUF] = shortest(hour.bmuf);
            cells[MUF90] = shortest(hour.muf90);
            cells[MUF10] = shortest(hour.muf10);
            cells[OPMUF] = shortest(hour.opmuf);
            cells[FOT] = shortest(hour.fot);
            cells[HPF] = shortest(hour.hpf);
            cells[ROP] = shortest(hour.rop);
            cells[DAY] = hour.day ? "1" : "0";
            emit(cells);
            for (int i = 0; i < hour.point_count; ++i) {
                const ControlPoint& p = hour.points[i];
                cells = fresh("point", role_text(hour, p));
                cells[LAT] = shortest(p.where.lat_deg);
                cells[LON] = shortest(p.where.lon_deg);
                cells[FRACTION] = shortest(p.fraction);
                cells[FOF2] = shortest(p.values.fof2);
                cells[M3000] = shortest(p.values.m3000);
                cells[FOE] = shortest(p.values.foe);
                cells[FH] = shortest(p.values.fh);
                cells[LOCAL_TIME] = shortest(p.local_time_h);
                emit(cells);
            }
            for (int i = 0; i < hour.mode_count; ++i) {
                const Mode& mode = hour.modes[i];
                cells = fresh("mode", mode_text(mode));
                cells[HOPS] = std::to_string(mode.hops);
                cells[HOP_KM] = shortest(mode.hop_km);
                cells[ELEVATION] = shortest(mode.elevation_deg);
                cells[MUF] = shortest(mode.muf);
                emit(cells);
            }
            // Without --freq or --bands the list is empty and no such rows appear. A typed
            // frequency has an empty name cell and is known by its frequency_mhz.
            for (const Band& band : r.bands) {
                cells = fresh("probability", band.name);
                cells[FREQUENCY] = shortest(band.mhz);
                cells[PROBABILITY] = shortest(hour.probability(band.mhz));
                emit(cells);
            }
        }
    }
    return text;
}

std::string json_text(const Run& run) {
    const Request& r = run.request;
    // Numbers are written with shortest, so a reader gets the very floats of the run back.
    auto point = [](GeoPoint p) { return "{\"lat\": " + shortest(p.lat_deg) + ", \"lon\": " + shortest(p.lon_deg) + "}"; };
    std::string text = "{\n";
    text += "  \"path\": {\"from\": " + point(r.from) + ", \"from_text\": " + json_string(r.from_text) +
            ", \"to\": " + point(r.to) + ", \"to_text\": " + json_string(r.to_text) +
            ", \"long_path\": " + (r.long_path ? "true" : "false") + ", \"distance_km\": " +
            shortest(run.path.distance_km()) + ", \"bearing_tx_deg\": " + shortest(run.path.bearing_tx_deg()) +
            ", \"bearing_rx_deg\": " + shortest(run.path.bearing_rx_deg()) + "},\n";
    // --month gives a plain number and --months an array, even for a single month: "--months 7" is
    // written as [7]. The form follows the option and not the count.
    if (r.months.size() == 1 && !r.months_table) {
        text += "  \"month\": " + std::to_string(r.months.front()) + ",\n";
    } else {
        text += "  \"month\": [";
        for (std::size_t i = 0; i < r.months.size(); ++i) text += (i ? ", " : "") + std::to_string(r.months[i]);
        text += "],\n";
    }
    const SolarIndex& index = run.months.front().index;
    text += std::string("  \"index\": {\"given\": \"") +
            (index.given == IndexKind::Flux ? "flux" : r.v2_ratio ? "r12_v2" : "r12") + "\", \"r12\": " +
            shortest(index.r12) + ", \"flux\": " + shortest(index.flux) +
            (r.v2_ratio ? ", \"r12_v2\": " + shortest(r.index_value) + ", \"v2_ratio\": " + shortest(*r.v2_ratio) : "") +
            "},\n";
    text += "  \"set\": {\"name\": " + json_string(r.coeff_dir.empty() ? "." : r.coeff_dir) +
            ", \"description\": " + json_string(run.set_description) + ", \"files\": [";
    // The separator goes before each entry but the first, so no comma is left at the end, which
    // JSON does not allow. The lists further down do the same.
    for (std::size_t i = 0; i < run.files.size(); ++i) {
        text += std::string(i ? ", " : "") + "{\"name\": " + json_string(file_name_of(run.files[i].first)) +
                ", \"sha256\": \"" + run.files[i].second + "\"}";
    }
    text += "]},\n";
    text += "  \"version\": " + json_string(version_line("ionpath")) + ",\n";
    text += "  \"hours\": [";
    // Kept across both loops, because the hours of all months form one array: the first hour of
    // the second month needs a comma before it.
    bool first = true;
    for (const MonthRun& m : run.months) {
        for (int h : r.hours) {
            const CircuitHour& hour = m.day[h];
            text += first ? "\n" : ",\n";
            first = false;
            // Each entry repeats its month, since the array is flat and UT 0 occurs once for every
            // month.
            text += "    {\"month\": " + std::to_string(m.month) + ", \"ut\": " + std::to_string(h) +
                    ", \"bmuf\": " + shortest(hour.bmuf) + ", \"muf90\": " + shortest(hour.muf90) +
                    ", \"muf10\": " + shortest(hour.muf10) + ", \"opmuf\": " + shortest(hour.opmuf) +
                    ", \"fot\": " + shortest(hour.fot) + ", \"hpf\": " + shortest(hour.hpf) + ", \"mode\": " +
                    json_string(mode_text(hour.basic())) + ", \"rop\": " + shortest(hour.rop) +
                    ", \"day\": " + (hour.day ? "true" : "false") + ", \"lower_ratio\": " +
                    shortest(hour.lower_ratio) + ", \"upper_ratio\": " + shortest(hour.upper_ratio) +
                    ", \"reflection_height_km\": " + shortest(hour.reflection_height_km) +
                    ", \"mid_dmax_km\": " + shortest(hour.mid_dmax_km) + ",\n     \"control_points\": [";
            // An hour without points writes an empty array, so the key is there for a reader in
            // any case.
            for (int i = 0; i < hour.point_count; ++i) {
                const ControlPoint& p = hour.points[i];
                text += std::string(i ? ", " : "") + "{\"role\": " + json_string(role_text(hour, p)) +
                        ", \"lat\": " + shortest(p.where.lat_deg) + ", \"lon\": " + shortest(p.where.lon_deg) +
                        ", \"fraction\": " + shortest(p.fraction) + ", \"fof2\": " + shortest(p.values.fof2) +
                        ", \"m3000\": " + shortest(p.values.m3000) + ", \"foe\": " + shortest(p.values.foe) +
                        ", \"fh\": " + shortest(p.values.fh) + ", \"local_time_h\": " + shortest(p.local_time_h) + "}";
            }
            text += "],\n     \"modes\": [";
            for (int i = 0; i < hour.mode_count; ++i) {
                const Mode& mode = hour.modes[i];
                // The layer is tested against E alone; a mode of another layer is written as "F".
                text += std::string(i ? ", " : "") + "{\"name\": " + json_string(mode_text(mode)) + ", \"layer\": \"" +
                        (mode.layer == Layer::E ? "E" : "F") + "\", \"hops\": " + std::to_string(mode.hops) +
                        ", \"long_path_method\": " + (mode.long_path_method ? "true" : "false") +
                        ", \"hop_km\": " + shortest(mode.hop_km) + ", \"elevation_deg\": " +
                        shortest(mode.elevation_deg) + ", \"muf\": " + shortest(mode.muf) + "}";
            }
            text += "]";
            // The key is left out altogether when no frequencies were asked for, unlike
            // control_points and modes, so a reader has to test for it.
            if (!r.bands.empty()) {
                text += ",\n     \"probabilities\": [";
                for (std::size_t i = 0; i < r.bands.size(); ++i) {
                    text += std::string(i ? ", " : "") + "{\"name\": " + json_string(r.bands[i].name) +
                            ", \"mhz\": " + shortest(r.bands[i].mhz) + ", \"probability\": " +
                            shortest(hour.probability(r.bands[i].mhz)) + "}";
                }
                text += "]";
            }
            text += "}";
        }
    }
    text += "\n  ]\n}\n";
    return text;
}

std::string json_string(std::string_view text, bool escape_less_than) {
    std::string out = "\"";
    for (char c : text) {
        // char may be signed, and a byte of a UTF-8 letter would then be negative and pass the
        // test below 0x20. As unsigned it is 0x80 or more and is copied unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        // The backslash is escaped along with the quote; otherwise a text ending in one would
        // escape the closing quote.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else if (c == '<' && escape_less_than) {
            // A JSON reader turns this back into "<", so the value is the same while the
            // characters "</script" do not occur in the page.
            out += "\\u003c";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace ionoplan::ionpath
