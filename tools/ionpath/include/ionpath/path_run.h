// ionpath's work apart from its command line: reading positions and lists,
// computing the hours of a run through the library, and the texts it prints
// and writes (the tables, CSV and JSON), so that tests drive the very code
// the program runs.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ionoplan/circuit.h"
#include "ionoplan/coefficient_set.h"

namespace ionoplan::ionpath {

// A wrong command line (status 2); what() is the condition.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "LAT,LON" in degrees, or a Maidenhead locator of 4 or 6 characters
// (case-insensitive), meaning the centre of its square or subsquare.
// Throws UsageError naming `what` ("FROM") for anything else.
GeoPoint parse_position(std::string_view text, const char* what);
// The centre of a Maidenhead locator; false when text is not one.
bool maidenhead_centre(std::string_view text, GeoPoint& centre);

// "0-23", "1,3,5", "6-9,12": whole numbers from lo to hi, in the order
// given, each once. Throws UsageError naming the option.
std::vector<int> parse_int_list(std::string_view text, int lo, int hi, const char* option);
// "7.05,14.1": frequencies in MHz above 0 and at most 100.
std::vector<float> parse_frequencies(std::string_view text);

struct Band {
    const char* name;  // "20m"
    float mhz;
};
// The bands of --bands: "ham" (the lower band edges) or "broadcast" (the
// HF broadcasting bands' centres); empty for another name.
std::vector<Band> named_bands(std::string_view name);

// The quantity of an hour x month table.
enum class Quantity { Bmuf, Opmuf, Fot, Hpf, Muf90, Muf10 };
// "bmuf", "opmuf", ...; false for another name.
bool parse_quantity(std::string_view text, Quantity& quantity);
const char* quantity_name(Quantity quantity);  // "BMUF", "OPMUF", ...
float quantity_of(const CircuitHour& hour, Quantity quantity);

struct Request {
    GeoPoint from, to;
    std::string from_text, to_text;   // as typed
    bool long_path = false;
    std::vector<int> months;          // one for the hour table, several for --months
    bool months_table = false;
    Quantity show = Quantity::Bmuf;
    bool by_flux = false;
    float index_value = 0.0f;
    // Set when index_value is a version 2 R12: R12(v1) = v2_ratio x R12(v2).
    std::optional<float> v2_ratio;
    std::vector<int> hours;           // UT 0..23
    std::vector<Band> bands;          // --freq or --bands
    bool detail = false;
    CircuitOptions options;
    std::string coeff_dir;            // "" the current directory
    std::optional<std::string> csv, json;
};

struct MonthRun {
    int month = 0;
    SolarIndex index{};
    CircuitHour day[24];
};

struct Run {
    Request request;
    Path path;
    int long_hops = 0;
    std::vector<MonthRun> months;
    // The coefficient files used and their SHA-256.
    std::vector<std::pair<std::string, std::string>> files;
    // The set's name from the first line of COEFFSET.TXT beside the files
    // (kvdtool build writes it), or empty.
    std::string set_description;
};

// Computes every month of the request. Throws ionoplan::Error (a file
// that cannot be used, a path without a great circle).
Run compute(const Request& request);

// The readable outputs on standard output.
std::string hour_table(const Run& run);
std::string months_table(const Run& run);
std::string frequency_table(const Run& run);
std::string detail_text(const Run& run);
// The files of --csv and --json: every number of the run.
std::string csv_text(const Run& run);
std::string json_text(const Run& run);

// The shortest decimal that reads back to the same float.
std::string shortest(float value);

}  // namespace ionoplan::ionpath
