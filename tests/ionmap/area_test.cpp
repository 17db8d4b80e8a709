// ionmap area: the grid's nodes against the circuit layer's Circuit for the
// same path (what ionpath computes), NaN at the transmitter and its antipode,
// the quantities, and the command lines refused with nothing written.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ionoplan/circuit.h"
#include "ionoplan/ionoplan.h"
#include "tests/ionmap/ionmap_test_support.h"

using namespace ionoplan;
using namespace ionoplan::ionmap_test;

namespace {

// The build defines the folder as a macro. Inside the unnamed namespace this name is found before
// the one the using directive for ionmap_test brings in, so the two do not clash.
const fs::path COEFF_DIR = IONO_COEFF_DIR;

// The CSV rows longitude,latitude,value by (lat, lon).
std::map<std::pair<float, float>, float> read_grid(const fs::path& file) {
    // The key is (latitude, longitude), the reverse of the order in the file. Lookups compare
    // floats exactly, so a test can only ask for coordinates that the text reproduces exactly,
    // such as whole degrees.
    std::map<std::pair<float, float>, float> values;
    std::istringstream in(read_file(file));
    std::string line;
    // The first line is the column header, which std::stof could not convert.
    std::getline(in, line);
    while (std::getline(in, line)) {
        float lon = 0, lat = 0;
        const std::size_t a = line.find(','), b = line.find(',', a + 1);
        lon = std::stof(line.substr(0, a));
        lat = std::stof(line.substr(a + 1, b - a - 1));
        // strtof turns the text nan into a NaN, which is how the nodes without a circuit come
        // through to the test.
        values[{lat, lon}] = std::strtof(line.c_str() + b + 1, nullptr);
    }
    return values;
}

// Each case runs the program once, then works out the same paths through the library and wants
// equal floats, not close ones. The CSV must therefore print enough digits for a float to survive
// the trip through text.
TEST(IonmapArea, NodesAreTheCircuitsOfTheirPaths) {
    TempDir temp;
    struct Case {
        std::vector<std::string> more;
        bool long_path;
        const char* quantity;
    };
    const Case cases[] = {{{}, false, "bmuf"}, {{"--quantity", "fot", "--long-path"}, true, "fot"},
                          {{"--quantity", "prob:14.1"}, false, "prob"}};
    const ionoplan::SolarIndex index = ionoplan::index_from_r12(100.0f);
    const ionoplan::CoefficientSet set(COEFF_DIR);
    for (const Case& c : cases) {
        // With a step of 3 degrees every node looked up below lies on the grid: 51, 39, -33 and
        // -105 are all multiples of 3. A step that misses one of them makes grid.at throw.
        std::vector<std::string> arguments = {"area", "51,0", "--month", "3", "--ut", "13.5", "--r12", "100", "--step",
                                              "3", "--coeff-dir", COEFF_DIR.string(), "--out", "grid.csv"};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        const ionmap_test::Run run = run_ionmap(arguments, temp.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const auto grid = read_grid(temp / "grid.csv");
        EXPECT_TRUE(std::isnan(grid.at({51.0f, 0.0f}))) << c.quantity << ": at the transmitter";
        // The antipode of 51 N, 0 E is 51 S, 180 E. No single great circle joins a point to itself
        // or to its antipode, so there is no path to evaluate.
        EXPECT_TRUE(std::isnan(grid.at({-51.0f, 180.0f}))) << c.quantity << ": at the antipode";
        for (const auto& [lat, lon] : std::vector<std::pair<float, float>>{{39, -105}, {-33, 18}, {-90, 0}, {0, 150}}) {
            const ionoplan::Path path({51.0f, 0.0f}, {lat, lon}, c.long_path);
            const ionoplan::CircuitHour hour = ionoplan::Circuit(set, path, 3, index).evaluate(13.5f);
            // Any quantity other than bmuf and fot falls through to the probability, whose 14.1
            // must stay equal to the frequency in the prob:14.1 argument above.
            const float want = std::string(c.quantity) == "bmuf" ? hour.bmuf
                               : std::string(c.quantity) == "fot" ? hour.fot
                                                                  : hour.probability(14.1f);
            EXPECT_EQ(grid.at({lat, lon}), want) << c.quantity << " at " << lat << ", " << lon;
        }
    }
}

TEST(IonmapArea, WrongCommandLinesWriteNothing) {
    TempDir temp;
    struct Case {
        const char* from;
        const char* quantity;
        const char* index_option;
        const char* index;
    };
    const Case cases[] = {
        {"xx", "bmuf", "--r12", "50"},      // not a position
        {"90,10", "bmuf", "--r12", "50"},   // a pole
        {"51,0", "prob:", "--r12", "50"},   // prob: without a frequency
        {"51,0", "muf", "--r12", "50"},     // not a circuit quantity
        {"51,0", "bmuf", "--flux", "50"},   // a flux whose R12 is below 0, refused as by world
        {"51,0", "bmuf", "--r12", "-1"},
    };
    // These run parallel to the cases above, one message for each by position; a case added or
    // moved there needs the same change here.
    const char* messages[] = {"neither LAT,LON", "at a pole", "prob: takes a frequency", "is not bmuf, opmuf",
                              "--flux 50 gives R12", "--r12 must be 0 or more"};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const ionmap_test::Run run = run_ionmap({"area", cases[k].from, "--quantity", cases[k].quantity, "--month", "1", "--ut", "0",
                                    cases[k].index_option, cases[k].index, "--coeff-dir", COEFF_DIR.string(), "--out", "grid.nc"},
                                   temp.path());
        EXPECT_EQ(run.status, 2) << cases[k].from;
        EXPECT_TRUE(contains(run.err, messages[k])) << run.err;
        // All cases share one folder, so a file left by one would also fail those after it.
        EXPECT_TRUE(names_in(temp.path()).empty()) << cases[k].from;
    }
}

}  // namespace
