/*
 * Turns the text of command-line options into checked values, and refuses bad input by throwing
 * UsageError with a message for the user. Numeric items go through number_of, which takes an item
 * only if the whole of it is one finite number. The list parsers walk from separator to separator
 * and also visit an empty last item, so a trailing comma or slash is refused rather than ignored.
 * The functions share no changing state and can be called in any order; a caller of
 * parse_number_list must still check single values itself.
 */
#include "ionmap/request.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fstream>
#include <iterator>

#include "ionmap/colour_scale.h"
#include "ionoplan/characteristic.h"
#include "ionoplan/solar_index.h"

namespace ionoplan::ionmap {

namespace {

std::string lower_case(std::string text) {
    // tolower is undefined for negative values other than EOF, so a char that may be signed is
    // widened through unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A whole decimal number, or nothing.
std::optional<double> number_of(const std::string& text) {
    // strtod would skip leading blanks, so they are refused beforehand.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // The end must be the end of the text, which refuses "3.5x". The finite test refuses "inf" and
    // "nan", which strtod reads without complaint.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The names of the variables: a netCDF name (letters, digits, underscores)
// and the plain long_name of the characteristic.
struct Naming {
    int number;
    const char* var_name;
};
// Maps a characteristic's number to its variable name. Numbers 1 and 2 share "fof2";
// parse_quantity adds a suffix when a decile is asked for. A number with no row here gets no name
// from this table.
constexpr Naming VAR_NAMES[] = {
    {1, "fof2"},  {2, "fof2"}, {3, "m3000f2"}, {4, "record7_map"}, {5, "hpf2"}, {6, "hpf_f2"},
    {7, "foes"},  {9, "foes_lower_decile"}, {11, "foes_upper_decile"}, {15, "foe"}, {17, "fof1"},
};

}  // namespace

// Resolves the text in the order muf, number, name. The decile word is checked first, so a
// misspelt one is reported whatever the quantity is.
Quantity parse_quantity(const std::string& text, const std::string& decile) {
    Quantity quantity;
    const std::string decile_word = lower_case(decile);
    if (!decile_word.empty() && decile_word != "lower" && decile_word != "upper") {
        throw UsageError("--decile is lower or upper, not '" + decile + "'");
    }
    if (lower_case(text) == "muf") {
        if (!decile_word.empty()) throw UsageError("--decile belongs to characteristic 2, not to muf");
        quantity.muf = true;
        quantity.var_name = "muf3000f2";
        quantity.long_name = "MUF(3000)F2 derived as foF2 x M(3000)F2";
        quantity.unit = "MHz";
        return quantity;
    }
    // "2" and "2.0" both select number 2, while "2.5" fails the whole-number test. The 1e6 bound
    // keeps the conversion to int in range. Text that reads as a number is not tried as a name
    // afterwards.
    const std::optional<double> number = number_of(text);
    const ionoplan::Characteristic* characteristic =
        number && *number == std::floor(*number) && std::fabs(*number) < 1e6
            ? ionoplan::find_characteristic(static_cast<int>(*number))
            : nullptr;
    // Or by its name ("fof2", "m3000f2", ...).
    if (!number) {
        if (const std::optional<ionoplan::CharacteristicId> id = ionoplan::parse_characteristic(text)) {
            characteristic = &ionoplan::characteristic(*id);
        }
    }
    if (characteristic == nullptr) {
        throw UsageError("unknown characteristic '" + text + "': give one of " + ionoplan::characteristic_numbers() +
                         ", or muf (see ionmap --help)");
    }
    quantity.characteristic = characteristic->number;
    for (const Naming& naming : VAR_NAMES) {
        if (naming.number == characteristic->number) quantity.var_name = naming.var_name;
    }
    quantity.long_name = std::string(characteristic->name);
    // A characteristic without a unit gets "1", the usual netCDF unit for a dimensionless
    // quantity.
    quantity.unit = characteristic->unit.empty() ? "1" : std::string(characteristic->unit);
    if (!decile_word.empty()) {
        if (!characteristic->with_deciles) {
            throw UsageError("--decile belongs to characteristic 2 (foF2 with its deciles), not to " + text);
        }
        // With "lower" the variable becomes fof2_lower_decile and its long name "lower decile of
        // foF2"; without a decile word the same characteristic is labelled as the median.
        quantity.part = decile_word == "lower" ? Part::Lower : Part::Upper;
        quantity.var_name += decile_word == "lower" ? "_lower_decile" : "_upper_decile";
        quantity.long_name = decile_word + " decile of foF2";
    } else if (characteristic->with_deciles) {
        quantity.long_name = "median foF2";
    }
    return quantity;
}

// Reads a comma-separated list whose items are numbers or ranges a-b: "1,3-5" gives 1, 3, 4, 5 in
// the order written, duplicates included. The bounds low and high are applied to ranges only, so
// the caller must check single values.
std::vector<double> parse_number_list(const std::string& text, const std::string& option, double low, double high,
                                      const std::string& domain) {
    std::vector<double> values;
    std::size_t at = 0;
    if (text.empty()) throw UsageError(option + " needs a value");
    auto too_many = [&] {
        return UsageError(option + ": the list holds more than " + std::to_string(MAX_LIST_VALUES) + " values");
    };
    // The test is <= so that the empty item after a trailing comma is visited: "1," has length 2,
    // the second item starts at 2, is empty, and is refused as not a number.
    while (at <= text.size()) {
        if (values.size() >= MAX_LIST_VALUES) throw too_many();
        std::size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        // The search starts at the second character, so a leading minus belongs to the number:
        // "-5" is a single value, and "-5--3" splits into -5 and -3.
        const std::size_t dash = item.find('-', 1);
        if (dash != std::string::npos) {
            const std::optional<double> first = number_of(item.substr(0, dash));
            const std::optional<double> last = number_of(item.substr(dash + 1));
            if (!first || !last || *first != std::floor(*first) || *last != std::floor(*last) || *first > *last) {
                throw UsageError(option + ": '" + item + "' is not a range of whole numbers a-b with a <= b");
            }
            // Checked before the count is taken, so a huge range is refused before its width is
            // converted to long.
            if (*first < low || *last > high) throw UsageError(option + ": '" + item + "' reaches outside " + domain);
            // Counted in whole steps from the first end: the ends are small
            // whole numbers here, so every value is exact.
            const long count = static_cast<long>(*last - *first) + 1;
            // The whole range is counted before any of it is stored, so the list does not grow
            // past the limit first.
            if (values.size() + static_cast<std::size_t>(count) > MAX_LIST_VALUES) throw too_many();
            for (long k = 0; k < count; ++k) values.push_back(*first + static_cast<double>(k));
        } else {
            const std::optional<double> value = number_of(item);
            if (!value) throw UsageError(option + ": '" + item + "' is not a number");
            values.push_back(*value);
        }
        at = end + 1;
    }
    return values;
}

std::vector<int> parse_months(const std::string& text) {
    std::vector<int> months;
    for (double value : parse_number_list(text, "--month", 1, 12, "the months 1..12")) {
        // Single values arrive here unchecked, so this is what refuses 13 or 2.5.
        if (value != std::floor(value) || value < 1 || value > 12) {
            throw UsageError("--month: " + number_text(value) + " is not a month 1..12");
        }
        const int month = static_cast<int>(value);
        // Overlapping items are caught as well: "1-3,2" yields 2 twice.
        if (std::find(months.begin(), months.end(), month) != months.end()) {
            throw UsageError("--month: " + std::to_string(month) + " is given twice");
        }
        months.push_back(month);
    }
    return months;
}

std::vector<float> parse_hours(const std::string& text) {
    std::vector<float> hours;
    // "0-24" gives 25 hours, since 0 and 24 count as different values.
    for (double value : parse_number_list(text, "--ut", 0, 24, "the hours 0..24")) {
        if (value < 0.0 || value > 24.0) throw UsageError("--ut: " + number_text(value) + " is outside 0..24 hours");
        const float hour = static_cast<float>(value);
        // Compared after narrowing to float, the precision that is returned, so two texts that
        // differ only beyond it count as the same hour.
        if (std::find(hours.begin(), hours.end(), hour) != hours.end()) {
            throw UsageError("--ut: " + number_text(value) + " is given twice");
        }
        hours.push_back(hour);
    }
    return hours;
}

OutputKind output_kind_of(const std::filesystem::path& file) {
    // Lower-cased first, so MAP.PNG is accepted as a picture. Only the last extension counts.
    const std::string extension = lower_case(file.extension().string());
    if (extension == ".png") return OutputKind::Png;
    if (extension == ".pdf") return OutputKind::Pdf;
    if (extension == ".svg") return OutputKind::Svg;
    if (extension == ".nc") return OutputKind::NetCdf;
    if (extension == ".csv") return OutputKind::Csv;
    if (extension == ".geojson") return OutputKind::GeoJson;
    throw UsageError("--out " + file.string() + ": the name must end in .png, .pdf, .svg (a picture), .nc (a netCDF grid), .csv "
                     "or .geojson (world maps)");
}

bool is_picture(OutputKind kind) { return kind == OutputKind::Png || kind == OutputKind::Pdf || kind == OutputKind::Svg; }

// Puts the month and hour between stem and extension: map.png with month 3 and hour 6.5 becomes
// map-m03-ut06.50.png. An absent value adds nothing, and the folder is kept.
std::filesystem::path listed_name(const std::filesystem::path& file, std::optional<int> month, std::optional<float> ut) {
    std::string label;
    char part[32];
    if (month) {
        std::snprintf(part, sizeof part, "-m%02d", *month);
        label += part;
    }
    if (ut) {
        if (*ut == std::floor(*ut)) {
            std::snprintf(part, sizeof part, "-ut%02d", static_cast<int>(*ut));
        } else {
            // The width of 5 covers the point and two decimals, so 6.5 is padded to 06.50 and
            // lines up with 12.50.
            std::snprintf(part, sizeof part, "-ut%05.2f", static_cast<double>(*ut));
        }
        label += part;
    }
    std::filesystem::path name = file;
    name.replace_filename(file.stem().string() + label + file.extension().string());
    return name;
}

std::vector<double> parse_levels(const std::string& text) {
    std::vector<double> levels;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        const std::optional<double> value = number_of(item);
        if (!value) throw UsageError("--levels: '" + item + "' is not a number");
        // Each level must lie strictly above the one before, so equal neighbours are refused too.
        if (!levels.empty() && !(*value > levels.back())) {
            throw UsageError("--levels: " + item + " does not follow above " + number_text(levels.back()) +
                             " (give the levels increasing)");
        }
        levels.push_back(*value);
        at = end + 1;
    }
    if (levels.size() < 2) throw UsageError("--levels needs at least two levels, comma-separated: 1.8,3.5,7");
    return levels;
}

// Reads LOW/HIGH with an optional STEP. The scale is written only after all checks have passed, so
// a refused text leaves it unchanged.
void parse_range(const std::string& text, ScaleRequest& scale) {
    double parts[3] = {0.0, 0.0, 0.0};
    int count = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('/', at);
        if (end == std::string::npos) end = text.size();
        // The count is tested before the number is read: a fourth part becomes "no value" and is
        // refused before it could be stored past the end of parts.
        const std::optional<double> value = count < 3 ? number_of(text.substr(at, end - at)) : std::nullopt;
        if (!value) throw UsageError("--range '" + text + "' is not LOW/HIGH or LOW/HIGH/STEP (numbers)");
        parts[count++] = *value;
        at = end + 1;
    }
    if (count < 2) throw UsageError("--range '" + text + "' is not LOW/HIGH or LOW/HIGH/STEP (numbers)");
    if (!(parts[0] < parts[1])) throw UsageError("--range '" + text + "': LOW must be below HIGH");
    if (count == 3) {
        // For 2/14/3 this is 4 steps; 2/14/5 gives 2.4, which is 0.4 from a whole number and is
        // refused. The tolerance lets through steps such as 0.1 that have no exact binary form. A
        // STEP of 0 divides to infinity and is refused by the test below.
        const double steps = (parts[1] - parts[0]) / parts[2];
        if (!(parts[2] > 0.0) || steps > 1000.0 || std::fabs(steps - std::round(steps)) > 1e-6) {
            throw UsageError("--range '" + text + "': STEP must be above 0 and divide HIGH - LOW into at most 1000 steps");
        }
    }
    scale.has_range = true;
    scale.range_low = parts[0];
    scale.range_high = parts[1];
    // A step of 0 tells the reader of the request that none was given, as a given STEP is above 0.
    scale.range_step = count == 3 ? parts[2] : 0.0;
}

// Returns the file's text unchanged once it has proved readable as a colour table.
std::string read_colour_table(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        throw UsageError("--cpt " + file.string() + ": " +
                         (std::filesystem::exists(file, error) ? "not a file" : "no such file"));
    }
    // On failure file_size returns the largest value of its type, so a size that cannot be read is
    // refused here as well.
    if (std::filesystem::file_size(file, error) > 1000000) throw UsageError("--cpt " + file.string() + ": larger than a colour table");
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the stream's buffer directly and do not set its state, so what this test
    // sees is a failed open.
    if (!in.good() && !in.eof()) throw UsageError("--cpt " + file.string() + ": cannot be read");
    std::vector<double> levels;
    std::string why;
    // The levels are worked out only as a check of the text and are then dropped.
    if (!colour_table_levels(text, levels, why)) throw UsageError("--cpt " + file.string() + ": not a GMT colour table: " + why);
    return text;
}

