// ionpoint run as a user runs it, its values compared with the model
// routines called directly in the order the report programs call them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/coefficient_file.h"
#include "model/deciles.h"
#include "model/foe.h"
#include "model/fof1.h"
#include "model/maps.h"
#include "model/records.h"
#include "model/characteristic_table.h"
#include "model/solar.h"
#include "tests/tools/test_support.h"

using namespace ionoplan;

namespace {

namespace fs = std::filesystem;
using tools_test::contains;
using tools_test::run_program;

const std::string IONPOINT = IONPOINT_PATH;
const fs::path COEFF_DIR = IONO_COEFF_DIR;

// The members stand in the order of the program's fields, and the tables below fill them by
// position, so a reordering would silently change the points. An r12 of 0 means that flux decides,
// if it is not 0 itself.
struct Point {
    int32_t characteristic, month;
    float ut, lat_deg, lon_deg, r12, flux;
};

// Nine significant digits are enough for a float to survive the trip through decimal text, so the
// program starts from the same bits as the direct calls.
std::string number_text(float value) {
    std::ostringstream out;
    out.precision(9);
    out << value;
    return out.str();
}

std::vector<std::string> arguments_of(const Point& p) {
    return {"--coeff-dir", COEFF_DIR.string(), std::to_string(p.characteristic), std::to_string(p.month),
            number_text(p.ut), number_text(p.lat_deg), number_text(p.lon_deg), number_text(p.r12), number_text(p.flux)};
}

// The values of a point by direct model calls: R12 settled (R12, else the
// R12 of FLUX, else 0), limited to 150 for foF2; the map prepared, the place
// steps and the series; or the solar geometry then foE or foF1; for 2 the
// decile ratios.
std::vector<float> direct_values(const Point& p) {
    // The model routines work on shared state (run_state, solar_state and the prepared map), so
    // this function sets what it needs on each call and leaves it set afterwards.
    set_coefficient_directory(COEFF_DIR.string());
    float r12 = p.r12;
    float flux = 0.0f;
    // When both indices are given R12 wins and the flux is recomputed from it; p.flux counts only
    // when R12 is 0.
    if (r12 != 0.0f) {
        flux = flux_from_r12(r12);
    } else if (p.flux != 0.0f) {
        flux = p.flux;
        r12 = r12_from_flux(flux);
    } else {
        flux = flux_from_r12(r12);
    }
    // Neither compute_foe nor compute_fof1 takes the flux as an argument, so it is stored before
    // they are called. It belongs to the unlimited R12: for 200 the flux is that of 200, even
    // where the map uses 150.
    solar_state.flux = flux;
    // 2 is the foF2 median with its deciles, so the map evaluated is that of 1, and the ratios are
    // applied at the end.
    const int32_t c = p.characteristic == 2 ? 1 : p.characteristic;
    run_state.month = p.month;
    run_state.ut = p.ut;
    // For c of 1 an R12 of 200 becomes 150 while 100 stays; M(3000)F2 at 180 keeps 180.
    run_state.sunspot_number = c <= 2 ? (r12 < 150.0f ? r12 : 150.0f) : r12;
    const float lat = p.lat_deg * model_constants.DEG_TO_RAD;
    const float lon = p.lon_deg * model_constants.DEG_TO_RAD;
    float value = 0.0f;
    if (c == 15 || c == 17) {
        float zenith = 0, noon_zenith = 0, equation_of_time = 0;
        compute_solar_geometry(lat, lon, p.ut, zenith, noon_zenith, solar_state.declination, equation_of_time);
        // lat is const and is needed unchanged, so compute_foe works on a copy of its own.
        float lat_work = lat;
        if (c == 15) {
            compute_foe(lat_work, lon, zenith, noon_zenith, value, equation_of_time);
        } else {
            compute_fof1(lat, lon, zenith, value);
        }
    } else {
        // The order is fixed: map for the month, functions of the place, sums, then the series.
        // The last two calls are not told the map or the place, so they depend on what the earlier
        // ones left behind.
        prepare_month_map(c, p.month, run_state.sunspot_number);
        compute_geographic_functions(lat, lon, find_characteristic(c)->max_order);
        compute_harmonic_sums();
        value = evaluate_time_series(p.ut);
        // M(3000)F2 is given in steps of 0.05. The muf test needs the value before this step and
        // therefore repeats the calls itself.
        if (c == 3) value = round_to_twentieth(value);
    }
    if (p.characteristic != 2) return {value};
    float upper = 0, lower = 0;
    look_up_fof2_decile_ratios(lat, lon, upper, lower);
    // The ratios multiply the median, and the result runs median, lower, upper, although the
    // look-up fills upper first.
    return {value, value * lower, value * upper};
}

// Splits at white space. strtof turns a word that is not a number into 0, so an error line gives
// zeros here, not a failure.
std::vector<float> parsed_values(const std::string& line) {
    std::vector<float> values;
    std::istringstream in(line);
    std::string token;
    while (in >> token) values.push_back(std::strtof(token.c_str(), nullptr));
    return values;
}

class Ionpoint : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running. One file stands for the whole folder; the
    // command-line tests further down do not use this fixture and run without coefficients.
    void SetUp() override {
        if (!fs::exists(COEFF_DIR / "DISKBDEC.KVD")) GTEST_SKIP() << "no coefficient files in " << COEFF_DIR;
    }
};

