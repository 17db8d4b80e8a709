// What one ionmap run is asked for, after the command line is read: the
// quantity, the months, hours, places and solar index, and the files to
// write. Everything here is checked before any value is computed, so a
// wrong command line never leaves a file behind.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ionmap/projection.h"

namespace ionoplan::ionmap {

struct AreaQuantity;

// A wrong command line (exit status 2): the text says what is wrong.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Part { Median, Lower, Upper };

// What is drawn or written: one characteristic of the table (a decile of
// foF2 for characteristic 2 if asked), or the derived MUF(3000)F2.
struct Quantity {
    int characteristic = 0;  // 1..17 of the table; 0 for the MUF
    bool muf = false;        // MUF(3000)F2 = foF2 x M(3000)F2
    Part part = Part::Median;
    std::string var_name;    // netCDF variable and CSV column, e.g. "fof2"
    std::string long_name;   // e.g. "median foF2"
    std::string unit;        // "MHz", "km" or "1" (no unit)
    bool circuit = false;    // ionmap area: a circuit quantity, named by long_name
};

// check_index
// Given: the option's name ("--r12", "--r12-v2", "--flux") and its values.
// Does: throws a UsageError unless each is 0 or more and, for a flux, at
// least 63.75 sfu (the flux of R12 = 0), whose R12 would be negative.
void check_index(const std::string& name, const std::vector<double>& values);

// CHAR as typed ("2", "muf") and --decile ("", "lower", "upper").
Quantity parse_quantity(const std::string& text, const std::string& decile);

// "0,6,12,18", "1-12", "0-23,12.5": numbers and integer ranges a-b (a <= b).
// Both ends of a range must lie within low..high (the option's domain,
// named in `domain` for the message) before it is expanded, and the whole
// list may hold at most MAX_LIST_VALUES values: a range such as
// 1e16-1e16, where adding 1 no longer changes the number, is refused
// instead of expanded for ever.
inline constexpr std::size_t MAX_LIST_VALUES = 1000;
std::vector<double> parse_number_list(const std::string& text, const std::string& option, double low, double high,
                                      const std::string& domain);

// Months 1..12 and UT hours 0..24 from their lists; a value given twice is
// refused (it would name two pictures alike).
std::vector<int> parse_months(const std::string& text);
std::vector<float> parse_hours(const std::string& text);

enum class OutputKind { Png, Pdf, Svg, NetCdf, Csv, GeoJson };

// The kind of FILE from its extension (lower or upper case).
OutputKind output_kind_of(const std::filesystem::path& file);
bool is_picture(OutputKind kind);

// The name of one picture (or CSV) of a list: the value put before the
// extension, "map.png" -> "map-m03.png", "map-ut06.png", "map-m03-ut06.png".
// Only the labels of the dimensions that have more than one value are given.
std::filesystem::path listed_name(const std::filesystem::path& file, std::optional<int> month, std::optional<float> ut);

struct Region {
    double west = -180.0, east = 180.0, south = -90.0, north = 90.0;  // degrees, east and north positive
};

// "W/E/S/N" in degrees: W < E, E - W at most 360, -90 <= S < N <= 90.
Region parse_region(const std::string& text);

// The grid nodes from one bound to the other at the step: bound, bound +
// step, ... up to the other bound (included when the step divides the
// span). Values are formed in double, then stored as the float the model
// is given.
std::vector<float> axis_nodes(double from, double to, double step);

// The colour scale asked for on the command line, to keep it the same
// across runs: --levels (the colour boundaries and contour levels one by
// one; the same levels serve other outputs that draw levels), --range
// LOW/HIGH[/STEP], --cpt FILE (the user's own GMT colour table).
struct ScaleRequest {
    std::vector<double> levels;
    bool has_range = false;
    double range_low = 0.0, range_high = 0.0, range_step = 0.0;  // step 0: a round step
    std::string cpt_text;  // the colour table as read (checked), or empty
};

// "1.8,3.5,7": at least two numbers, increasing.
std::vector<double> parse_levels(const std::string& text);
// "LOW/HIGH" or "LOW/HIGH/STEP", LOW below HIGH, a step above 0 that divides
// the range into at most 1000 steps.
void parse_range(const std::string& text, ScaleRequest& scale);
// The colour table of --cpt: a readable file of colour slices; its text.
std::string read_colour_table(const std::filesystem::path& file);

// An R12 given on the version 2 scale (--r12-v2): the numbers as given and
// the ratio R12(v1) / R12(v2) that took them to the maps' version 1 scale.
struct SunspotScale {
    bool given_as_v2 = false;
    float v2_ratio = 0.7f;
    std::vector<float> r12_v2;  // one, or one per month
};

struct WorldRequest {
    Quantity quantity;
    std::vector<int> months;
    std::vector<float> hours;
    bool by_r12 = true;   // --r12 given (else --flux)
    float index_value = 0.0f;  // R12 on the version 1 scale, or FLUX
    SunspotScale sunspot_scale;
    std::filesystem::path coeff_dir = ".";
    double step_deg = 1.0;
    Region region;
    Projection projection;  // of the pictures
    // ionmap area: the transmitter and the circuit quantity (the values of
    // the circuit layer instead of a characteristic's), else empty.
    std::shared_ptr<const AreaQuantity> area;
    int width_px = 1600;
    bool coast = true;
    ScaleRequest scale;
    std::filesystem::path out;
    OutputKind kind = OutputKind::Png;
    std::string command_line;  // as typed, for the history attribute
};

struct StationRequest {
    Quantity quantity;
    float lat_deg = 0.0f;
    float lon_deg = 0.0f;
    bool by_r12 = true;
    std::vector<float> index_values;  // one, or one per month (R12 on the version 1 scale, or FLUX)
    SunspotScale sunspot_scale;
    std::filesystem::path coeff_dir = ".";
    std::vector<float> hours;
    int width_px = 1600;
    std::string name;  // --name: the place's name for the picture's title, or empty
    ScaleRequest scale;
    std::filesystem::path out;
    OutputKind kind = OutputKind::Png;
    std::string command_line;
};

}  // namespace ionoplan::ionmap
