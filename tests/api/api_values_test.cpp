// The library's values equal, bit for bit, those of the report programs:
// a grid through evaluate_grid, the same points one by one (through the set,
// a prepared map and a place), the maps of korva's hour loop and the tables
// of peldor. Real coefficient files built from the public sets for the
// characteristics they hold; a synthetic file for 4, 5 and 6, which they do
// not.
#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ionoplan/ionoplan.h"
#include "korva/world_driver.h"
#include "model/coefficient_file.h"
#include "model/geomagnetic.h"
#include "model/lanes/place_lanes.h"
#include "model/maps.h"
#include "model/records.h"
#include "model/characteristic_table.h"
#include "peldor/table_driver.h"
#include "model/sha256.h"
#include "tests/maps/kvd_fixture.h"
#include "tests/support/failure_capture.h"
#include "tests/support/files.h"

using namespace ionoplan;

namespace {

namespace fs = std::filesystem;

uint32_t bits(float value) {
    uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// Bit-for-bit equality, with the place and what was compared in the message.
#define EXPECT_SAME_FLOAT(want, got, where)                                                                   \
    EXPECT_EQ(bits(want), bits(got)) << (where) << ": want " << (want) << " got " << (got)

// Both poles and the equator are here, with a neighbour close to the north pole and one just south
// of the equator. With 9 longitudes and 5 hours a request has 10 * 9 * 5 = 450 points. Changing a
// list changes that count, which must stay off the multiples of the lane widths for the
// points-at-once check to end in a group that is not full.
const std::vector<float> LATITUDES = {-90.0f, -62.5f, -30.0f, -0.1f, 0.0f, 15.0f, 45.3f, 75.0f, 89.9f, 90.0f};
// The list mixes signed and east-only longitudes; -10 and 350 are one meridian written two ways.
const std::vector<float> LONGITUDES = {-180.0f, -75.0f, -10.0f, 0.0f, 10.5f, 90.0f, 179.9f, 270.0f, 350.0f};
// 0 and 24 are both present so that the two ends of the day are compared.
const std::vector<int32_t> HOURS = {0, 5, 12, 23, 24};

// A 0 in a field leaves it to the other one to set the solar activity. The cases in these tests
// fill at most one of the two.
struct SolarCase {
    float r12;
    float flux;
};
// Both zero (R12 0), an R12 below the foF2 limit, one above it, a flux.
const SolarCase SOLAR_CASES[] = {{0.0f, 0.0f}, {85.0f, 0.0f}, {180.0f, 0.0f}, {0.0f, 150.0f}};

// korva's values of one request, [hour][lat][lon], computed by its driver.
struct KorvaValues {
    // Flat arrays filled hour by hour, then latitude, then longitude, so element [h][j][i] is at
    // (h * 10 + j) * 9 + i. Hour 1, latitude 2, longitude 3 is element 111. The comparison walks
    // its own index in the same order.
    std::vector<float> median, lower, upper;
};

// Runs korva's steps by hand: fill the grid, settle the solar index, prepare the characteristic,
// then compute one set of maps for each hour and copy it out. The order matters, since each step
// takes what the one before it filled in.
KorvaValues korva_values(int32_t characteristic, int32_t month, const SolarCase& solar) {
    // The grid outlives the call, so the counts and the entries they cover are written again each
    // time; entries beyond the counts are not touched.
    static WorldGrid grid;
    grid.latitude_count = static_cast<int16_t>(LATITUDES.size());
    grid.longitude_count = static_cast<int16_t>(LONGITUDES.size());
    for (std::size_t j = 0; j < LATITUDES.size(); ++j) grid.latitudes[j] = LATITUDES[j];
    for (std::size_t i = 0; i < LONGITUDES.size(); ++i) {
        grid.longitudes[i] = LONGITUDES[i];
        // The driver's grid holds each longitude in a second, east form. The two arrays must be
        // filled together, or a column would carry two different places.
        grid.east_longitudes[i] = east_longitude_of(LONGITUDES[i]);
    }
    MonthSpec spec{month, {' ', ' ', ' ', ' '}, solar.r12, solar.flux, 0, 0.0f};
    // Must come before prepare_characteristic, which is given the same spec and needs its solar
    // index settled.
    settle_solar_index(spec);
    RequestFlags flags;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns one. A refusal is recorded as a failure and the loop below still runs.
    EXPECT_TRUE(prepare_characteristic(MapRequest{characteristic, 0}, spec, flags));
    static WorldMaps maps;
    KorvaValues values;
    for (int32_t hour : HOURS) {
        // The hour reaches the driver twice, through the shared run_state and as an argument. Both
        // have to name the same hour.
        run_state.ut = static_cast<float>(hour);
        compute_hour_maps(grid, hour, flags, maps);
        for (std::size_t j = 0; j < LATITUDES.size(); ++j) {
            for (std::size_t i = 0; i < LONGITUDES.size(); ++i) {
                // korva's maps are indexed longitude first, while the values are stored latitude
                // first, hence [i][j] inside a loop with j outside.
                values.median.push_back(maps.median[i][j]);
                // The decile maps are copied whatever the characteristic; the caller looks at them
                // only for one that has deciles.
                values.lower.push_back(maps.lower[i][j]);
                values.upper.push_back(maps.upper[i][j]);
            }
        }
    }
    return values;
}

// The grid, the points and korva's maps of one request, compared.
void expect_grid_points_and_korva_agree(const ionoplan::CoefficientSet& set, int32_t characteristic, int32_t month,
                                        const SolarCase& solar) {
    const std::string request = "characteristic " + std::to_string(characteristic) + ", month " +
                                std::to_string(month) + ", R12 " + std::to_string(solar.r12) + ", FLUX " +
                                std::to_string(solar.flux);
    // The trace is added to each failure reported in this scope, including those inside called
    // functions, so the messages below need to name only the point.
    SCOPED_TRACE(request);
    const ionoplan::SolarIndex index = ionoplan::settle_solar_index(solar.r12, solar.flux);
    const ionoplan::MonthlyMap map = set.map(ionoplan::CharacteristicId{characteristic}, month, index);
    // Decides the size of the decile buffers and whether the decile comparisons run. The flag
    // returned with each value is checked against it further down.
    const bool deciles = map.characteristic().with_deciles;

    std::vector<float> ut;
    for (int32_t hour : HOURS) ut.push_back(static_cast<float>(hour));
    const ionoplan::GridAxes axes{ut, LATITUDES, LONGITUDES};
    // A buffer's size has to match the grid, so the median holds axes.size() values. Without
    // deciles the other two stay empty, which tells evaluate_grid that there is nothing to fill.
    std::vector<float> median(axes.size()), lower(deciles ? axes.size() : 0), upper(deciles ? axes.size() : 0);
    map.evaluate_grid(axes, {median, lower, upper});

    // The same points at once (a count that is not a whole number of lane
    // groups).
    std::vector<float> point_ut, point_lat, point_lon;
    // Time outside, latitude next, longitude inside: the same order as the grid's output, so that
    // one index serves the median, points and korva arrays alike.
    for (float t : ut)
        for (float lat : LATITUDES)
            for (float lon : LONGITUDES) {
                point_ut.push_back(t);
                point_lat.push_back(lat);
                point_lon.push_back(lon);
            }
    // The three coordinate spans and this one must have the same length; evaluate_points reports
    // an argument error when they differ.
    std::vector<ionoplan::Value> points(axes.size());
    map.evaluate_points(point_ut, point_lat, point_lon, points);

    const KorvaValues korva = korva_values(characteristic, month, solar);
    // A shorter array would be read past its end in the loops below, so a wrong count ends this
    // function here instead of being noted and passed over.
    ASSERT_EQ(korva.median.size(), axes.size());
    // Advances with the innermost loop and is not reset, which keeps it equal to (t * 10 + i) * 9
    // + k.
    std::size_t at = 0;
    for (std::size_t t = 0; t < ut.size(); ++t) {
        for (std::size_t i = 0; i < LATITUDES.size(); ++i) {
            for (std::size_t k = 0; k < LONGITUDES.size(); ++k, ++at) {
                const std::string where = "UT " + std::to_string(ut[t]) + " lat " + std::to_string(LATITUDES[i]) +
                                          " lon " + std::to_string(LONGITUDES[k]);
                // The long way round: the set is given characteristic, month and index afresh for
                // each point. The line after it uses the map prepared once above, fixed to a place
                // and then asked for a time.
                const ionoplan::Value point = set.evaluate(ionoplan::CharacteristicId{characteristic}, month, ut[t], LATITUDES[i], LONGITUDES[k], index);
                const ionoplan::Value placed = map.place(LATITUDES[i], LONGITUDES[k]).at(ut[t]);
                // The comparisons form a chain: korva with the grid, the grid with the single
                // point and the place, the single point with the points at once. When all hold,
                // the five medians have the same bits; when one fails, its text tells which link
                // broke.
                EXPECT_SAME_FLOAT(korva.median[at], median[at], where + ", grid against korva");
                EXPECT_SAME_FLOAT(median[at], point.median, where + ", point against grid");
                EXPECT_SAME_FLOAT(median[at], placed.median, where + ", place against grid");
                EXPECT_SAME_FLOAT(point.median, points[at].median, where + ", points at once against a point");
                // The deciles of the two point calls are compared even for a characteristic
                // without them, so both must leave the same bits in the fields they do not use.
                EXPECT_SAME_FLOAT(point.lower, points[at].lower, where + ", points at once against a point, lower");
                EXPECT_SAME_FLOAT(point.upper, points[at].upper, where + ", points at once against a point, upper");
                EXPECT_EQ(point.has_deciles, points[at].has_deciles);
                EXPECT_EQ(point.has_deciles, deciles);
                if (deciles) {
                    EXPECT_SAME_FLOAT(korva.lower[at], lower[at], where + ", lower decile, grid against korva");
                    EXPECT_SAME_FLOAT(korva.upper[at], upper[at], where + ", upper decile, grid against korva");
                    EXPECT_SAME_FLOAT(lower[at], point.lower, where + ", lower decile, point against grid");
                    EXPECT_SAME_FLOAT(upper[at], point.upper, where + ", upper decile, point against grid");
                    EXPECT_SAME_FLOAT(upper[at], placed.upper, where + ", upper decile, place against grid");
                }
            }
        }
    }
}

// peldor's tables of one request at one place against the points.
void expect_peldor_agrees(const ionoplan::CoefficientSet& set, int32_t characteristic, int32_t index_code,
                          const float (&values)[12]) {
    SCOPED_TRACE("peldor, characteristic " + std::to_string(characteristic) + ", index code " +
                 std::to_string(index_code));
    // Static, so it keeps what the last call left; the fields used here are set again on each
    // call.
    static TablePlace place;
    // The title is a field of characters filled with blanks over its whole size, with no
    // terminating zero.
    std::memset(place.title_text, ' ', sizeof place.title_text);
    place.latitude = 40.0f;
    place.longitude = -105.3f;
    // The place carries its position in degrees and in radians. The radians are derived here from
    // the same floats that are later given to the library in degrees, so both sides start from one
    // position.
    place.lat_rad = place.latitude * model_constants.DEG_TO_RAD;
    place.long_rad = place.longitude * model_constants.DEG_TO_RAD;
    place.hour_count = 24;
    // Each hour with remainder 1 when divided by 3 is moved on by half an hour: 0, 1.5, 2, 3, 4.5,
    // 5 and so on to 22.5 and 23. The tables are thus compared at times between whole hours too.
    for (int h = 0; h < 24; ++h) place.hours[h] = static_cast<float>(h) + (h % 3 == 1 ? 0.5f : 0.0f);
    static MonthlyIndex index;
    // 0 means that the twelve values are R12, another code that they are fluxes. The conversion
    // for the library's side below follows the same rule.
    index.index_code = index_code;
    for (int m = 0; m < 12; ++m) index.index_values[m] = values[m];
    const ionoplan::Characteristic& info = ionoplan::characteristic(characteristic);
    // A characteristic with deciles is requested from peldor as number 1, and with_deciles in the
    // tables asks for the deciles. Characteristic 2, for example, becomes request 1 with the flag
    // set.
    MapRequest request{info.with_deciles ? 1 : characteristic, 0};
    static HourMonthTables tables;
    // Has to be set before the tables are computed, and on each call: the tables are static and
    // would otherwise keep the flag of the previous characteristic.
    tables.with_deciles = info.with_deciles;
    compute_hour_month_tables(place, index, request, tables);
    for (int m = 0; m < 12; ++m) {
        // Each month has its own solar value, so the index is converted once per month and shared
        // by its 24 hours.
        const ionoplan::SolarIndex solar = index_code == 0 ? ionoplan::index_from_r12(values[m])
                                                           : ionoplan::index_from_flux(values[m]);
        for (int h = 0; h < 24; ++h) {
            const std::string where = "month " + std::to_string(m + 1) + " UT " + std::to_string(place.hours[h]);
            // The tables count months from 0 and the library from 1, so row m stands against month
            // m + 1.
            const ionoplan::Value point =
                set.evaluate(ionoplan::CharacteristicId{characteristic}, m + 1, place.hours[h], place.latitude, place.longitude, solar);
            EXPECT_SAME_FLOAT(tables.median[m][h], point.median, where);
            if (info.with_deciles) {
                EXPECT_SAME_FLOAT(tables.lower[m][h], point.lower, where + ", lower decile");
                EXPECT_SAME_FLOAT(tables.upper[m][h], point.upper, where + ", upper decile");
            }
        }
    }
}

// One R12 for each month, in no order, so that a value taken from a neighbouring month shows up.
// It includes 0, and the 160 and 210 of June and July lie above 150, where characteristic 1 is
// capped.
const float R12_OF_MONTHS[12] = {30.0f, 29.0f, 28.0f, 26.0f, 124.0f, 160.0f, 210.0f, 20.0f, 19.0f, 18.0f, 0.0f, 17.0f};
// Used with index code 1; like the R12 list, it gives neighbouring months different values.
const float FLUX_OF_MONTHS[12] = {70.0f, 90.0f, 120.0f, 150.0f, 200.0f, 250.0f, 66.0f, 63.75f, 100.0f, 140.0f, 180.0f, 75.0f};

// Points both readers at one directory: the report programs' loader through its process-wide
// setting, the library through its own set. A difference in the values then cannot come from
// different files.
class RealFiles : public ::testing::Test {
protected:
    void SetUp() override { set_coefficient_directory(IONO_COEFF_DIR); }
    // The directory setting outlives the fixture, so it is put back here. gtest runs TearDown
    // after a failed assertion in the test body as well.
    void TearDown() override { set_coefficient_directory(""); }
    test_support::FailureCapture capture_;
    // gtest builds a new fixture for each test, so no test sees months loaded by another.
    ionoplan::CoefficientSet set{IONO_COEFF_DIR, 3};
};

TEST_F(RealFiles, GridPointsAndKorvaAgreeBitForBit) {
    // 8 characteristics, 3 months and 4 solar cases make 96 requests of 450 points each.
    for (int32_t characteristic : {1, 2, 3, 7, 9, 11, 15, 17}) {
        for (int32_t month : {1, 6, 11}) {
            for (const SolarCase& solar : SOLAR_CASES) expect_grid_points_and_korva_agree(set, characteristic, month, solar);
        }
    }
}

TEST_F(RealFiles, PointsAndPeldorAgreeBitForBit) {
    for (int32_t characteristic : {1, 2, 3, 7, 9, 11, 15, 17}) {
        // The last two arguments belong together: code 0 with R12 values, code 1 with fluxes.
        // Swapping one alone would make both sides read the numbers as the wrong quantity.
        expect_peldor_agrees(set, characteristic, 0, R12_OF_MONTHS);
        expect_peldor_agrees(set, characteristic, 1, FLUX_OF_MONTHS);
    }
}

// M(3000)F2 unrounded is the UT series of its map, as the documented
// routines give it, and rounds to the characteristic's value.
TEST_F(RealFiles, UnroundedM3000IsTheSeriesValue) {
    for (int32_t month : {2, 7}) {
        for (const SolarCase& solar : SOLAR_CASES) {
            const ionoplan::SolarIndex index = ionoplan::settle_solar_index(solar.r12, solar.flux);
            // The two maps differ only in what happens after the series is summed; characteristic,
            // month and index are the same.
            const ionoplan::MonthlyMap rounded = set.map(ionoplan::CharacteristicId::m3000f2, month, index);
            const ionoplan::MonthlyMap unrounded = set.map(ionoplan::CharacteristicId::m3000f2, month, index, ionoplan::AfterSeries::Unrounded);
            run_state.month = month;
            // The sunspot number is taken from the library's map, so the routines below start from
            // exactly the number it used and only the series itself is under test.
            run_state.sunspot_number = unrounded.sunspot_number();
            prepare_month_map(3, month, run_state.sunspot_number);
            for (float lat : LATITUDES) {
                for (float lon : LONGITUDES) {
                    // These routines hand their results on through shared state: month map first,
                    // then the functions of the place, then the harmonic sums, then the series for
                    // a time. The sums depend on the place and not on the hour, so they are made
                    // once before the hours; calling them out of order would use the previous
                    // place's numbers.
                    compute_geographic_functions(lat * model_constants.DEG_TO_RAD, lon * model_constants.DEG_TO_RAD, 6);
                    compute_harmonic_sums();
                    for (int32_t hour : HOURS) {
                        const float ut = static_cast<float>(hour);
                        const std::string where = "month " + std::to_string(month) + " lat " + std::to_string(lat) +
                                                  " lon " + std::to_string(lon) + " UT " + std::to_string(hour);
                        const float series = evaluate_time_series(ut);
                        const float got = unrounded.evaluate(ut, lat, lon).median;
                        EXPECT_SAME_FLOAT(series, got, where);
                        // Applying the rounding to the reference series must give the default
                        // map's bits, which shows that rounding is the only difference between the
                        // two maps.
                        EXPECT_SAME_FLOAT(round_to_twentieth(series), rounded.evaluate(ut, lat, lon).median, where);
                    }
                }
            }
        }
    }
    // Other characteristics have no rounding to leave out.
    const ionoplan::SolarIndex index = ionoplan::index_from_r12(60.0f);
    EXPECT_SAME_FLOAT(set.evaluate(ionoplan::CharacteristicId::fof2, 4, 12.0f, 30.0f, 20.0f, index).median,
                      set.map(ionoplan::CharacteristicId::fof2, 4, index, ionoplan::AfterSeries::Unrounded).evaluate(12.0f, 30.0f, 20.0f).median,
                      "foF2 unrounded");
}

// The library's modified dip is the field model's, in degrees.
// The digest recorded for a month is of the bytes its maps were read from:
// a file put under the name after the read (as a rename during a run does)
// changes nothing until the month is read again. For the library's set and
// for the report programs' loader.
TEST(Provenance, DigestIsOfTheBytesRead) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "provenance_digest";
    // Clears what an earlier run may have left, so the test starts with no file of its own in the
    // folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string first = test_support::read_file(fs::path(IONO_COEFF_DIR) / "DISKBJAN.KVD");
    const std::string second = test_support::read_file(fs::path(IONO_COEFF_DIR) / "DISKBFEB.KVD");
    // With equal contents both digests would be the same and the checks below could not tell the
    // old bytes from the new, so the test stops here.
    ASSERT_NE(first, second);
    // Writes under another name and renames over the month's file, so the name goes from the old
    // contents to the new in one step. The stream is a temporary, closed at the end of its
    // statement, so the bytes are written out before the rename.
    auto put_in_place = [&](const std::string& bytes) {
        std::ofstream(dir / "new", std::ios::binary) << bytes;
        fs::rename(dir / "new", dir / "DISKBMAR.KVD");
    };
    put_in_place(first);
    // The evaluation after this is there for its side effect: month 3 has been read by the time
    // the file is replaced.
    const ionoplan::CoefficientSet set(dir, 1);
    (void)set.evaluate(ionoplan::CharacteristicId::fof2, 3, 12.0f, 0.0f, 0.0f, ionoplan::index_from_r12(100.0f));
    set_coefficient_directory(dir.string());
    want_coefficient_digests();
    load_month_coefficients(3, 4);
    put_in_place(second);
    // By now the second file stands under the name, so a digest taken from disk at this point
    // would give its value. The expected one is computed from the bytes kept in memory.
    EXPECT_EQ(set.month_file_sha256(3), ionoplan::sha256_hex(first));
    EXPECT_EQ(std::string(coefficient_file_digest(3)), ionoplan::sha256_hex(first));
    // Loading the month again reads the replaced file, and the loader's digest follows it.
    load_month_coefficients(3, 4);
    EXPECT_EQ(std::string(coefficient_file_digest(3)), ionoplan::sha256_hex(second));
    set_coefficient_directory("");
}

TEST(Field, ModifiedDipIsTheFieldModels) {
    for (float lat : LATITUDES) {
        for (float lon : LONGITUDES) {
            // Filled by the call below through a reference, in radians; the library returns
            // degrees.
            float modip_rad = 0.0f;
            compute_geomagnetic_field(FIELD_HEIGHT_KM, lat, lon, modip_rad);
            // The factor is the model's own constant in the same float arithmetic. Another way of
            // converting could differ in the last bit and fail the comparison.
            EXPECT_SAME_FLOAT(modip_rad * model_constants.RAD_TO_DEG, ionoplan::modified_dip_deg(lat, lon),
                              "lat " + std::to_string(lat) + " lon " + std::to_string(lon));
        }
    }
    // The loop shows only that the two agree. These two lines fix the sign itself, which a mistake
    // common to both would leave unnoticed.
    EXPECT_GT(ionoplan::modified_dip_deg(60.0f, 25.0f), 0.0f) << "the field points down in the north";
    EXPECT_LT(ionoplan::modified_dip_deg(-60.0f, 25.0f), 0.0f);
}

// Characteristics 4, 5 and 6 from the synthetic maps of every record.
class SyntheticFiles : public kvd_test::CoefficientDirectory {};

TEST_F(SyntheticFiles, HeightMapsAgreeBitForBit) {
    // Only months 2 and 9 are written, so the loops below must keep to them.
    for (int32_t month : {2, 9}) write(month, kvd_test::pattern_file().bytes());
    const ionoplan::CoefficientSet set(dir_, 2);
    for (int32_t characteristic : {4, 5, 6}) {
        for (int32_t month : {2, 9}) {
            for (const SolarCase& solar : {SolarCase{0.0f, 0.0f}, SolarCase{120.0f, 0.0f}, SolarCase{0.0f, 210.0f}}) {
                expect_grid_points_and_korva_agree(set, characteristic, month, solar);
            }
        }
    }
}

// A grid whose longitudes fill more than one block of places (601: three
// blocks, the last ending in a group of lanes that is not full), and times
// of any kind: the grid still equals its points.
TEST_F(SyntheticFiles, LongRowsAndOddTimesEqualThePoints) {
    write(3, kvd_test::pattern_file().bytes());
    const ionoplan::CoefficientSet set(dir_, 4);
    std::vector<float> lon;
    // Runs from -300 to about 360, more than a full circle, so some meridians appear in two forms.
    // Each value is computed from k and not by adding to the last, so rounding errors do not build
    // up. 601 is odd and so fills no even lane width exactly.
    for (int k = 0; k < 601; ++k) lon.push_back(-300.0f + 1.1f * static_cast<float>(k));
    const std::vector<float> lat = {-45.0f, 12.5f};
    // One time before 0, one between whole hours and one past 24. With 2 latitudes and 601
    // longitudes that makes 3606 points, again not a multiple of 4, 8 or 16.
    const std::vector<float> ut = {-3.0f, 0.25f, 30.0f};
    // On every lane path of the machine (the rows end in a group that is
    // not full), the grid and the points at once against single points.
    const LanePath before = lane_path();
    for (LanePath path : {LanePath::portable, LanePath::sse2, LanePath::avx2, LanePath::avx512}) {
        // A path that cannot be set on this machine is passed over without a failure, so how many
        // paths are tested depends on the processor.
        if (!set_lane_path(path)) continue;
        SCOPED_TRACE(std::string("lane path ") + lane_path_name(path));
        for (int32_t characteristic : {2, 5, 15}) {
            const ionoplan::SolarIndex index = ionoplan::index_from_r12(75.0f);
            const ionoplan::MonthlyMap map = set.map(ionoplan::CharacteristicId{characteristic}, 3, index);
            const ionoplan::GridAxes axes{ut, lat, lon};
            // Full-size decile buffers are passed for each characteristic here; their contents are
            // compared only where the point says that it has deciles.
            std::vector<float> median(axes.size()), lower(axes.size()), upper(axes.size());
            map.evaluate_grid(axes, {median, lower, upper});
            std::vector<float> point_ut, point_lat, point_lon;
            for (float t : ut)
                for (float la : lat)
                    for (float lo : lon) {
                        point_ut.push_back(t);
                        point_lat.push_back(la);
                        point_lon.push_back(lo);
                    }
            std::vector<ionoplan::Value> points(axes.size());
            map.evaluate_points(point_ut, point_lat, point_lon, points);
            for (std::size_t at = 0; at < axes.size(); ++at) {
                // The single point is the reference, computed under the lane path now set. The
                // comparison stays within one path and does not hold one path's values against
                // another's.
                const ionoplan::Value point = map.evaluate(point_ut[at], point_lat[at], point_lon[at]);
                const std::string where = "characteristic " + std::to_string(characteristic) + ", point " + std::to_string(at);
                EXPECT_SAME_FLOAT(point.median, median[at], where);
                EXPECT_SAME_FLOAT(point.median, points[at].median, where + ", points at once");
                if (point.has_deciles) {
                    EXPECT_SAME_FLOAT(point.lower, lower[at], where + ", lower decile");
                    EXPECT_SAME_FLOAT(point.upper, points[at].upper, where + ", upper decile, points at once");
                }
            }
        }
    }
    // The path is a setting that outlives this test. The loop above uses EXPECT alone so that a
    // failure does not return early and skip this line.
    set_lane_path(before);
}

// ---------------------------------------------------------------- errors

std::string error_of(const std::function<void()>& action, ionoplan::Error* caught = nullptr) {
    // Only the library's own error is caught; any other exception goes on to gtest and fails the
    // test. When nothing is thrown, the result is empty and *caught keeps what the caller put
    // there.
    try {
        action();
    } catch (const ionoplan::Error& error) {
        // Copied out because the exception object is gone once the handler ends.
        if (caught != nullptr) *caught = error;
        return error.what();
    }
    return "";
}

TEST_F(SyntheticFiles, ErrorsNameTheFileAndTheCondition) {
    // Month 4: record 4 with a header entry below 0; month 5 absent.
    kvd_test::MapData fof2 = kvd_test::pattern_map(4);
    // Index 2 counts from 0, while the error text counts from 1 and speaks of header entry 3.
    fof2.header[2] = -2;
    kvd_test::FileBuilder damaged;
    for (int record = 1; record <= 9; ++record) {
        // The other eight records are good, so an error for this month must come from record 4
        // alone, and M(3000)F2 can still be evaluated from the same file.
        damaged.record(record == 4 ? fof2.bytes() : kvd_test::pattern_map(record).bytes());
    }
    damaged.end_mark();
    write(4, damaged.bytes());
    // Month 6 is whole, so the cases that use it fail for their arguments and not for the file.
    write(6, kvd_test::pattern_file().bytes());
    write(7, {});  // an empty file
    const ionoplan::CoefficientSet set(dir_, 1);
    const ionoplan::SolarIndex index = ionoplan::index_from_r12(50.0f);

    // One row per failure. File and kind must match exactly, while the condition need only contain
    // the given text, so a row may leave out the system's part of a message.
    struct Case {
        const char* what;
        std::function<void()> action;
        std::string file;
        std::string condition;
        ionoplan::ErrorKind kind;
    };
    using Kind = ionoplan::ErrorKind;
    // Four values against a grid of 2 * 2 * 2 = 8, for the buffer size case.
    std::vector<float> small(4);
    const std::vector<float> one = {0.0f};
    const std::vector<float> two = {0.0f, 1.0f};
    const Case cases[] = {
        {"missing month file", [&] { set.evaluate(ionoplan::CharacteristicId::fof2, 5, 12.0f, 10.0f, 10.0f, index); }, path(5),
         "cannot open the file: No such file or directory", Kind::FileMissing},
        {"missing month file, loaded on its own", [&] { set.load_month(5); }, path(5), "cannot open the file", Kind::FileMissing},
        {"corrupt header", [&] { set.map(ionoplan::CharacteristicId::fof2_deciles, 4, index); }, path(4), "record 4: header entry 3 is -2, below 0", Kind::FileMalformed},
        {"characteristic not given", [&] { set.map(ionoplan::CharacteristicId{8}, 6, index); }, dir_.string(),
         "characteristic 8 is not given (1 2 3 4 5 6 7 9 11 15 17)", Kind::Argument},
        {"month above 12", [&] { set.evaluate(ionoplan::CharacteristicId::fof2, 13, 12.0f, 10.0f, 10.0f, index); }, dir_.string(),
         "month 13 is outside 1..12", Kind::Argument},
        {"month 0, closed form", [&] { set.map(ionoplan::CharacteristicId::foe, 0, index); }, dir_.string(), "month 0 is outside 1..12", Kind::Argument},
        {"latitude above 90", [&] { set.evaluate(ionoplan::CharacteristicId::fof2, 6, 12.0f, 90.5f, 10.0f, index); }, path(6),
         "latitude 90.5 is outside -90..90 degrees", Kind::Argument},
        {"latitude below -90 on a grid", [&] {
             // One time, two latitudes and two longitudes make 4 values, the size of the output,
             // so the latitude is the only thing wrong. The vectors are local to the action and
             // live until the call has returned.
             const std::vector<float> lat = {0.0f, -91.0f};
             std::vector<float> out(4);
             set.evaluate_grid(ionoplan::CharacteristicId::fof2, 6, index, {one, lat, two}, {out, {}, {}});
         }, path(6), "latitude -91 is outside -90..90 degrees", Kind::Argument},
        {"points of spans of different sizes", [&] {
             // Two times, two longitudes and two values against the single latitude of one.
             std::vector<ionoplan::Value> out(2);
             set.map(ionoplan::CharacteristicId::fof2, 6, index).evaluate_points(two, one, two, out);
         }, path(6), "the points' spans differ in size (2 times, 1 latitudes, 2 longitudes, 2 values)", Kind::Argument},
        {"a point's latitude below -90", [&] {
             // Here the spans agree in size, so the check of the sizes passes and the second
             // latitude is what gets reported.
             const std::vector<float> lat = {0.0f, -91.0f};
             std::vector<ionoplan::Value> out(2);
             set.map(ionoplan::CharacteristicId::fof2, 6, index).evaluate_points(two, lat, two, out);
         }, path(6), "latitude -91 is outside -90..90 degrees", Kind::Argument},
        {"grid buffer of the wrong size", [&] { set.evaluate_grid(ionoplan::CharacteristicId::fof2_deciles, 6, index, {two, two, two}, {small, {}, {}}); },
         path(6), "the median buffer holds 4 values, the grid has 8", Kind::Argument},
        {"flux without an R12", [] { ionoplan::settle_solar_index(0.0f, -90.0f); }, "",
         "FLUX -90 gives no R12", Kind::Argument},
        {"empty month file", [&] { set.map(ionoplan::CharacteristicId::fof2, 7, index); }, path(7), "not a coefficient file: the file is empty",
         Kind::FileMalformed},
        {"missing folder, at construction", [&] { ionoplan::CoefficientSet((dir_ / "nowhere").string(), 1); },
         (dir_ / "nowhere").string(), "cannot open the folder: No such file or directory", Kind::FileMissing},
        {"a file for the folder, at construction", [&] { ionoplan::CoefficientSet(path(6), 1); }, path(6),
         "it is not a directory", Kind::FileUnreadable},
    };
    for (const Case& c : cases) {
        // Starts with a kind that no row expects, and anew for each row. An action that throws
        // nothing therefore fails the kind check instead of passing on the previous row's error.
        ionoplan::Error caught(Kind::Output, "", "", "");
        const std::string message = error_of(c.action, &caught);
        EXPECT_EQ(caught.file(), c.file) << c.what << ": " << message;
        EXPECT_EQ(caught.kind(), c.kind) << c.what << ": " << message;
        EXPECT_NE(caught.condition().find(c.condition), std::string::npos)
            << c.what << ":\n  want '" << c.condition << "'\n  got  '" << message << "'";
        EXPECT_NE(message.find(c.file), std::string::npos) << c.what << ": the message names the file";
    }
    // The other records of a month with a corrupt one stay usable.
    EXPECT_TRUE(std::isfinite(set.evaluate(ionoplan::CharacteristicId::m3000f2, 4, 12.0f, 10.0f, 10.0f, index).median));
    // A failure stays: the next use of the month throws it again.
    EXPECT_EQ(error_of([&] { set.map(ionoplan::CharacteristicId::fof2, 4, index); }), error_of([&] { set.map(ionoplan::CharacteristicId::fof2, 4, index); }));
}

TEST(CharacteristicTable, CarriesEveryRule) {
    // Joining the numbers checks membership and order in one comparison; each number is followed
    // by a space, the last one too.
    std::string numbers;
    for (const ionoplan::Characteristic& c : ionoplan::characteristics()) numbers += std::to_string(c.number) + " ";
    EXPECT_EQ(numbers, "1 2 3 4 5 6 7 9 11 15 17 ");
    EXPECT_TRUE(ionoplan::characteristic(2).with_deciles);
    EXPECT_TRUE(ionoplan::characteristic(3).rounded_to_twentieth);
    EXPECT_EQ(ionoplan::characteristic(15).method, ionoplan::Method::Foe);
    EXPECT_EQ(ionoplan::characteristic(17).method, ionoplan::Method::Fof1);
    EXPECT_EQ(ionoplan::characteristic(5).print_form, ionoplan::PrintForm::I6_NEAREST);
    // The same 200 is cut to 150 for characteristic 1 and left alone for 3, so the limit belongs
    // to the characteristic and not to the solar index.
    EXPECT_EQ(ionoplan::effective_sunspot_number(ionoplan::characteristic(1), 200.0f), 150.0f);
    EXPECT_EQ(ionoplan::effective_sunspot_number(ionoplan::characteristic(3), 200.0f), 200.0f);
    // Looking up a number that is not in the table gives a null pointer, so callers of this
    // function have to test the result before using it.
    EXPECT_EQ(ionoplan::find_characteristic(16), nullptr);
}

}  // namespace