// Each point gets a fresh process, while the direct calls follow one another in this one. A value
// that depended on the previous point would therefore show up as a mismatch.
TEST_F(Ionpoint, PointsAgreeExactlyWithDirectModelCalls) {
    const Point points[] = {
        {1, 1, 12.0f, 45.0f, 10.0f, 100.0f, 0.0f},
        {2, 2, 12.0f, 45.0f, 10.0f, 100.0f, 0.0f},       // median, lower, upper
        {2, 9, 3.5f, -33.9f, 18.4f, 20.0f, 0.0f},
        {1, 7, 6.0f, 10.0f, 100.0f, 200.0f, 0.0f},       // limited to 150
        {1, 5, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},            // neither index: R12 = 0
        {3, 6, 0.0f, -30.0f, -60.0f, 0.0f, 70.0f},       // R12 from the flux
        {3, 12, 23.0f, 60.0f, 25.0f, 180.0f, 0.0f},      // no limit for M(3000)F2
        {7, 2, 10.0f, 35.0f, 140.0f, 60.0f, 0.0f},       // the order-5 pair of February
        {9, 11, 18.0f, -10.0f, -170.0f, 0.0f, 150.0f},
        {11, 4, 9.0f, 70.0f, 200.0f, 5.0f, 0.0f},        // longitude beyond 180
        {15, 3, 12.0f, 20.0f, 0.0f, 50.0f, 0.0f},
        {15, 6, 2.0f, 89.0f, -45.0f, 0.0f, 120.0f},
        {17, 6, 12.0f, 40.0f, 0.0f, 100.0f, 0.0f},
        {17, 1, 15.0f, -50.0f, 60.0f, 10.0f, 0.0f},
    };
    for (const Point& p : points) {
        const auto result = run_program(IONPOINT, arguments_of(p));
        const std::string label = "characteristic " + std::to_string(p.characteristic) + " month " + std::to_string(p.month);
        ASSERT_EQ(result.status, 0) << label << ": " << result.out << result.err;
        const std::vector<float> want = direct_values(p);
        const std::vector<float> got = parsed_values(result.out);
        // An ASSERT, because the loop below indexes got by the size of want: three values for
        // characteristic 2, one for the others.
        ASSERT_EQ(got.size(), want.size()) << label << ": " << result.out;
        for (std::size_t k = 0; k < want.size(); ++k) {
            // Compares bits, so even a difference in the last place fails; the message prints the
            // difference because nine digits are hard to compare by eye.
            EXPECT_EQ(std::memcmp(&want[k], &got[k], sizeof(float)), 0)
                << label << " value " << k + 1 << ": want " << number_text(want[k]) << ", got " << number_text(got[k])
                << ", difference " << got[k] - want[k];
        }
    }
}

