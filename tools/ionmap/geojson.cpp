// GeoJSON bands of a world grid (see geojson.h).
#include "ionmap/geojson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "ionmap/colour_scale.h"
#include "ionpath/json_string.h"
#include "ionoplan/error.h"

namespace ionoplan::ionmap {

namespace {

// The grid's cells in index space: column j spans x_edges[j]..x_edges[j+1]
// (degrees of longitude) and holds the nodes of lon column column_node[j];
// a wall at x_edges[j] (the antimeridian) parts the columns on its two
// sides. Row i spans y_edges[i]..y_edges[i+1] and is lat row i.
struct CellLayout {
    std::vector<double> x_edges;
    std::vector<std::size_t> column_node;
    std::vector<bool> wall;  // one per x edge
    std::vector<double> y_edges;
};

std::vector<double> half_way_edges(std::span<const float> nodes) {
    std::vector<double> edges;
    edges.push_back(nodes.front());
    for (std::size_t k = 1; k < nodes.size(); ++k) edges.push_back(0.5 * (double(nodes[k - 1]) + double(nodes[k])));
    edges.push_back(nodes.back());
    return edges;
}

CellLayout layout_of(std::span<const float> lat_deg, std::span<const float> lon_deg) {
    CellLayout layout;
    layout.y_edges = half_way_edges(lat_deg);
    const std::vector<double> x = half_way_edges(lon_deg);
    layout.x_edges.push_back(x.front());
    // Cell k spans x[k]..x[k+1]; an antimeridian inside it cuts it in two.
    for (std::size_t k = 0; k + 1 < x.size(); ++k) {
        for (const double cut : {-180.0, 180.0}) {
            if (cut > x[k] && cut < x[k + 1]) {
                layout.x_edges.push_back(cut);
                layout.column_node.push_back(k);
            }
        }
        layout.x_edges.push_back(x[k + 1]);
        layout.column_node.push_back(k);
    }
    // Walls: the antimeridians inside the grid (not its own ends).
    layout.wall.assign(layout.x_edges.size(), false);
    for (std::size_t e = 1; e + 1 < layout.x_edges.size(); ++e) {
        layout.wall[e] = std::fabs(layout.x_edges[e]) == 180.0;
    }
    return layout;
}

// A directed boundary edge between two vertices of index space (x, y).
using Vertex = std::pair<int, int>;

double signed_area(const std::vector<Vertex>& ring, const CellLayout& layout) {
    double area = 0.0;
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
        const double x0 = layout.x_edges[ring[k].first], y0 = layout.y_edges[ring[k].second];
        const double x1 = layout.x_edges[ring[k + 1].first], y1 = layout.y_edges[ring[k + 1].second];
        area += x0 * y1 - x1 * y0;
    }
    return 0.5 * area;
}

// Whether the point (index space, not on a vertex) lies inside the ring.
bool inside(const std::vector<Vertex>& ring, double x, double y) {
    bool in = false;
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
        const double x0 = ring[k].first, y0 = ring[k].second, x1 = ring[k + 1].first, y1 = ring[k + 1].second;
        if ((y0 > y) != (y1 > y) && x < x0 + (y - y0) / (y1 - y0) * (x1 - x0)) in = !in;
    }
    return in;
}

// Adds the closed ring of a simple loop of vertices (its first not repeated
// at the end), keeping only its corners, where the direction changes.
void add_corners(const std::vector<Vertex>& loop, std::vector<std::vector<Vertex>>& rings) {
    std::vector<Vertex> corners;
    const std::size_t n = loop.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Vertex& before = loop[(k + n - 1) % n];
        const Vertex& here = loop[k];
        const Vertex& after = loop[(k + 1) % n];
        const bool straight = (here.first - before.first) * (after.second - here.second) ==
                              (here.second - before.second) * (after.first - here.first);
        if (!straight) corners.push_back(here);
    }
    if (corners.size() >= 3) {
        corners.push_back(corners.front());
        rings.push_back(std::move(corners));
    }
}

