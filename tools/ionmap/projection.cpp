// The projections of the world maps (see projection.h).
#include "ionmap/projection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ionmap/request.h"

namespace ionoplan::ionmap {

namespace {

// Ten significant digits keep fractions of a degree and drop rounding noise: 0.1 + 0.2 is written
// as 0.3.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string region_text(double west, double east, double south, double north) {
    return "-R" + number(west) + "/" + number(east) + "/" + number(south) + "/" + number(north);
}

// Mercator has no poles; its maps end at 80 degrees north and south.
constexpr double MERCATOR_LIMIT_DEG = 80.0;

}  // namespace

// The match is exact, including case, so "Robinson" is refused.
ProjectionKind parse_projection(const std::string& text) {
    if (text == "robinson") return ProjectionKind::Robinson;
    if (text == "azimuthal") return ProjectionKind::Azimuthal;
    if (text == "mercator") return ProjectionKind::Mercator;
    if (text == "polar") return ProjectionKind::Polar;
    if (text == "polar-south") return ProjectionKind::PolarSouth;
    throw UsageError("--projection '" + text + "' is not robinson, azimuthal, mercator, polar or polar-south");
}

Centre parse_centre(const std::string& text) {
    const std::size_t comma = text.find(',');
    double lat = NAN, lon = NAN;
    int used = 0;
    // %n stores how many characters were read, and comparing it with the length refuses trailing
    // text: "50,10" reads two numbers and 5 characters, while "50,10x" also stops at 5 but is 6
    // long.
    const bool two = comma != std::string::npos && text.find(',', comma + 1) == std::string::npos &&
                     std::sscanf(text.c_str(), "%lf,%lf%n", &lat, &lon, &used) == 2 &&
                     used == static_cast<int>(text.size());
    // sscanf accepts "nan" and "inf" as numbers, so they must be turned away here. A NaN would
    // also pass the latitude test below, since its comparisons are false.
    if (!two || !std::isfinite(lat) || !std::isfinite(lon)) {
        throw UsageError("--centre '" + text + "' is not LAT,LON (two numbers in degrees)");
    }
    if (lat < -90.0 || lat > 90.0) throw UsageError("--centre '" + text + "': the latitude lies outside -90..90");
    return {lat, lon};
}

GmtFrame gmt_frame(const Projection& projection, const Region& r, double width_cm) {
    // Without a centre given, the middle of the region stands in: 30..60 north and -10..30 east
    // give 45, 10. Only the azimuthal map uses the latitude.
    const Centre centre = projection.centre.value_or(Centre{0.5 * (r.south + r.north), 0.5 * (r.west + r.east)});
    char width[32];
    std::snprintf(width, sizeof width, "%.4fc", width_cm);
    GmtFrame frame;
    // The cylindrical maps are drawn about the middle of their region: a
    // centre given moves the whole world's map round to it (GMT wraps the
    // global grid); a smaller region keeps its own middle.
    double west = r.west, east = r.east;
    const bool cylindrical = projection.kind == ProjectionKind::Robinson || projection.kind == ProjectionKind::Mercator;
    if (cylindrical && projection.centre) {
        if (east - west < 360.0) {
            throw UsageError(
                "--centre: a Robinson or Mercator map of a region is drawn about the region's middle "
                "(--centre moves the whole world's map, or centres the azimuthal and polar ones)");
        }
        // A centre at 150 gives -30..330, so the middle computed below is 150 again. The span
        // stays at 360 degrees.
        west = centre.lon_deg - 180.0;
        east = centre.lon_deg + 180.0;
    }
    const double middle = 0.5 * (west + east);
    switch (projection.kind) {
        case ProjectionKind::Robinson:
            frame.region = region_text(west, east, r.south, r.north);
            frame.projection = "-JN" + number(middle) + "/" + width;
            break;
        case ProjectionKind::Mercator: {
            // A region of -90..90 is cut to -80..80. One of 82..90 becomes 82..80, which the test
            // below refuses as empty.
            const double south = std::max(r.south, -MERCATOR_LIMIT_DEG), north = std::min(r.north, MERCATOR_LIMIT_DEG);
            if (!(south < north))
                throw UsageError("--projection mercator: the region lies beyond 80 degrees of latitude");
            frame.region = region_text(west, east, south, north);
            frame.projection = "-JM" + number(middle) + "/" + width;
            break;
        }
        case ProjectionKind::Polar:
        case ProjectionKind::PolarSouth: {
            const bool north_pole = projection.kind == ProjectionKind::Polar;
            // Each polar map keeps its own hemisphere: -90..90 becomes 0..90 for polar and -90..0
            // for polar-south. A region of 10..60 asked for as polar-south turns into 10..0 and is
            // refused.
            const double south = north_pole ? std::max(r.south, 0.0) : r.south;
            const double north = north_pole ? r.north : std::min(r.north, 0.0);
            if (!(south < north)) {
                throw UsageError(std::string("--projection ") + (north_pole ? "polar" : "polar-south") +
                                 ": the region has nothing in that hemisphere");
            }
            frame.region = region_text(r.west, r.east, south, north);
            // Only the longitude of a given centre counts, as the pole fixes the latitude. Without
            // one the map is turned to the 0 meridian, not to the region's middle.
            const double lon = projection.centre ? centre.lon_deg : 0.0;
            frame.projection = "-JS" + number(lon) + "/" + (north_pole ? "90" : "-90") + "/" + width;
            break;
        }
        case ProjectionKind::Azimuthal:
            // The whole globe around the centre; the grid's nodes outside the
            // region stay blank.
            frame.region = "-Rg";
            // GMT takes the longitude before the latitude, the reverse of the order in --centre.
            // The 180 is the horizon in degrees from the centre, which reaches the opposite point
            // of the globe.
            frame.projection = "-JE" + number(centre.lon_deg) + "/" + number(centre.lat_deg) + "/180/" + width;
            frame.whole_globe = true;
            break;
    }
    return frame;
}

}  // namespace ionoplan::ionmap
