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

}  // namespace
