// The values of a quantity on the grids ionmap writes, through the public
// library: a world grid [ut][lat][lon] for one month, and a station table
// [ut][month] for one place.
#pragma once

#include <string>
#include <vector>

#include "ionmap/request.h"
#include "ionoplan/ionoplan.h"

namespace ionoplan::ionmap {

// What a run needs to say about its index and files.
struct MonthSource {
    int month = 0;
    ionoplan::SolarIndex index{};
    float sunspot_number = 0.0f;  // the sunspot number of the quantity's map (foF2 limited to 150)
};

// Prepares every map the quantity needs for the month and index, so that a
// missing file or record is found before anything is written. Throws
// ionoplan::Error.
void check_maps(const ionoplan::CoefficientSet& set, const Quantity& quantity, int month,
                const ionoplan::SolarIndex& index);

// The sunspot number the quantity is computed at (the limit of foF2 applied;
// for the MUF the one of its foF2).
float quantity_sunspot_number(const Quantity& quantity, const ionoplan::SolarIndex& index);

// The values of the quantity on the grid, C order [ut][lat][lon].
std::vector<float> grid_values(const ionoplan::CoefficientSet& set, const Quantity& quantity, int month,
                               const ionoplan::SolarIndex& index, const ionoplan::GridAxes& axes);

// Whether the quantity reads coefficient files (closed-form foE and foF1 do not).
bool needs_files(const Quantity& quantity);

}  // namespace ionoplan::ionmap
