// The magnetic dip equator from the model's own field: for each longitude
// the latitude where the dip of the field model (at 300 km, the height the
// maps' modified dip is taken at) changes sign.
#pragma once

#include <utility>
#include <vector>

namespace ionoplan::ionmap {

// (longitude, latitude) points in degrees from west to east in steps of at
// most step_deg (and never coarser than 1 degree).
std::vector<std::pair<double, double>> dip_equator(double west_deg, double east_deg, double step_deg);

}  // namespace ionoplan::ionmap