TEST_F(Ionpoint, StandardInputKeepsOneOutputLinePerPoint) {
    const std::string input =
        "# char month ut lat lon r12 flux\n"
        "1 1 12 45 10 100 0\n"
        "\n"
        "1 13 12 45 10 100 0\n"
        "5 1 12 45 10 100 0\n"
        "   \t\n"
        "3 1 12 45 x 100 0\n"
        "8 1 12 45 10 100 0\n"
        "1 1 12 95 10 100 0\r\n"
        "1 1 12 45 10\n"
        "2 1 12 45 10 100 0\n";
    const auto result = run_program(IONPOINT, {"--coeff-dir", COEFF_DIR.string(), "-"}, {}, input);
    // One bad point is enough for status 1, though the good points around it are still printed.
    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> lines = tools_test::lines_of(result.out);
    ASSERT_EQ(lines.size(), 8u) << result.out;
    const std::vector<float> first = direct_values({1, 1, 12.0f, 45.0f, 10.0f, 100.0f, 0.0f});
    EXPECT_EQ(parsed_values(lines[0]), first);
    EXPECT_EQ(lines[1], "ERROR: line 4: month 13 is not 1..12");
    // Characteristic 5 is an accepted number, so this fails only on reading: its record 8 lies
    // beyond the 6 that the January file holds. The text is tied to that very file.
    EXPECT_EQ(lines[2], "ERROR: line 5: reading coefficient file " + (COEFF_DIR / "DISKBJAN.KVD").string() +
                            ": record 8: end of file before record 8: the file holds 6 records (end-of-file mark at "
                            "byte offset 21651)");
    EXPECT_EQ(lines[3], "ERROR: line 7: LON: 'x' is not a number");
    EXPECT_EQ(lines[4], "ERROR: line 8: characteristic 8 is not available (1 2 3 4 5 6 7 9 11 15 17)");
    // This input line ends in CR LF, and the message must still be about the latitude.
    EXPECT_EQ(lines[5], "ERROR: line 9: latitude 95 is outside -90..90 degrees");
    EXPECT_EQ(lines[6], "ERROR: line 10: 5 fields, 7 expected (CHAR MONTH UT LAT LON R12 FLUX)");
    const std::vector<float> last = parsed_values(lines[7]);
    ASSERT_EQ(last.size(), 3u) << lines[7];
    // The last point is the first one with its deciles, so its median must equal the first output
    // although the load of record 8 failed in between.
    EXPECT_EQ(last[0], first[0]) << "a failed load in between leaves nothing behind";

    const auto good = run_program(IONPOINT, {"--coeff-dir", COEFF_DIR.string(), "-"}, {}, "1 1 12 45 10 100 0\n15 1 12 45 10 100 0\n");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(tools_test::lines_of(good.out).size(), 2u);
}

// muf, as ionmap's: median foF2 at its sunspot limit times M(3000)F2 before
// its rounding to 0.05, both from direct model calls; fields also separated
// by commas, on standard input and on the command line.
TEST_F(Ionpoint, MufAndCommaSeparatedFields) {
    // The characteristic is 0 because muf has no number in this struct; the calls below name 1 and
    // 3 themselves.
    const Point p{0, 6, 18.5f, 51.5f, -0.1f, 180.0f, 0.0f};
    // This comes first because it also sets the folder, the month and the UT. It leaves the
    // sunspot number at 150, the foF2 limit for 180, which is why that is set again before the
    // M(3000)F2 map.
    const float fof2 = direct_values({1, p.month, p.ut, p.lat_deg, p.lon_deg, p.r12, p.flux})[0];
    run_state.sunspot_number = p.r12;  // M(3000)F2 has no sunspot limit
    prepare_month_map(3, p.month, p.r12);
    compute_geographic_functions(p.lat_deg * model_constants.DEG_TO_RAD, p.lon_deg * model_constants.DEG_TO_RAD,
                                 find_characteristic(3)->max_order);
    compute_harmonic_sums();
    const float factor = evaluate_time_series(p.ut);
    // If the factor already were a multiple of 0.05, the rounded and unrounded products would
    // agree and the test could not tell which one the program uses.
    ASSERT_NE(round_to_twentieth(factor), factor) << "a point whose factor the rounding changes";
    const float want = fof2 * factor;

    const auto single = run_program(IONPOINT, {"--coeff-dir", COEFF_DIR.string(), "muf", "6", "18.5", "51.5", "-0.1", "180", "0"});
    ASSERT_EQ(single.status, 0) << single.out << single.err;
    EXPECT_EQ(parsed_values(single.out), std::vector<float>{want});
    // All seven fields arrive as a single argument here, and the name is in capitals; the output
    // must be the same text.
    const auto joined = run_program(IONPOINT, {"--coeff-dir", COEFF_DIR.string(), "MUF,6,18.5,51.5,-0.1,180,0"});
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.out, single.out);
    // A comma followed by a blank counts as one separator, not as an empty field between two. The
    // third line lacks the flux and must be reported with its own number.
    const auto lines = run_program(IONPOINT, {"--coeff-dir", COEFF_DIR.string(), "-"}, {},
                                   "muf,6,18.5,51.5,-0.1,180,0\n1, 1, 12, 45, 10, 100, 0\nmuf 6 18.5 51.5 -0.1 180\n");
    EXPECT_EQ(lines.status, 1);
    const std::vector<std::string> out = tools_test::lines_of(lines.out);
    ASSERT_EQ(out.size(), 3u) << lines.out;
    EXPECT_EQ(out[0] + "\n", single.out);
    EXPECT_EQ(parsed_values(out[1]), direct_values({1, 1, 12.0f, 45.0f, 10.0f, 100.0f, 0.0f}));
    EXPECT_EQ(out[2], "ERROR: line 3: 6 fields, 7 expected (CHAR MONTH UT LAT LON R12 FLUX)");
    EXPECT_TRUE(contains(run_program(IONPOINT, {"--help"}).out, "MUF(3000)F2, MHz, derived"));
}

