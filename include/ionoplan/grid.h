// A grid of places and times: a list of universal times by a list of
// latitudes by a list of longitudes, and the caller's buffers the values are
// written to, in C order [ut][lat][lon]: the value of ut[t], lat[i], lon[k]
// is element (t * lat.size() + i) * lon.size() + k.
#pragma once

#include <cstddef>
#include <span>

namespace ionoplan {

struct GridAxes {
    std::span<const float> ut_h;     // universal times, hours (any finite value)
    std::span<const float> lat_deg;  // geographic latitudes, degrees, -90..90, north positive
    std::span<const float> lon_deg;  // geographic longitudes, degrees, east positive, any finite value

    std::size_t size() const noexcept { return ut_h.size() * lat_deg.size() * lon_deg.size(); }
};

struct GridOutput {
    std::span<float> median;  // size() of the axes: the values (the median foF2 for 2)
    // Characteristic 2: the lower and upper deciles, both empty (not wanted)
    // or both of size() of the axes (they are computed together). Left
    // untouched for the others.
    std::span<float> lower;
    std::span<float> upper;
};

}  // namespace ionoplan
