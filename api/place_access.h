// The library's own batches of places, beside the public MonthlyMap::place:
// the control points of the circuit layer (circuit.cpp) prepared several at
// a time in vector lanes.
#pragma once

#include <optional>

#include "ionoplan/coefficient_set.h"

namespace ionoplan::detail {

struct PlaceAccess {
    // For count points (at most PLACE_LANES, 8), l < count:
    //   *fof2_out[l] = fof2.place(lat_deg[l], lon_deg[l]), and so for m3000 and foe;
    //   fh_mhz[l] = gyrofrequency_mhz(lat_deg[l], lon_deg[l]) at the maps' height,
    // bit for bit, the foF2 and M(3000)F2 places in vector lanes with the
    // field made once a point for both and for the gyrofrequency. The points
    // are the caller's own, checked: latitudes -90..90, finite longitudes.
    static void circuit_places(const MonthlyMap& fof2, const MonthlyMap& m3000, const MonthlyMap& foe,
                               const float* lat_deg, const float* lon_deg, int count,
                               std::optional<PlaceSeries>* const* fof2_out, std::optional<PlaceSeries>* const* m3000_out,
                               std::optional<PlaceSeries>* const* foe_out, float* fh_mhz);
    // place.at(time).median bit for bit, without the decile ratios that
    // at(time) looks up beside it for foF2.
    static float median(const PlaceSeries& place, const SeriesTime& time);
    // True when map is foE of that month computed in closed form from the
    // sun (the model's foE of a latitude and solar angles then gives its
    // values); flux is then the 10.7 cm flux it takes.
    static bool closed_form_foe(const MonthlyMap& map, int month, float& flux);
};

}  // namespace ionoplan::detail
