// GeoJSON (RFC 7946) of a world grid: the filled bands between consecutive
// levels, one Feature each with a (Multi)Polygon, and the run's provenance
// as the foreign member "ionoplan" of the FeatureCollection.
//
// A band is the union of the cells of the grid nodes whose value lies in it
// (lower <= value < upper): each node's cell reaches half a step to each
// side, cut at the grid's edges, so that the node itself lies inside its
// band and the value there is the library's, as in the grid files. Below the
// first level and above the last are bands too, with "lower" or "upper" null;
// nodes without a value (NaN) belong to none. Rings follow the right-hand
// rule (exterior counterclockwise, holes clockwise), are closed, and keep
// longitudes within -180..180: a grid across the antimeridian is cut there
// and each side shifted by 360 degrees into range.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ionmap/colour_scale.h"
#include "ionmap/netcdf_out.h"
#include "ionmap/request.h"

namespace ionoplan::ionmap {

// The default levels of a quantity's bands: the amateur band edges for the
// MUFs (MUF(3000)F2, and the circuit frequencies of ionmap area), else the
// steps of the picture's colour scale over the values.
std::vector<double> default_band_levels(const Quantity& quantity, std::span<const float> values);

// One ring: (longitude, latitude) pairs, the first repeated at the end.
using Ring = std::vector<std::array<double, 2>>;

struct Band {
    std::optional<double> lower;  // none below the first level
    std::optional<double> upper;  // none above the last
    // Polygons: each its exterior ring, then its holes.
    std::vector<std::vector<Ring>> polygons;
};

// The bands of one [lat][lon] grid of values (lat south to north, lon west
// to east, both increasing); bands without a node are left out.
std::vector<Band> grid_bands(std::span<const float> lat_deg, std::span<const float> lon_deg,
                             std::span<const float> values, const std::vector<double>& levels);

// Writes the FeatureCollection of one month and UT of the grid to path
// (shown_name in messages). Throws ionoplan::Error when it cannot be written.
void write_world_geojson(const std::filesystem::path& path, const std::string& shown_name, const WorldGrid& grid,
                         std::size_t month_index, std::size_t hour_index, const GridProvenance& provenance,
                         const std::vector<double>& levels);

}  // namespace ionoplan::ionmap