// The rings of the cells in a band: each cell's sides that face a cell out
// of the band, counterclockwise around the cell (the band on the left),
// joined end to end. Where two cells of the band touch at a corner only,
// the ring turns left, around its own cell: every ring stays simple.
std::vector<std::vector<Vertex>> trace_rings(const std::vector<unsigned char>& in_band, std::size_t rows,
                                             std::size_t columns, const CellLayout& layout) {
    auto member = [&](long i, long j) {
        return i >= 0 && j >= 0 && i < long(rows) && j < long(columns) &&
               in_band[std::size_t(i) * columns + std::size_t(j)];
    };
    // Outgoing edges by start vertex: up to two (at a corner touch).
    std::map<Vertex, std::vector<Vertex>> out;
    for (long i = 0; i < long(rows); ++i) {
        for (long j = 0; j < long(columns); ++j) {
            if (!member(i, j)) continue;
            const int x = int(j), y = int(i);
            const bool wall_west = layout.wall[std::size_t(j)], wall_east = layout.wall[std::size_t(j) + 1];
            if (!member(i - 1, j)) out[{x, y}].push_back({x + 1, y});                       // south side, eastward
            if (wall_east || !member(i, j + 1)) out[{x + 1, y}].push_back({x + 1, y + 1});  // east side, northward
            if (!member(i + 1, j)) out[{x + 1, y + 1}].push_back({x, y + 1});               // north side, westward
            if (wall_west || !member(i, j - 1)) out[{x, y + 1}].push_back({x, y});          // west side, southward
        }
    }
    std::vector<std::vector<Vertex>> rings;
    while (!out.empty()) {
        auto first = out.begin();
        std::vector<Vertex> ring{first->first};
        Vertex at = first->first;
        int dx = 0, dy = 0;
        for (;;) {
            auto found = out.find(at);
            if (found == out.end()) break;
            std::vector<Vertex>& choices = found->second;
            // The left turn first, then straight on, then the right turn;
            // back along the way only when nothing else is left (at a wall).
            std::size_t pick = 0;
            int best = 4;
            for (std::size_t c = 0; c < choices.size() && (dx != 0 || dy != 0); ++c) {
                const int cx = choices[c].first - at.first, cy = choices[c].second - at.second;
                const int turn = (cx == -dy && cy == dx)   ? 0
                                 : (cx == dx && cy == dy)  ? 1
                                 : (cx == dy && cy == -dx) ? 2
                                                           : 3;
                if (turn < best) {
                    best = turn;
                    pick = c;
                }
            }
            const Vertex next = choices[pick];
            choices.erase(choices.begin() + long(pick));
            if (choices.empty()) out.erase(found);
            dx = next.first - at.first;
            dy = next.second - at.second;
            ring.push_back(next);
            at = next;
            if (at == ring.front()) break;
        }
        // A walk that passes a vertex twice (two holes touching at a corner)
        // is cut there into simple rings.
        std::vector<Vertex> path;
        std::map<Vertex, std::size_t> position;
        for (const Vertex& v : ring) {
            const auto seen = position.find(v);
            if (seen == position.end()) {
                position[v] = path.size();
                path.push_back(v);
                continue;
            }
            std::vector<Vertex> loop(path.begin() + long(seen->second), path.end());
            for (std::size_t k = seen->second + 1; k < path.size(); ++k) position.erase(path[k]);
            path.resize(seen->second + 1);
            add_corners(loop, rings);
        }
    }
    return rings;
}

// The shift by a multiple of 360 degrees that brings a ring's longitudes
// into -180..180 (the ring lies between two walls, so all of it moves alike).
double shift_of(const std::vector<Vertex>& ring, const CellLayout& layout) {
    double low = layout.x_edges[ring.front().first], high = low;
    for (const Vertex& v : ring) {
        low = std::min(low, layout.x_edges[v.first]);
        high = std::max(high, layout.x_edges[v.first]);
    }
    const double middle = 0.5 * (low + high);
    return -360.0 * std::round(middle / 360.0);
}

Ring coordinates_of(const std::vector<Vertex>& ring, const CellLayout& layout) {
    const double shift = shift_of(ring, layout);
    Ring out;
    out.reserve(ring.size());
    for (const Vertex& v : ring) {
        double lon = layout.x_edges[v.first] + shift;
        if (lon == -0.0) lon = 0.0;
        out.push_back({lon, layout.y_edges[v.second]});
    }
    return out;
}

