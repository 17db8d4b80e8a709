// The lane paths (model/lanes/place_lanes.h) against the scalar code, bit for
// bit, on every path this machine runs: the lane sine, cosine and arc
// tangent against cr_sincosf and cr_atanf (special arguments, a sweep of
// every binade, and a run of consecutive floats long enough to hold
// arguments whose lane takes the scalar function's slow path), then the sums
// and series of groups of places (poles, the date line, longitudes near 0
// and 360, places whose lane is handed to the scalar functions) against
// compute_place and evaluate_series (and the rows of a record against
// compute_place_functions and compute_place_sums), for maps of several shapes;
// the single-place forms (compute_place, compute_place_sums on the prepared
// rows, compute_series_angles) against the scalar sums and functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "model/crmath.h"
#include "model/lanes/place_lanes.h"
#include "model/map_core.h"
#include "model/records.h"

namespace {

uint32_t bits(float value) {
    uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}
float from_bits(uint32_t b) {
    float value;
    std::memcpy(&value, &b, sizeof value);
    return value;
}

std::vector<LanePath> runnable_paths() {
    std::vector<LanePath> paths;
    for (LanePath path : {LanePath::portable, LanePath::sse2, LanePath::avx2, LanePath::avx512}) {
        if (lane_path_supported(path)) paths.push_back(path);
    }
    return paths;
}

// Runs `body` once on every path, and puts the first path back.
template <typename Body>
void on_every_path(Body body) {
    const LanePath before = lane_path();
    for (LanePath path : runnable_paths()) {
        ASSERT_TRUE(set_lane_path(path));
        SCOPED_TRACE(std::string("lane path ") + lane_path_name(path));
        body();
    }
    set_lane_path(before);
}

// A fixed sequence of pseudo-random 32-bit values.
struct Sequence {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 32);
    }
    float uniform(float low, float high) {
        return low + (high - low) * static_cast<float>(next() >> 8) * 0x1p-24f;
    }
};

// Arguments for the functions: the special ones, a float of every binade
// with random significands, and 2^20 consecutive floats from 1 (where some
// arguments fail the fast path's rounding test).
std::vector<float> function_arguments() {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> x = {0.0f, -0.0f, 0x1p-149f, -0x1p-149f, 0x1p-126f, 0x1.fffffep-13f, 0x1p-12f, -0x1p-12f,
                            1.0f, -1.0f, 1.5707964f, 3.1415927f, -3.1415927f, 0x1.fffffep19f, 0x1p20f, -0x1p20f,
                            0x1p60f, 0x1.000002p60f, 0x1.fffffep127f, inf, -inf,
                            std::numeric_limits<float>::quiet_NaN(), from_bits(0xffc00001u)};
    Sequence random;
    for (int i = 0; i < 1 << 16; ++i) x.push_back(from_bits(random.next()));
    for (uint32_t b = bits(1.0f); b < bits(1.0f) + (1u << 20); ++b) x.push_back(from_bits(b));
    while (x.size() % PLACE_LANES != 0) x.push_back(0.5f);
    return x;
}

