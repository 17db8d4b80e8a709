// ionmap area FROM: the map of a circuit quantity from one transmitter to
// every node of the grid, through the library's HF-circuit layer: the same
// Circuit as ionpath computes for that path, so each node equals ionpath's
// value bit for bit. The node at the transmitter and at its antipode, where
// no single great circle joins them, hold NaN (the netCDF fill value, blank
// in pictures).
#pragma once

#include <string>
#include <vector>

#include "ionmap/request.h"
#include "ionoplan/circuit.h"
#include "ionoplan/coefficient_set.h"
#include "ionoplan/grid.h"

namespace CLI {
class App;
}

namespace ionoplan::ionmap {

struct AreaQuantity {
    enum class Kind { Bmuf, Opmuf, Fot, Hpf, Probability };
    Kind kind = Kind::Bmuf;
    float frequency_mhz = 0.0f;  // prob:F
    ionoplan::GeoPoint from;
    std::string from_text;  // as typed
    bool long_path = false;
};

// bmuf, opmuf, fot, hpf or prob:F (F in MHz, above 0, at most 100) into
// quantity. Throws UsageError.
void parse_area_quantity(const std::string& text, AreaQuantity& quantity);

// The quantity as the grid files and pictures name it (var_name "bmuf",
// long_name "BMUF from 51.5,-0.1", unit "MHz", or "1" for a probability).
Quantity area_description(const AreaQuantity& quantity);

// The quantity on the grid [ut][lat][lon] for one month, on every core.
// Throws ionoplan::Error (a missing file or record) before computing.
std::vector<float> area_values(const ionoplan::CoefficientSet& set, const AreaQuantity& quantity, int month,
                               const ionoplan::SolarIndex& index, const ionoplan::GridAxes& axes);

// The command line of "area", and the world request it makes.
struct AreaOptions {
    std::string from, quantity = "bmuf", month, hours, out, projection = "azimuthal", centre;
    // The coefficient folder as given (--coeff-dir or --set; both empty: the
    // suite's lookup), then as found.
    std::string coeff_dir, set;
    double r12 = 0.0, flux = 0.0, step = 1.0;
    int width = 1600;
    bool long_path = false, no_coast = false;
    CLI::App* command = nullptr;
    void* r12_option = nullptr;  // CLI::Option*, to know which index was given
    void* flux_option = nullptr;
};
CLI::App* add_area_command(CLI::App& app, AreaOptions& options);
WorldRequest area_request(const AreaOptions& options, const std::string& command_line);

}  // namespace ionoplan::ionmap
