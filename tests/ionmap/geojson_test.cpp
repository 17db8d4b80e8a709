// The bands of ionmap's GeoJSON on small grids that show the hard cases:
// cells of a band touching at a corner only, holes touching at a corner,
// nodes without a value. (Whole runs are read back by geojson_check.py.)
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "ionmap/geojson.h"

using namespace ionoplan;

namespace {

double ring_area(const ionmap::Ring& ring) {
    double area = 0.0;
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) area += ring[k][0] * ring[k + 1][1] - ring[k + 1][0] * ring[k][1];
    return 0.5 * area;
}

TEST(IonmapGeojson, BandsOfSmallGrids) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<float> values;  // 4 x 4, [lat][lon], south row first
        std::size_t band;           // which band is looked at (levels: 0.5)
        std::size_t polygons;
        std::size_t holes;          // in all polygons
        double area;                // of the band, square degrees
    };
    // Nodes 0, 10, 20, 30 on both axes: inner cells are 10 x 10, edge cells 5 wide.
    const Case cases[] = {
        {"two cells touching at a corner", {0, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 0}, 1, 2, 0, 200},
        {"two holes touching at a corner", {1, 1, 1, 1,  1, 0, 1, 1,  1, 1, 0, 1,  1, 1, 1, 1}, 1, 1, 2, 700},
        {"a node without a value", {1, 1, 1, 1,  1, nan, 1, 1,  1, 1, 1, 1,  1, 1, 1, 1}, 0, 0, 0, 0},
        {"a hole of four cells", {1, 1, 1, 1,  1, 0, 0, 1,  1, 0, 0, 1,  1, 1, 1, 1}, 1, 1, 1, 500},
    };
    const std::vector<float> axis = {0, 10, 20, 30};
    for (const Case& c : cases) {
        const std::vector<ionmap::Band> bands = ionmap::grid_bands(axis, axis, c.values, {0.5});
        const ionmap::Band* band = nullptr;
        for (const ionmap::Band& b : bands) {
            if ((c.band == 0) == !b.lower.has_value()) band = &b;
        }
        if (c.polygons == 0) {
            EXPECT_EQ(band, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(band, nullptr) << c.what;
        EXPECT_EQ(band->polygons.size(), c.polygons) << c.what;
        std::size_t holes = 0;
        double area = 0.0;
        for (const auto& polygon : band->polygons) {
            for (std::size_t r = 0; r < polygon.size(); ++r) {
                const ionmap::Ring& ring = polygon[r];
                ASSERT_GE(ring.size(), 4u) << c.what;
                EXPECT_EQ(ring.front(), ring.back()) << c.what;
                EXPECT_EQ(ring_area(ring) > 0, r == 0) << c.what << ": ring " << r << " turns the wrong way";
                const std::set<std::array<double, 2>> distinct(ring.begin(), ring.end() - 1);
                EXPECT_EQ(distinct.size(), ring.size() - 1) << c.what << ": a ring passes a vertex twice";
                area += ring_area(ring);
            }
            holes += polygon.size() - 1;
        }
        EXPECT_EQ(holes, c.holes) << c.what;
        EXPECT_DOUBLE_EQ(area, c.area) << c.what;
    }
}

// Whether (x, y) lies inside the polygon (its exterior, none of its holes).
bool in_polygon(const std::vector<ionmap::Ring>& polygon, double x, double y) {
    auto in_ring = [&](const ionmap::Ring& ring) {
        bool in = false;
        for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
            const auto& a = ring[k];
            const auto& b = ring[k + 1];
            if ((a[1] > y) != (b[1] > y) && x < a[0] + (y - a[1]) / (b[1] - a[1]) * (b[0] - a[0])) in = !in;
        }
        return in;
    };
    if (!in_ring(polygon[0])) return false;
    for (std::size_t h = 1; h < polygon.size(); ++h) {
        if (in_ring(polygon[h])) return false;
    }
    return true;
}

// Random grids of three values and gaps, across the antimeridian: every
// ring simple and right-handed, each band's area that of its nodes' cells,
// and every node inside exactly one polygon, of its own band.
TEST(IonmapGeojson, RandomGridsKeepEveryNodeInItsBand) {
    const std::vector<float> lat = {-60, -40, -20, 0, 20, 40};
    const std::vector<float> lon = {150, 160, 170, 180, 190, 200, 210};  // cut at 180
    const std::vector<double> levels = {0.5, 1.5};
    std::uint32_t state = 1994;
    auto next = [&]() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % 8;
    };
    auto cell_width = [](const std::vector<float>& axis, std::size_t k) {
        const double from = k == 0 ? axis[0] : 0.5 * (axis[k - 1] + axis[k]);
        const double to = k + 1 == axis.size() ? axis[k] : 0.5 * (axis[k] + axis[k + 1]);
        return to - from;
    };
    for (int grid = 0; grid < 300; ++grid) {
        std::vector<float> values(lat.size() * lon.size());
        for (float& v : values) {
            const auto r = next();
            v = r == 7 ? std::nanf("") : static_cast<float>(r % 3);
        }
        const std::vector<ionmap::Band> bands = ionmap::grid_bands(lat, lon, values, levels);
        for (const ionmap::Band& band : bands) {
            const double lower = band.lower.value_or(-1e9), upper = band.upper.value_or(1e9);
            double area = 0.0, want = 0.0;
            for (const auto& polygon : band.polygons) {
                for (std::size_t r = 0; r < polygon.size(); ++r) {
                    const ionmap::Ring& ring = polygon[r];
                    ASSERT_EQ(ring.front(), ring.back()) << "grid " << grid;
                    ASSERT_EQ((ring_area(ring) > 0), r == 0) << "grid " << grid << ": ring " << r << " turns the wrong way";
                    const std::set<std::array<double, 2>> distinct(ring.begin(), ring.end() - 1);
                    ASSERT_EQ(distinct.size(), ring.size() - 1) << "grid " << grid << ": a ring passes a vertex twice";
                    for (const auto& p : ring) ASSERT_LE(std::fabs(p[0]), 180.0) << "grid " << grid;
                    area += ring_area(ring);
                }
            }
            for (std::size_t i = 0; i < lat.size(); ++i) {
                for (std::size_t k = 0; k < lon.size(); ++k) {
                    const float v = values[i * lon.size() + k];
                    if (!(v >= lower && v < upper)) continue;
                    want += cell_width(lat, i) * cell_width(lon, k);
                    // A point of the node's cell a little off the node (the
                    // node itself may lie on the cut at 180 degrees).
                    const double east = k + 1 < lon.size() ? 1 : -1, north = i + 1 < lat.size() ? 1 : -1;
                    double x = lon[k] + east * 0.25 * cell_width(lon, k), y = lat[i] + north * 0.25 * cell_width(lat, i);
                    if (x > 180) x -= 360;
                    int inside = 0;
                    for (const auto& polygon : band.polygons) inside += in_polygon(polygon, x, y) ? 1 : 0;
                    EXPECT_EQ(inside, 1) << "grid " << grid << ": the node at " << lat[i] << ", " << lon[k];
                }
            }
            EXPECT_NEAR(area, want, 1e-9) << "grid " << grid;
        }
    }
}

}  // namespace