Region parse_region(const std::string& text) {
    double bounds[4];
    std::size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        std::size_t end = text.find('/', at);
        // The first three numbers must be followed by a slash and the fourth must not, so three or
        // five parts are both refused.
        if ((k < 3) == (end == std::string::npos)) {
            throw UsageError("--region '" + text + "' is not W/E/S/N (four numbers in degrees)");
        }
        if (end == std::string::npos) end = text.size();
        const std::optional<double> value = number_of(text.substr(at, end - at));
        if (!value) throw UsageError("--region '" + text + "': '" + text.substr(at, end - at) + "' is not a number");
        bounds[k] = *value;
        at = end + 1;
    }
    Region region{bounds[0], bounds[1], bounds[2], bounds[3]};
    if (region.west >= region.east) throw UsageError("--region '" + text + "': W must be below E");
    // Exactly 360 is allowed, as a whole world needs it. The limits below admit both -180..180 and
    // 0..360.
    if (region.east - region.west > 360.0) throw UsageError("--region '" + text + "': E - W is more than 360 degrees");
    if (region.west < -360.0 || region.east > 360.0) throw UsageError("--region '" + text + "': W and E lie within -360..360");
    if (region.south >= region.north) throw UsageError("--region '" + text + "': S must be below N");
    if (region.south < -90.0 || region.north > 90.0) throw UsageError("--region '" + text + "': S and N lie within -90..90");
    return region;
}