void fail_writing(const std::string& shown_name, const std::string& why) {
    throw ionoplan::Error(ionoplan::ErrorKind::Output, "writing", shown_name, why);
}

std::string json_text(const std::string& text) { return ionpath::json_string(text); }

std::string number(double value) { return ionoplan::number_text(value); }

template <class T>
std::string number_array(const std::vector<T>& values) {
    std::string out = "[";
    for (std::size_t k = 0; k < values.size(); ++k) out += (k ? "," : "") + number(double(values[k]));
    return out + "]";
}

std::string text_array(const std::vector<std::string>& values) {
    std::string out = "[";
    for (std::size_t k = 0; k < values.size(); ++k) out += (k ? "," : "") + json_text(values[k]);
    return out + "]";
}

// With a version 2 R12 given: that number and the ratio it was taken to
// version 1 by, as the netCDF attributes keep them.
std::string v2_members(const GridProvenance& provenance, std::size_t month_index) {
    const SunspotScale& scale = provenance.sunspot_scale;
    if (!scale.given_as_v2 || scale.r12_v2.empty()) return "";
    const float r12_v2 = scale.r12_v2[scale.r12_v2.size() > 1 ? month_index : 0];
    return ",\"r12_v2\":" + number(r12_v2) + ",\"v2_ratio\":" + number(scale.v2_ratio);
}

}  // namespace

std::vector<double> default_band_levels(const Quantity& quantity, std::span<const float> values) {
    // The MUFs: MUF(3000)F2, and the circuit frequencies of ionmap area.
    if (quantity.muf || (quantity.circuit && quantity.unit == "MHz")) {
        return {std::begin(AMATEUR_BAND_EDGES_MHZ), std::end(AMATEUR_BAND_EDGES_MHZ)};
    }
    const ColourScale scale = colour_scale_of(values);
    std::vector<double> levels;
    for (int k = 1; scale.low + k * scale.step < scale.high - 1e-9 * scale.step; ++k) {
        levels.push_back(std::round((scale.low + k * scale.step) / scale.step * 1e6) / 1e6 * scale.step);
    }
    if (levels.empty()) levels.push_back(0.5 * (scale.low + scale.high));
    return levels;
}

std::vector<Band> grid_bands(std::span<const float> lat_deg, std::span<const float> lon_deg,
                             std::span<const float> values, const std::vector<double>& levels) {
    const CellLayout layout = layout_of(lat_deg, lon_deg);
    const std::size_t rows = lat_deg.size(), columns = layout.column_node.size();
    std::vector<Band> bands;
    for (std::size_t b = 0; b <= levels.size(); ++b) {
        Band band;
        if (b > 0) band.lower = levels[b - 1];
        if (b < levels.size()) band.upper = levels[b];
        std::vector<unsigned char> in_band(rows * columns, 0);
        bool any = false;
        for (std::size_t i = 0; i < rows; ++i) {
            for (std::size_t j = 0; j < columns; ++j) {
                const float value = values[i * lon_deg.size() + layout.column_node[j]];
                if (std::isnan(value)) continue;
                const bool in = (!band.lower || value >= *band.lower) && (!band.upper || value < *band.upper);
                in_band[i * columns + j] = in;
                any = any || in;
            }
        }
        if (!any) continue;
        const std::vector<std::vector<Vertex>> rings = trace_rings(in_band, rows, columns, layout);
        // Exteriors turn counterclockwise (positive area), holes clockwise;
        // a hole goes to the smallest exterior around a point just outside it.
        std::vector<std::size_t> exteriors, holes;
        std::vector<double> areas(rings.size());
        for (std::size_t r = 0; r < rings.size(); ++r) {
            areas[r] = signed_area(rings[r], layout);
            if (areas[r] > 0)
                exteriors.push_back(r);
            else if (areas[r] < 0)
                holes.push_back(r);
        }
        std::vector<std::vector<std::size_t>> holes_of(exteriors.size());
        for (const std::size_t h : holes) {
            const Vertex a = rings[h][0], c = rings[h][1];
            // The middle of the hole's first side, a quarter cell to its
            // right: inside the hole, where only the exteriors around the
            // hole reach; the smallest of them is the hole's own.
            const double dx = c.first - a.first, dy = c.second - a.second, length = std::hypot(dx, dy);
            const double x = 0.5 * (a.first + c.first) + 0.25 * dy / length;
            const double y = 0.5 * (a.second + c.second) - 0.25 * dx / length;
            std::size_t best = exteriors.size();
            for (std::size_t e = 0; e < exteriors.size(); ++e) {
                if (inside(rings[exteriors[e]], x, y) &&
                    (best == exteriors.size() || areas[exteriors[e]] < areas[exteriors[best]])) {
                    best = e;
                }
            }
            if (best < exteriors.size()) holes_of[best].push_back(h);
        }
        for (std::size_t e = 0; e < exteriors.size(); ++e) {
            std::vector<Ring> polygon{coordinates_of(rings[exteriors[e]], layout)};
            for (const std::size_t h : holes_of[e]) polygon.push_back(coordinates_of(rings[h], layout));
            band.polygons.push_back(std::move(polygon));
        }
        if (!band.polygons.empty()) bands.push_back(std::move(band));
    }
    return bands;
}

