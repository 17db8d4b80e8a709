#include "ionmap/dip_equator.h"

#include <algorithm>
#include <cmath>

#include "ionoplan/field.h"

namespace ionoplan::ionmap {

namespace {

// Modified dip, degrees; it has the sign of the dip.
float modip_at(float lat_deg, float lon_deg) { return ionoplan::modified_dip_deg(lat_deg, lon_deg); }

}  // namespace

std::vector<std::pair<double, double>> dip_equator(double west_deg, double east_deg, double step_deg) {
    std::vector<std::pair<double, double>> points;
    const double step = std::min(step_deg, 1.0);
    const int count = static_cast<int>(std::ceil((east_deg - west_deg) / step));
    for (int k = 0; k <= count; ++k) {
        const double lon = std::min(west_deg + k * step, east_deg);
        // The dip equator stays within 25 degrees of the geographic one; scan
        // for the sign change in 1-degree steps, then halve the bracket.
        float south = -30.0f;
        float south_modip = modip_at(south, static_cast<float>(lon));
        bool found = false;
        for (float north = -29.0f; north <= 30.0f; north += 1.0f) {
            const float north_modip = modip_at(north, static_cast<float>(lon));
            if ((south_modip < 0.0f) != (north_modip < 0.0f)) {
                float low = south, high = north;
                for (int halving = 0; halving < 30; ++halving) {
                    const float middle = 0.5f * (low + high);
                    if ((modip_at(middle, static_cast<float>(lon)) < 0.0f) == (south_modip < 0.0f)) {
                        low = middle;
                    } else {
                        high = middle;
                    }
                }
                points.emplace_back(lon, 0.5 * (low + high));
                found = true;
                break;
            }
            south = north;
            south_modip = north_modip;
        }
        (void)found;
    }
    return points;
}

}  // namespace ionoplan::ionmap