TEST(LaneFunctions, EqualTheScalarFunctionsOnEveryPath) {
    const std::vector<float> x = function_arguments();
    on_every_path([&] {
        std::size_t handed_sincos = 0;
        std::size_t handed_atan = 0;
        std::size_t mismatches = 0;
        for (std::size_t at = 0; at < x.size(); at += PLACE_LANES) {
            float s[PLACE_LANES], c[PLACE_LANES], a[PLACE_LANES];
            handed_sincos += static_cast<std::size_t>(__builtin_popcount(lane_sincosf(&x[at], s, c)));
            handed_atan += static_cast<std::size_t>(__builtin_popcount(lane_atanf(&x[at], a)));
            for (int l = 0; l < PLACE_LANES; ++l) {
                float want_s = 0.0f, want_c = 0.0f;
                cr_sincosf(x[at + l], want_s, want_c);
                const float want_a = cr_atanf(x[at + l]);
                if (bits(s[l]) != bits(want_s) || bits(c[l]) != bits(want_c) || bits(a[l]) != bits(want_a)) {
                    if (++mismatches <= 10) {
                        ADD_FAILURE() << "x = " << x[at + l] << " (0x" << std::hex << bits(x[at + l]) << std::dec
                                      << "): sin " << s[l] << " want " << want_s << ", cos " << c[l] << " want "
                                      << want_c << ", atan " << a[l] << " want " << want_a;
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0u);
        // Beyond the special arguments, some lanes failed the rounding test
        // and went through the scalar function's slow path.
        EXPECT_GT(handed_sincos, 20u);
        EXPECT_GT(handed_atan, 20u);
    });
}

// compute_series_angles against cr_sincosf of each static_cast<float>(i) * T
// on every path: whole and quarter hours (where many multiples lie next to a
// multiple of pi/2, and 12 UT gives T = 0), times far outside the day,
// random ones and the special values, for every count of harmonics up to
// MAX_HARMONICS (more than one group of lanes); nothing past the count is
// written.
TEST(LaneSeriesAngles, EqualTheScalarSineAndCosineOfEachMultipleOnEveryPath) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> times = {-0.0f, 12.0f, 12.000001f, 11.999999f, -1e3f, 1e6f, 3e7f, inf, -inf,
                                std::numeric_limits<float>::quiet_NaN()};
    for (int q = 0; q <= 96; ++q) times.push_back(0.25f * static_cast<float>(q));
    Sequence random;
    for (int i = 0; i < 2000; ++i) times.push_back(random.uniform(-48.0f, 72.0f));
    constexpr float SENTINEL = -7.0f;
    on_every_path([&] {
        std::size_t mismatches = 0;
        for (float ut : times) {
            const float t = (15.0f * ut - 180.0f) * model_constants.DEG_TO_RAD;
            for (int32_t count = 0; count <= MAX_HARMONICS; ++count) {
                SeriesAngles angles;
                for (int i = 0; i < MAX_HARMONICS; ++i) angles.sin_angle[i] = angles.cos_angle[i] = SENTINEL;
                compute_series_angles(ut, count, angles);
                for (int32_t i = 0; i < MAX_HARMONICS; ++i) {
                    float want_s = SENTINEL, want_c = SENTINEL;
                    if (i < count) cr_sincosf(static_cast<float>(i + 1) * t, want_s, want_c);
                    if (bits(angles.sin_angle[i]) != bits(want_s) || bits(angles.cos_angle[i]) != bits(want_c)) {
                        if (++mismatches <= 10) {
                            ADD_FAILURE() << "UT " << ut << ", " << count << " harmonics, multiple " << i + 1 << ": sin "
                                          << angles.sin_angle[i] << " want " << want_s << ", cos "
                                          << angles.cos_angle[i] << " want " << want_c;
                        }
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0u);
    });
}

// A prepared map of the given header (entries 1..10) with pseudo-random
// coefficients of the size of a foF2 value.
struct MapShape {
    const char* name;
    int32_t header[10];
    int32_t fourier_terms;
    int32_t characteristic;  // whose table row (order, levels) prepares it
};
const MapShape MAP_SHAPES[] = {
    {"foF2, 6 harmonics to order 8", {11, 35, 53, 63, 67, 69, 71, 73, 75, 6}, 13, 1},
    {"foEs median, an order-5 pair in an order-4 map", {10, 36, 50, 56, 58, 60, 60, 60, 60, 3}, 7, 7},
    {"M(3000)F2, 4 harmonics to order 6", {6, 22, 34, 40, 44, 46, 48, 48, 48, 4}, 9, 3},
    {"no harmonics", {5, 11, 21, 21, 21, 21, 21, 21, 21, 0}, 1, 5},
};

PreparedMap prepared(const MapShape& shape) {
    static float coefficients[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS];
    Sequence random;
    for (auto& level : coefficients)
        for (auto& row : level)
            for (float& term : row) term = random.uniform(-2.0f, 2.0f);
    coefficients[0][0][0] = 6.0f;
    coefficients[1][0][0] = 9.0f;
    int32_t header[HEADER_ENTRIES] = {};
    for (int i = 0; i < 10; ++i) header[i] = shape.header[i];
    const CharacteristicEntry& entry = *find_characteristic(shape.characteristic);
    PreparedMap map;
    prepare_map(coefficients, header, shape.fourier_terms, shape.header[8] + 1, entry, 57.0f, map);
    return map;
}

float to_rad(float deg) { return deg * model_constants.DEG_TO_RAD; }

// Floats from `start` up whose angle in radians (as the places convert it)
// has a sine or cosine that a lane leaves to the scalar function.
std::vector<float> degrees_handed_to_scalar(float start, std::size_t wanted) {
    std::vector<float> found;
    uint32_t b = bits(start);
    while (found.size() < wanted) {
        float deg[PLACE_LANES], rad[PLACE_LANES], s[PLACE_LANES], c[PLACE_LANES];
        for (int l = 0; l < PLACE_LANES; ++l) {
            deg[l] = from_bits(b++);
            rad[l] = to_rad(deg[l]);
        }
        uint32_t handed = lane_sincosf(rad, s, c);
        while (handed != 0 && found.size() < wanted) {
            found.push_back(deg[__builtin_ctz(handed)]);
            handed &= handed - 1;
        }
    }
    return found;
}

struct Place {
    float lat_deg;
    float lon_deg;
};

std::vector<Place> places_to_check() {
    const std::vector<float> lat = {-90.0f, -89.99f, -45.0f, -0.0f, 0.0f, 12.3f, 60.0f, 89.99f, 90.0f};
    const std::vector<float> lon = {-180.0f, 180.0f, 179.99f, -179.99f, 0.0f,   -0.0f,  1e-5f,
                                    -1e-5f,  359.99f, 360.0f, 0.5f,     720.25f, -359.5f, 37.7f};
    std::vector<Place> places;
    for (float a : lat)
        for (float o : lon) places.push_back({a, o});
    for (float o : degrees_handed_to_scalar(10.0f, 6)) places.push_back({33.0f, o});
    for (float a : degrees_handed_to_scalar(20.0f, 6)) places.push_back({a, -70.0f});
    // A scan of places for lanes handed to the scalar functions inside the
    // field and the functions (the dip's and the modified dip's arc tangent,
    // the sine of the modified dip).
    const PreparedMap map = prepared(MAP_SHAPES[0]);
    std::size_t found = 0;
    for (int i = 0; i < 1 << 15 && found < 8; ++i) {
        float lat_rad[PLACE_LANES], lon_rad[PLACE_LANES], lat_deg[PLACE_LANES], lon_deg[PLACE_LANES];
        for (int l = 0; l < PLACE_LANES; ++l) {
            lat_deg[l] = -80.0f + 0.0049f * static_cast<float>(i);
            lon_deg[l] = -180.0f + 45.0f * static_cast<float>(l) + 0.0031f * static_cast<float>(i);
            lat_rad[l] = to_rad(lat_deg[l]);
            lon_rad[l] = to_rad(lon_deg[l]);
        }
        PlaceSumsLanes sums;
        uint32_t handed = compute_places(map, lat_rad, lon_rad, sums);
        for (; handed != 0; handed &= handed - 1, ++found) {
            const int l = __builtin_ctz(handed);
            places.push_back({lat_deg[l], lon_deg[l]});
        }
    }
    EXPECT_GT(found, 0u) << "no place of the scan had a lane handed to the scalar functions";
    // Not a whole number of groups: the last group is filled with copies.
    if (places.size() % PLACE_LANES == 0) places.push_back({-12.0f, 123.0f});
    return places;
}

TEST(LanePlaces, SumsAndSeriesEqualTheScalarOnesOnEveryPath) {
    const std::vector<Place> places = places_to_check();
    const float times[] = {0.0f, 7.5f, 12.0f, 23.0f};
    for (const MapShape& shape : MAP_SHAPES) {
        SCOPED_TRACE(shape.name);
        const PreparedMap map = prepared(shape);
        // The same terms as the rows of a record.
        static float rows[MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS];
        for (int j = 0; j < MAX_GEO_FUNCTIONS; ++j)
            for (int i = 0; i < MAX_FOURIER_TERMS; ++i) rows[j][i] = map.terms[j][i];
        on_every_path([&] {
            std::vector<PlaceSumsLanes> groups;
            std::vector<PlaceSums> scalar;
            for (std::size_t first = 0; first < places.size(); first += PLACE_LANES) {
                float lat_rad[PLACE_LANES], lon_rad[PLACE_LANES];
                for (std::size_t l = 0; l < PLACE_LANES; ++l) {
                    const Place& p = places[first + l < places.size() ? first + l : places.size() - 1];
                    lat_rad[l] = to_rad(p.lat_deg);
                    lon_rad[l] = to_rad(p.lon_deg);
                }
                PlaceSumsLanes& lanes = groups.emplace_back();
                compute_places(map, lat_rad, lon_rad, lanes);
                PlaceSumsLanes from_record;
                compute_places_of_record(rows, map.order_limit, map.top_order, lat_rad, lon_rad, from_record);
                for (int l = 0; l < PLACE_LANES && first + static_cast<std::size_t>(l) < places.size(); ++l) {
                    const Place& p = places[first + static_cast<std::size_t>(l)];
                    const std::string where =
                        "lat " + std::to_string(p.lat_deg) + " lon " + std::to_string(p.lon_deg);
                    PlaceSums& want = scalar.emplace_back();
                    compute_place(map, lat_rad[l], lon_rad[l], want);
                    PlaceSums got;
                    place_sums_of_lane(lanes, l, got);
                    ASSERT_EQ(got.harmonic_count, want.harmonic_count) << where;
                    EXPECT_EQ(bits(got.mean_sum), bits(want.mean_sum)) << where << ": mean sum";
                    for (int32_t i = 0; i < want.harmonic_count; ++i) {
                        EXPECT_EQ(bits(got.cos_sum[i]), bits(want.cos_sum[i])) << where << ": cosine sum " << i + 1;
                        EXPECT_EQ(bits(got.sin_sum[i]), bits(want.sin_sum[i])) << where << ": sine sum " << i + 1;
                    }
                    // The rows of a record, as korva's places take them.
                    float g[GEO_FUNCTION_CAPACITY];
                    compute_place_functions(map.order_limit, lat_rad[l], lon_rad[l], map.max_order, g);
                    PlaceSums want_record;
                    compute_place_sums<MAX_FOURIER_TERMS>(rows, map.order_limit, g, want_record);
                    // One place alone (compute_place adds each function into
                    // the sums as it is made, compute_place_sums on the
                    // prepared rows runs in the path's vectors): the sums of
                    // the stored functions, the record's rows in scalar code.
                    PlaceSums prepared_rows;
                    compute_place_sums<SUM_LANES>(map.terms, map.order_limit, g, prepared_rows);
                    // The same place from its modified dip (the point after its field step).
                    PlaceSums of_modip;
                    compute_place_of_modip(map, place_modip(lat_rad[l], lon_rad[l]), lat_rad[l], lon_rad[l], of_modip);
                    for (const auto& [point, what] : {std::pair<const PlaceSums*, const char*>{&want, "compute_place"},
                                                      {&prepared_rows, "the prepared rows' sums"},
                                                      {&of_modip, "compute_place_of_modip"}}) {
                        ASSERT_EQ(point->harmonic_count, want_record.harmonic_count) << where << ", " << what;
                        EXPECT_EQ(bits(point->mean_sum), bits(want_record.mean_sum)) << where << ", " << what;
                        for (int32_t i = 0; i < want_record.harmonic_count; ++i) {
                            EXPECT_EQ(bits(point->cos_sum[i]), bits(want_record.cos_sum[i])) << where << ", " << what;
                            EXPECT_EQ(bits(point->sin_sum[i]), bits(want_record.sin_sum[i])) << where << ", " << what;
                        }
                    }
                    PlaceSums got_record;
                    place_sums_of_lane(from_record, l, got_record);
                    ASSERT_EQ(got_record.harmonic_count, want_record.harmonic_count) << where;
                    EXPECT_EQ(bits(got_record.mean_sum), bits(want_record.mean_sum)) << where << ": record mean sum";
                    for (int32_t i = 0; i < want_record.harmonic_count; ++i) {
                        EXPECT_EQ(bits(got_record.cos_sum[i]), bits(want_record.cos_sum[i])) << where << ": record cosine sum";
                        EXPECT_EQ(bits(got_record.sin_sum[i]), bits(want_record.sin_sum[i])) << where << ": record sine sum";
                    }
                    {
                        // Each lane at its own time.
                        float ut[PLACE_LANES], values[PLACE_LANES];
                        for (int m = 0; m < PLACE_LANES; ++m) ut[m] = 0.75f * static_cast<float>(m) - 1.5f;
                        evaluate_series_lanes_at(lanes, ut, values);
                        SeriesAngles angles;
                        compute_series_angles(ut[l], want.harmonic_count, angles);
                        EXPECT_EQ(bits(values[l]), bits(evaluate_series(want, angles))) << where << ", UT " << ut[l];
                    }
                    for (float ut : times) {
                        SeriesAngles angles;
                        compute_series_angles(ut, want.harmonic_count, angles);
                        float values[PLACE_LANES];
                        evaluate_series_lanes(lanes, angles, values);
                        EXPECT_EQ(bits(values[l]), bits(evaluate_series(want, angles))) << where << ", UT " << ut;
                    }
                }
            }
            // The whole list at each time through the row form, which
            // writes exactly its count of values.
            for (float ut : times) {
                SeriesAngles angles;
                compute_series_angles(ut, scalar[0].harmonic_count, angles);
                std::vector<float> row(places.size() + 1, -7.0f);
                evaluate_series_row(groups.data(), places.size(), angles, row.data());
                for (std::size_t k = 0; k < places.size(); ++k) {
                    EXPECT_EQ(bits(row[k]), bits(evaluate_series(scalar[k], angles))) << "place " << k << ", UT " << ut;
                }
                EXPECT_EQ(row[places.size()], -7.0f) << "a value written past the row";
            }
        });
    }
}

}  // namespace
