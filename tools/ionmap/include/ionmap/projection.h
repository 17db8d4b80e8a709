// The projections of ionmap's world maps, as GMT draws them: Robinson (the
// default), azimuthal equidistant (the map of HF work: distances and
// bearings true from its centre), Mercator (clipped to 80 degrees of
// latitude) and polar stereographic, north or south.
#pragma once

#include <optional>
#include <string>

namespace ionoplan::ionmap {

struct Region;

enum class ProjectionKind { Robinson, Azimuthal, Mercator, Polar, PolarSouth };

struct Centre {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
};

struct Projection {
    ProjectionKind kind = ProjectionKind::Robinson;
    std::optional<Centre> centre;  // --centre; none: the region's centre
};

// --projection robinson|azimuthal|mercator|polar|polar-south. Throws
// UsageError for another name.
ProjectionKind parse_projection(const std::string& text);

// --centre LAT,LON (degrees, latitude -90..90). Throws UsageError.
Centre parse_centre(const std::string& text);

// The GMT region and projection options of a map of the region, width_cm
// wide: the region as drawn (Mercator clipped to +-80 degrees, the polar
// maps to their hemisphere, the azimuthal map the whole globe) and -J.
// Throws UsageError where nothing of the region is left to draw.
struct GmtFrame {
    std::string region;        // "-R..."
    std::string projection;    // "-J..."
    bool whole_globe = false;  // no frame annotations: a round map
};
GmtFrame gmt_frame(const Projection& projection, const Region& region, double width_cm);

}  // namespace ionoplan::ionmap