// CHAR by name, on the command line and on standard input: the same output
// as its number; a name that is not in the table is refused like any word.
TEST_F(Ionpoint, CharacteristicsByName) {
    const std::string dir = COEFF_DIR.string();
    // The spellings differ in case on purpose (foF2_deciles, FOF1), as names are matched without
    // regard to it.
    for (const auto& [name, number] : {std::pair{"fof2", "1"}, {"foF2_deciles", "2"}, {"m3000f2", "3"}, {"foe", "15"},
                                       {"FOF1", "17"}, {"foes_upper", "11"}}) {
        const auto by_number = run_program(IONPOINT, {"--coeff-dir", dir, number, "1", "12", "45", "10", "100", "0"});
        const auto by_name = run_program(IONPOINT, {"--coeff-dir", dir, name, "1", "12", "45", "10", "100", "0"});
        EXPECT_EQ(by_number.status, 0) << number << ": " << by_number.out;
        EXPECT_EQ(by_name.status, 0) << name;
        EXPECT_EQ(by_name.out, by_number.out) << name;
        // The same name goes through standard input as well, so both ways of reading a point are
        // held to the output of the number.
        const auto piped = run_program(IONPOINT, {"--coeff-dir", dir, "-"}, {}, std::string(name) + " 1 12 45 10 100 0\n");
        EXPECT_EQ(piped.out, by_number.out) << name;
    }
    const auto unknown = run_program(IONPOINT, {"--coeff-dir", dir, "-"}, {}, "fof3 1 12 45 10 100 0\n");
    EXPECT_EQ(unknown.status, 1);
    // The message lists the accepted names in a fixed order, so a name added to the program has to
    // be added here.
    EXPECT_EQ(unknown.out,
              "ERROR: line 1: CHAR: 'fof3' is neither a characteristic number nor a name (fof2 fof2_deciles m3000f2 "
              "record7 hpf2 hpf_f2 foes foes_lower foes_upper foe fof1 muf)\n");
}

// --r12-v2 reads the R12 field as a version 2 number: the value is that of
// R12(v1) = 0.7 x R12(v2), or of the ratio --v2-ratio gives; a FLUX point
// (R12 0) is unchanged. The products here are exact in single precision.
TEST_F(Ionpoint, VersionTwoSunspotNumbersAreTakenToVersionOne) {
    struct ScaleCase {
        std::vector<std::string> scale;
        std::string v2_point;
        std::string v1_point;
    };
    // 150 x 0.7 = 105, 100 x 0.5 = 50 and 100 x 0.25 = 25. The cases also cover both spellings of
    // the option, with a blank and with an equals sign, and an foF2 map, an M(3000)F2 map and foE.
    const ScaleCase cases[] = {
        {{"--r12-v2"}, "1 1 12 51.5 -0.1 150 0", "1 1 12 51.5 -0.1 105 0"},
        {{"--r12-v2", "--v2-ratio", "0.5"}, "3 7 0 -30 120 100 0", "3 7 0 -30 120 50 0"},
        {{"--r12-v2", "--v2-ratio=0.25"}, "15 3 12 10 10 100 0", "15 3 12 10 10 25 0"},
        {{"--r12-v2"}, "1 1 12 51.5 -0.1 0 140", "1 1 12 51.5 -0.1 0 140"},
    };
    for (const ScaleCase& c : cases) {
        std::vector<std::string> arguments = {"--coeff-dir", COEFF_DIR.string()};
        arguments.insert(arguments.end(), c.scale.begin(), c.scale.end());
        arguments.push_back("-");
        const auto v2 = run_program(IONPOINT, arguments, {}, c.v2_point + "\n");
        const auto v1 = run_program(IONPOINT, {"--coeff-dir", COEFF_DIR.string(), "-"}, {}, c.v1_point + "\n");
        ASSERT_EQ(v2.status, 0) << v2.out << v2.err;
        EXPECT_EQ(v2.out, v1.out) << c.v2_point;
    }
}