void write_world_geojson(const std::filesystem::path& path, const std::string& shown_name, const WorldGrid& grid,
                         std::size_t month_index, std::size_t hour_index, const GridProvenance& provenance,
                         const std::vector<double>& levels) {
    const std::size_t lats = grid.lat_deg.size(), lons = grid.lon_deg.size();
    const std::size_t base = (month_index * grid.hours.size() + hour_index) * lats * lons;
    const std::span<const float> values(grid.values.data() + base, lats * lons);
    const std::vector<Band> bands = grid_bands(grid.lat_deg, grid.lon_deg, values, levels);

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) fail_writing(shown_name, "cannot be created");
    const Quantity& q = provenance.quantity;
    std::string head = "{\"type\":\"FeatureCollection\",\n\"ionoplan\":{";
    head += "\"quantity\":" + json_text(q.var_name) + ",\"long_name\":" + json_text(q.long_name) +
            ",\"unit\":" + json_text(q.unit) + ",\"month\":" + std::to_string(grid.months[month_index]) +
            ",\"ut_h\":" + number(grid.hours[hour_index]) + ",\"index_given\":" + json_text(provenance.index_given) +
            ",\"r12\":" + number(provenance.r12[month_index]) + ",\"flux\":" + number(provenance.flux[month_index]) +
            ",\"sunspot_number\":" + number(provenance.sunspot_number[month_index]) +
            v2_members(provenance, month_index) + ",\"levels\":" + number_array(levels) +
            ",\"coefficient_set\":" + json_text(provenance.coefficient_set) +
            ",\"coefficient_files\":" + text_array(provenance.coefficient_files) +
            ",\"coefficient_sha256\":" + text_array(provenance.coefficient_sha256) +
            ",\"history\":" + json_text(provenance.history) + "},\n\"features\":[";
    std::fputs(head.c_str(), out);
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const Band& band = bands[b];
        std::string feature =
            std::string(b ? ",\n" : "\n") +
            "{\"type\":\"Feature\",\"properties\":{\"lower\":" + (band.lower ? number(*band.lower) : "null") +
            ",\"upper\":" + (band.upper ? number(*band.upper) : "null") + ",\"unit\":" + json_text(q.unit) +
            ",\"quantity\":" + json_text(q.var_name) +
            "},\"geometry\":{\"type\":" + (band.polygons.size() == 1 ? "\"Polygon\"" : "\"MultiPolygon\"") +
            ",\"coordinates\":";
        if (band.polygons.size() > 1) feature += "[";
        for (std::size_t p = 0; p < band.polygons.size(); ++p) {
            feature += p ? ",[" : "[";
            for (std::size_t r = 0; r < band.polygons[p].size(); ++r) {
                feature += r ? ",[" : "[";
                const Ring& ring = band.polygons[p][r];
                for (std::size_t v = 0; v < ring.size(); ++v) {
                    feature += (v ? ",[" : "[") + number(ring[v][0]) + "," + number(ring[v][1]) + "]";
                }
                feature += "]";
            }
            feature += "]";
        }
        if (band.polygons.size() > 1) feature += "]";
        feature += "}}";
        std::fputs(feature.c_str(), out);
    }
    std::fputs("\n]}\n", out);
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed) fail_writing(shown_name, "the file could not be written in full");
}

}  // namespace ionoplan::ionmap