// Lists the nodes from one bound towards the other, both ends included when the step fits: 0 to 10
// by 2.5 gives five nodes, while by 3 it ends at 9. The step must be above 0, since the count
// comes from dividing by it.
std::vector<float> axis_nodes(double from, double to, double step) {
    std::vector<float> nodes;
    // A node within a millionth of a step of the far bound counts as on it.
    const double count = std::floor((to - from) / step + 1e-6);
    // from + k*step may land a rounding error past the far bound (-110 + 50 *
    // 2.2 is 1.4e-14, not 0): the bound itself is the last node then.
    for (double k = 0; k <= count; k += 1.0) nodes.push_back(static_cast<float>(std::min(from + k * step, to)));
    return nodes;
}

// Applies to each value given for an index option; an empty list passes. Only --flux has a further
// floor, the flux that corresponds to an R12 of 0.
void check_index(const std::string& name, const std::vector<double>& values) {
    for (double value : values) {
        if (!std::isfinite(value) || value < 0.0) throw UsageError(name + " must be 0 or more");
        // The value is narrowed to float before the comparison, so it is judged in the same
        // precision as the limit and as the R12 shown in the message.
        if (name == "--flux" && static_cast<float>(value) < ionoplan::flux_from_r12(0.0f)) {
            const float r12 = ionoplan::r12_from_flux(static_cast<float>(value));
            {
                char text[160];
                std::snprintf(text, sizeof text, "--flux %g gives R12 %.1f, below 0: give --flux 63.75 or more", value,
                              static_cast<double>(r12));
                throw UsageError(text);
            }
        }
    }
}

}  // namespace ionoplan::ionmap