TEST_F(Ionpoint, CoefficientFilesDefaultToTheCurrentDirectory) {
    // The third argument is the folder the program runs in; no --coeff-dir is given, so the files
    // have to be found there.
    const auto here = run_program(IONPOINT, {"1", "3", "12", "0", "0", "50", "0"}, COEFF_DIR);
    EXPECT_EQ(here.status, 0) << here.out << here.err;
    EXPECT_EQ(parsed_values(here.out), direct_values({1, 3, 12.0f, 0.0f, 0.0f, 50.0f, 0.0f}));

    // A current folder with another month's file is the folder of the run:
    // March missing from it is an error, not a reason to look elsewhere.
    tools_test::TempDir empty;
    // The stream is a temporary that closes at the end of this statement, so the file is on disk
    // before the program starts. One byte will do, as the run asks for March and not January.
    std::ofstream(empty.path() / "DISKBJAN.KVD").put('\0');
    const auto missing = run_program(IONPOINT, {"1", "3", "12", "0", "0", "50", "0"}, empty.path());
    EXPECT_EQ(missing.status, 1);
    // The file name stands without a folder, unlike in the standard input test, where --coeff-dir
    // was given.
    EXPECT_TRUE(contains(missing.out, "ERROR: reading coefficient file DISKBMAR.KVD: ")) << missing.out;
    // foE and foF1 need no file.
    EXPECT_EQ(run_program(IONPOINT, {"17", "3", "12", "0", "0", "50", "0"}, empty.path()).status, 0);
}

TEST(IonpointCli, HelpVersionAndWrongCommandLines) {
    const auto help = run_program(IONPOINT, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.out, "ionpoint [--coeff-dir DIR | --set NAME] [--r12-v2 [--v2-ratio K]]\n             CHAR MONTH UT LAT LON R12 FLUX"))
        << help.out;
    EXPECT_TRUE(contains(help.out, "version 1 scale")) << "the help says which sunspot scale R12 is on";
    EXPECT_TRUE(contains(help.out, "UT     universal time, hours")) << "units of every parameter";
    const auto version = run_program(IONPOINT, {"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 can match only at the very start, so this checks the beginning of the
    // output.
    EXPECT_EQ(version.out.rfind("ionpoint ", 0), 0u);
    // In order: no arguments, too few fields, a lone word, an option without its value, an unknown
    // option, a ratio without --r12-v2, a ratio of 0, a ratio that is a word, an unknown set, and
    // a set together with a folder. Status 2 sets these apart from the 1 of a point that failed.
    const std::vector<std::vector<std::string>> wrong = {{}, {"1", "2", "3"}, {"x"}, {"--coeff-dir"}, {"--depth", "-"},
                                                         {"--v2-ratio", "0.6", "-"}, {"--r12-v2", "--v2-ratio", "0", "-"},
                                                         {"--r12-v2", "--v2-ratio", "x", "-"},
                                                         {"--set", "nasa", "-"}, {"--set", "its", "--coeff-dir", ".", "-"}};
    for (const auto& arguments : wrong) {
        const auto result = run_program(IONPOINT, arguments);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_TRUE(contains(result.err, "ionpoint: ")) << result.err;
    }
    // A coefficient folder that is not there is said once, before any point.
    const auto no_folder = run_program(IONPOINT, {"--coeff-dir", "/no/such/folder", "15", "1", "12", "0", "0", "50", "0"});
    // foE needs no coefficient file, yet the run fails: a folder that was named must open whatever
    // the point asks for.
    EXPECT_EQ(no_folder.status, 2);
    EXPECT_EQ(no_folder.out, "");
    EXPECT_TRUE(contains(no_folder.err, "ionpoint: opening the coefficient folder /no/such/folder: cannot open the folder: "
                                        "No such file or directory"))
        << no_folder.err;
}

}  // namespace
