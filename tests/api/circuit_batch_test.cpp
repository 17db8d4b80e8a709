// CircuitBatch against Circuit: every field of every hour the same floats,
// on every lane path of the machine, for a table of paths that takes every
// kind of control point (mid-path only, T+1000 and R-1000, the ends beyond
// dmax, the long-path method), reversed paths, a point near the pole, a path
// over the date line, and groups of lanes and of circuits left partly full;
// then the batch's errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ionoplan/ionoplan.h"
#include "model/lanes/place_lanes.h"

using namespace ionoplan;

namespace {

// Comparing bit patterns is stricter than ==: 0.0f and -0.0f differ, while two NaNs with the same
// bits count as equal, so a field that is NaN on both sides can still match. The memcpy reads the
// bits without breaking the aliasing rules.
uint32_t bits(float value) {
    uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// The set is built on the first call and then shared by the tests of this file, so the month
// objects made from it may refer to it for the rest of the run.
const CoefficientSet& its_set() {
    static const CoefficientSet set(IONO_COEFF_DIR, 1);
    return set;
}

// Needs a, b and at in the calling scope. #field puts the member's name in the message, so a
// failure says which float differed and at which path and hour.
#define SAME_FLOAT(field) EXPECT_EQ(bits(a.field), bits(b.field)) << at << ": " #field

void expect_same_hour(const CircuitHour& a, const CircuitHour& b, const std::string& at) {
    SAME_FLOAT(ut_h);
    SAME_FLOAT(bmuf);
    SAME_FLOAT(muf90);
    SAME_FLOAT(muf10);
    SAME_FLOAT(opmuf);
    SAME_FLOAT(fot);
    SAME_FLOAT(hpf);
    SAME_FLOAT(lower_ratio);
    SAME_FLOAT(upper_ratio);
    SAME_FLOAT(rop);
    SAME_FLOAT(reflection_height_km);
    SAME_FLOAT(mid_dmax_km);
    EXPECT_EQ(a.day, b.day) << at;
    EXPECT_EQ(a.basic_mode, b.basic_mode) << at;
    // ASSERT, not EXPECT: the loop indexes both arrays by a's count, so with unequal counts it
    // would compare entries that one side never filled. It returns from this helper alone; the
    // caller goes on to its next hour.
    ASSERT_EQ(a.mode_count, b.mode_count) << at;
    for (int i = 0; i < a.mode_count; ++i) {
        const std::string mode = at + " mode " + std::to_string(i);
        EXPECT_EQ(a.modes[i].layer, b.modes[i].layer) << mode;
        EXPECT_EQ(a.modes[i].hops, b.modes[i].hops) << mode;
        EXPECT_EQ(a.modes[i].long_path_method, b.modes[i].long_path_method) << mode;
        EXPECT_EQ(bits(a.modes[i].hop_km), bits(b.modes[i].hop_km)) << mode;
        EXPECT_EQ(bits(a.modes[i].elevation_deg), bits(b.modes[i].elevation_deg)) << mode;
        EXPECT_EQ(bits(a.modes[i].muf), bits(b.modes[i].muf)) << mode;
    }
    // The same guard for the points: the roles and values below mean something only when both
    // sides list equally many.
    ASSERT_EQ(a.point_count, b.point_count) << at;
    for (int i = 0; i < a.point_count; ++i) {
        const ControlPoint& p = a.points[i];
        const ControlPoint& q = b.points[i];
        const std::string point = at + " point " + std::to_string(i);
        EXPECT_EQ(p.role, q.role) << point;
        EXPECT_EQ(bits(p.where.lat_deg), bits(q.where.lat_deg)) << point;
        EXPECT_EQ(bits(p.where.lon_deg), bits(q.where.lon_deg)) << point;
        EXPECT_EQ(bits(p.fraction), bits(q.fraction)) << point;
        EXPECT_EQ(bits(p.values.fof2), bits(q.values.fof2)) << point;
        EXPECT_EQ(bits(p.values.m3000), bits(q.values.m3000)) << point;
        EXPECT_EQ(bits(p.values.foe), bits(q.values.foe)) << point;
        EXPECT_EQ(bits(p.values.fh), bits(q.values.fh)) << point;
        EXPECT_EQ(bits(p.local_time_h), bits(q.local_time_h)) << point;
    }
}

// One row of the table. The name serves the failure messages; long_path becomes Path's third
// argument and picks the longer arc between the same ends.
struct PathCase {
    const char* name;
    GeoPoint a, b;
    bool long_path;
};

// 21 paths: a first group of 16 circuits, then 5; their points fill the
// lanes unevenly.
const PathCase PATHS[] = {
    {"short, 1500 km", {50.0f, 0.0f}, {50.0f, 21.0f}, false},
    {"E modes at T+1000 and R-1000, 3000 km", {40.0f, 0.0f}, {40.0f, 35.0f}, false},
    {"the same reversed", {40.0f, 35.0f}, {40.0f, 0.0f}, false},
    {"London - New York, beyond dmax", {51.51f, -0.13f}, {40.71f, -74.01f}, false},
    {"New York - London", {40.71f, -74.01f}, {51.51f, -0.13f}, false},
    {"London - New York long path", {51.51f, -0.13f}, {40.71f, -74.01f}, true},
    {"Sydney - Birmingham, beyond 9000 km", {-33.87f, 151.21f}, {52.48f, -1.90f}, false},
    {"Birmingham - Sydney", {52.48f, -1.90f}, {-33.87f, 151.21f}, false},
    {"Kranji - Beijing", {1.42f, 103.73f}, {39.91f, 116.39f}, false},
    {"near the pole", {89.7f, 10.0f}, {70.0f, -150.0f}, false},
    {"over the pole", {80.0f, 0.0f}, {80.0f, 180.0f}, false},
    {"over the date line", {60.0f, 179.5f}, {52.0f, -171.25f}, false},
    {"over the date line, long path", {60.0f, 179.5f}, {52.0f, -171.25f}, true},
    {"equatorial", {0.0f, -60.0f}, {-2.5f, -20.0f}, false},
    {"southern, 2500 km", {-34.6f, -58.4f}, {-23.5f, -46.6f}, false},
    {"short hop, 120 km", {48.0f, 11.0f}, {48.9f, 11.7f}, false},
    {"far south", {-77.85f, 166.67f}, {-54.8f, -68.3f}, false},
    {"9100 km", {0.0f, 0.0f}, {0.0f, 81.84f}, false},
    {"near antipodal, long", {10.0f, 20.0f}, {-9.0f, -158.0f}, true},
    {"Tokyo - Honolulu", {35.68f, 139.69f}, {21.31f, -157.86f}, false},
    {"just under 2000 km", {0.0f, 10.0f}, {0.0f, 27.9f}, false},
};

// Keeps the order of PATHS, because the test finds the name of result p in PATHS[p]. Each row has
// to be a path the constructor accepts, or building the vector throws.
std::vector<Path> table_paths() {
    std::vector<Path> paths;
    for (const PathCase& c : PATHS) paths.emplace_back(c.a, c.b, c.long_path);
    return paths;
}

TEST(CircuitBatch, EveryHourOfEveryPathIsTheCircuitsOwnOnEveryLanePath) {
    // Batch and single circuits share this one month, so a difference between them cannot come
    // from the maps or the solar index.
    const CircuitMonth month(its_set(), 7, index_from_r12(120.0f));
    const std::vector<Path> paths = table_paths();
    // Whole hours, quarter hours, a UT before 0 and one beyond 24.
    const std::vector<float> uts = {0.0f, 5.0f, 12.0f, 13.25f, 23.75f, -1.5f, 30.0f};
    // The lane path is a setting outside the batch object, so the one found here is put back at
    // the end for tests that run later in the same process.
    const LanePath before = lane_path();
    for (LanePath lanes : {LanePath::portable, LanePath::sse2, LanePath::avx2, LanePath::avx512}) {
        // A false return means the lane path cannot be chosen here, and it is skipped. A machine
        // without AVX-512 therefore passes with fewer rounds.
        if (!set_lane_path(lanes)) continue;
        SCOPED_TRACE(std::string("lane path ") + lane_path_name(lanes));
        // Runs the defaults, then a set that differs in dmax limiting. The message suffix below
        // tells the two apart by limit_dmax alone, so a third set would need its own label.
        for (const CircuitOptions& options :
             {CircuitOptions{}, CircuitOptions{false, BeyondDmax::AtDmax, PowerClass::Above30dBW, 5.0f}}) {
            CircuitBatch batch(month, options);
            // Results lie path by path: hour h of path p is at p * 24 + h, so path 2 at 5 UT is
            // element 53 of the 21 * 24 = 504.
            std::vector<CircuitHour> day(paths.size() * 24);
            // The same layout with 7 times to a path: time t of path p is at p * 7 + t, 147
            // elements in all. Swapping the two factors would compare one path's hours with
            // another's.
            std::vector<CircuitHour> at(paths.size() * uts.size());
            batch.evaluate_day(paths, day);
            batch.evaluate(paths, uts, at);
            for (std::size_t p = 0; p < paths.size(); ++p) {
                // The reference circuit is built inside the lane loop, so it is evaluated afresh
                // under the lane path now set.
                const Circuit circuit(month, paths[p], options);
                const std::string name = std::string(PATHS[p].name) + (options.limit_dmax ? "" : " (other options)");
                CircuitHour hours[24];
                circuit.evaluate_day(hours);
                for (int h = 0; h < 24; ++h) {
                    expect_same_hour(day[p * 24 + static_cast<std::size_t>(h)], hours[h],
                                     name + " UT " + std::to_string(h));
                }
                // The UTs -1.5 and 30 must be accepted by both sides and give the same fields,
                // ut_h included, whatever form the hour is reported in.
                for (std::size_t t = 0; t < uts.size(); ++t) {
                    expect_same_hour(at[p * uts.size() + t], circuit.evaluate(uts[t]),
                                     name + " UT " + std::to_string(uts[t]));
                }
            }
        }
    }
    // A count mismatch in expect_same_hour returns from that helper only, so this line is still
    // reached after such a failure.
    set_lane_path(before);
}

TEST(CircuitBatch, OnePathAndNoPathsOrTimes) {
    const CircuitMonth month(its_set(), 1, index_from_r12(10.0f));
    CircuitBatch batch(month);
    const Path path({51.51f, -0.13f}, {40.71f, -74.01f});
    CircuitHour hour;
    const float ut = 17.0f;
    // Each brace pair is a pointer and a length. One path at one time needs room for exactly 1 * 1
    // = 1 hour.
    batch.evaluate({&path, 1}, {&ut, 1}, {&hour, 1});
    expect_same_hour(hour, Circuit(month, path).evaluate(ut), "one path");
    // No paths at one time, then one path at no times: both products are 0, which an empty output
    // matches. There is nothing to compare; the calls pass by not throwing.
    batch.evaluate({}, {&ut, 1}, {});
    batch.evaluate({&path, 1}, {}, {});
}

TEST(CircuitBatch, ErrorsLeaveTheResultsAsTheyWere) {
    const CircuitMonth month(its_set(), 1, index_from_r12(10.0f));
    CircuitBatch batch(month);
    const std::vector<Path> paths = table_paths();
    // room is the number of hours the output can hold, and message is a part of the expected error
    // text, not the whole of it.
    struct Case {
        const char* name;
        std::vector<float> uts;
        std::size_t room;
        const char* message;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The counts in the messages are written out for 21 paths: 21 * 2 - 1 = 41 against 42, and 21
    // + 1 = 22 against 21. Adding a row to PATHS means changing them. The NaN stands second, after
    // a valid UT, so an evaluation that wrote the first time before checking the next would be
    // caught.
    const Case cases[] = {
        {"too little room", {0.0f, 1.0f}, paths.size() * 2 - 1, "room for 41 hours given for 21 paths at 2 times (42 hours)"},
        {"too much room", {0.0f}, paths.size() + 1, "room for 22 hours given for 21 paths at 1 time (21 hours)"},
        {"a UT that is not a number", {3.0f, nan}, paths.size() * 2, "is not a finite number"},
        {"an infinite UT", {inf}, paths.size(), "UT inf is not a finite number"},
    };
    for (const Case& c : cases) {
        std::vector<CircuitHour> out(c.room);
        // -7 is a marker no evaluation should leave behind; finding it in each element afterwards
        // shows that the failed call wrote no bmuf.
        for (CircuitHour& hour : out) hour.bmuf = -7.0f;
        try {
            batch.evaluate(paths, c.uts, out);
            // Reached only if evaluate returned normally. An exception of another type passes the
            // handler and fails the test through GoogleTest.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find("evaluating circuits"), std::string::npos) << error.what();
        }
        for (const CircuitHour& hour : out) EXPECT_EQ(hour.bmuf, -7.0f) << c.name;
    }
    // These options must be refused by the constructor itself, before any evaluation.
    EXPECT_THROW(CircuitBatch(month, CircuitOptions{true, BeyondDmax::HopLength, PowerClass::UpTo30dBW, 50.0f}), Error);
}

}  // namespace
