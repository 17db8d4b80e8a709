// The gridded files of ionmap read back: netCDF through libnetcdf and CSV
// as text, every value compared bit for bit with the library's own at the
// same node; the coordinates and attributes; failures that leave no file.
#include <gtest/gtest.h>

#include <netcdf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ionmap/request.h"
#include "ionoplan/ionoplan.h"
#include "model/maps.h"
#include "model/sha256.h"
#include "tests/ionmap/ionmap_test_support.h"

using namespace ionoplan;

namespace {

namespace fs = std::filesystem;
using ionmap_test::COEFF_DIR;
using ionmap_test::contains;
using ionmap_test::run_ionmap;
using ionmap_test::TempDir;

// The digest of a whole file, read apart from the program's own reading.
std::string file_sha256_hex(const fs::path& path) {
    std::string digest;
    std::string error;
    // The path and the reader's error text go into the message, so a file that cannot be read is
    // not mistaken for a wrong digest.
    EXPECT_TRUE(ionoplan::sha256_file_hex(path.string(), digest, error)) << path << ": " << error;
    return digest;
}

// Bit-for-bit equality of two floats, NaN included.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A netCDF file opened for reading.
class NcReader {
public:
    // The check is an EXPECT because GoogleTest's ASSERT macros return from the function, which a
    // constructor does not allow. A failed open is therefore recorded and the test runs on.
    explicit NcReader(const fs::path& path) { EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id_), NC_NOERR) << path; }
    // The reader owns the id it opened. Pass it by reference, since a copy would close the same id
    // a second time.
    ~NcReader() { nc_close(id_); }
    // Looks a variable up by name for the other readers. A name that is not in the file fails the
    // test here, with the name in the message.
    int var(const char* name) const {
        int v = -1;
        EXPECT_EQ(nc_inq_varid(id_, name, &v), NC_NOERR) << name;
        return v;
    }
    // Gives the dimension names in storage order, slowest varying first, which is the order the
    // index sums in the tests rely on. A scalar variable has no dimensions and gives an empty
    // list.
    std::vector<std::string> dims_of(const char* name) const {
        int ndims = 0;
        int dims[NC_MAX_VAR_DIMS];
        nc_inq_var(id_, var(name), nullptr, nullptr, &ndims, dims, nullptr);
        std::vector<std::string> names;
        for (int k = 0; k < ndims; ++k) {
            // NC_MAX_NAME does not count the terminating zero, hence the extra byte.
            char dim_name[NC_MAX_NAME + 1] = {};
            nc_inq_dimname(id_, dims[k], dim_name);
            names.push_back(dim_name);
        }
        return names;
    }
    std::vector<float> floats(const char* name) const {
        const int v = var(name);
        // Starting from 1 makes a scalar, whose dimension loop never runs, come out as one value.
        // For the first test's grid the product is 2 months x 2 hours x 17 latitudes x 36
        // longitudes = 2448.
        std::size_t count = 1;
        for (const std::string& dim : dims_of(name)) {
            int d = 0;
            std::size_t length = 0;
            nc_inq_dimid(id_, dim.c_str(), &d);
            nc_inq_dimlen(id_, d, &length);
            count *= length;
        }
        std::vector<float> values(count);
        // The library converts from the stored type to float, so this also serves for integer
        // variables such as month.
        EXPECT_EQ(nc_get_var_float(id_, v, values.data()), NC_NOERR) << name;
        return values;
    }
    std::vector<int> ints(const char* name) const {
        // The values read as floats are used only for their number; the next call fetches them
        // again as integers.
        std::vector<int> values(floats(name).size());
        nc_get_var_int(id_, var(name), values.data());
        return values;
    }
    std::string text(const char* var_name, const char* attribute) const {
        // A null variable name selects the attributes of the whole file.
        const int v = var_name == nullptr ? NC_GLOBAL : var(var_name);
        std::size_t length = 0;
        // A missing attribute comes back as a marked text, so the comparison in the test fails and
        // shows which one was absent.
        if (nc_inq_attlen(id_, v, attribute, &length) != NC_NOERR) return "<missing " + std::string(attribute) + ">";
        // The length from the file is used as it stands: netCDF text attributes need not end in a
        // zero, and nc_get_att_text adds none.
        std::string value(length, '\0');
        nc_get_att_text(id_, v, attribute, value.data());
        return value;
    }
    // The attribute comes first here and the variable second, the reverse of text(), so that the
    // variable can be left out for a file-wide attribute.
    std::vector<float> float_attribute(const char* attribute, const char* var_name = nullptr) const {
        const int v = var_name == nullptr ? NC_GLOBAL : var(var_name);
        std::size_t length = 0;
        EXPECT_EQ(nc_inq_attlen(id_, v, attribute, &length), NC_NOERR) << attribute;
        std::vector<float> values(length);
        nc_get_att_float(id_, v, attribute, values.data());
        return values;
    }
    // "shuffle deflate level" of a variable, e.g. "1 1 4".
    std::string compression(const char* name) const {
        // The -1 values cannot be taken for real settings, so a failed query does not look like an
        // uncompressed variable.
        int shuffle = -1, deflate = -1, level = -1;
        EXPECT_EQ(nc_inq_var_deflate(id_, var(name), &shuffle, &deflate, &level), NC_NOERR) << name;
        return std::to_string(shuffle) + " " + std::to_string(deflate) + " " + std::to_string(level);
    }
    std::vector<int> int_attribute(const char* attribute) const {
        std::size_t length = 0;
        EXPECT_EQ(nc_inq_attlen(id_, NC_GLOBAL, attribute, &length), NC_NOERR) << attribute;
        std::vector<int> values(length);
        nc_get_att_int(id_, NC_GLOBAL, attribute, values.data());
        return values;
    }

private:
    int id_ = -1;
};

// Rows of a CSV file, fields split at commas; the header separately.
std::vector<std::vector<std::string>> csv_rows(const fs::path& path, std::string& header) {
    std::istringstream in(ionmap_test::read_file(path));
    // The header is taken off first and handed back through the parameter, so row 0 of the result
    // is the first data row.
    std::getline(in, header);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // Splitting with getline keeps an empty field between two commas but yields none after a
        // comma at the end of a line. The tests check the number of fields where that matters.
        std::string field;
        while (std::getline(split, field, ',')) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

float float_of(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// Every test gets a new folder and a coefficient set opened on the same files the program is told
// to read, so both sides of a comparison start from the same data.
class IonmapFiles : public ::testing::Test {
protected:
    TempDir temp;
    ionoplan::CoefficientSet set{COEFF_DIR};
};

TEST_F(IonmapFiles, WorldNetcdfHoldsTheLibraryValuesCoordinatesAndAttributes) {
    // The upper decile of foF2 on a coarse grid, two months by two hours, by
    // flux: the lists give the month and ut dimensions of one file.
    const auto run = run_ionmap({"world", "2", "--decile", "upper", "--month", "3,9", "--ut", "0,13.5", "--flux", "120",
                                 "--step", "10", "--region", "-175/175/-80/80", "--coeff-dir", COEFF_DIR.string(), "--out",
                                 "grid.nc"},
                                temp.path());
    // This one is an ASSERT because without a successful run there is no file, and the checks
    // below would only add noise.
    ASSERT_EQ(run.status, 0) << run.err;
    // Two months and two hours still make one netCDF file; the CSV writer, by contrast, makes one
    // file per hour.
    EXPECT_EQ(ionmap_test::names_in(temp.path()), std::vector<std::string>{"grid.nc"});
    NcReader nc(temp / "grid.nc");
    EXPECT_EQ(nc.dims_of("fof2_upper_decile"), (std::vector<std::string>{"month", "ut", "lat", "lon"}));
    const std::vector<float> lat = nc.floats("lat");
    const std::vector<float> lon = nc.floats("lon");
    EXPECT_EQ(lat, ionmap::axis_nodes(-80, 80, 10));
    EXPECT_EQ(lon, ionmap::axis_nodes(-175, 175, 10));
    EXPECT_EQ(nc.ints("month"), (std::vector<int>{3, 9}));
    const std::vector<float> hours = nc.floats("ut");
    EXPECT_EQ(hours, (std::vector<float>{0.0f, 13.5f}));
    EXPECT_EQ(nc.text("lat", "units"), "degrees_north");
    EXPECT_EQ(nc.text("lon", "units"), "degrees_east");
    EXPECT_EQ(nc.text("ut", "units"), "hours");
    EXPECT_EQ(nc.text("fof2_upper_decile", "units"), "MHz");
    EXPECT_EQ(nc.text("fof2_upper_decile", "long_name"), "upper decile of foF2");
    EXPECT_EQ(nc.text(nullptr, "Conventions"), "CF-1.8");
    EXPECT_EQ(nc.text(nullptr, "characteristic"), "2");
    EXPECT_EQ(nc.text(nullptr, "solar_index_given"), "FLUX");
    EXPECT_EQ(nc.text(nullptr, "ionoplan_version"), IONOPLAN_TEST_VERSION);
    // Besides the coordinate variables, the months and hours are repeated as attributes of the
    // whole file.
    EXPECT_EQ(nc.int_attribute("month"), (std::vector<int>{3, 9}));
    EXPECT_EQ(nc.float_attribute("ut_hours"), hours);
    const ionoplan::SolarIndex index = ionoplan::index_from_flux(120.0f);
    // One flux was given for two months, yet the attributes hold one value for each month, as they
    // must when the months have different indices.
    EXPECT_EQ(nc.float_attribute("flux"), (std::vector<float>{120.0f, 120.0f}));
    EXPECT_EQ(nc.float_attribute("R12"), (std::vector<float>{index.r12, index.r12}));
    // The files read, as opened, and their digests, in month order.
    const std::string files = set.month_file(3).string() + " " + set.month_file(9).string();
    EXPECT_EQ(nc.text(nullptr, "coefficient_files"), files);
    EXPECT_EQ(nc.text(nullptr, "coefficient_files_sha256"),
              file_sha256_hex(set.month_file(3)) + " " + file_sha256_hex(set.month_file(9)));
    // Guards the check above: if both months had the same digest, a program that hashed one file
    // twice would pass it.
    EXPECT_NE(file_sha256_hex(set.month_file(3)), file_sha256_hex(set.month_file(9)));
    EXPECT_EQ(nc.text(nullptr, "coefficient_set"), "ITS monthly set") << "the first line of the COEFFSET.TXT of the build";
    EXPECT_TRUE(contains(nc.text(nullptr, "history"), "world 2 --decile upper --month 3,9")) << nc.text(nullptr, "history");

    const std::vector<float> values = nc.floats("fof2_upper_decile");
    // The library is evaluated at the coordinates read back from the file, so the values are
    // compared at the nodes the file itself declares. One month's block is 2 hours x 17 latitudes
    // x 36 longitudes = 1224 values.
    const ionoplan::GridAxes axes{hours, lat, lon};
    ASSERT_EQ(values.size(), 2 * axes.size());
    std::size_t differing = 0;
    for (std::size_t m = 0; m < 2; ++m) {
        // The decile map fills three grids in one call, in the order median, lower, upper. Only
        // the upper one is compared, so a file holding another of the three would show up as
        // differing values.
        std::vector<float> median(axes.size()), upper(axes.size());
        std::vector<float> lower(axes.size());
        set.map(ionoplan::CharacteristicId::fof2_deciles, m == 0 ? 3 : 9, index).evaluate_grid(axes, {median, lower, upper});
        // The month varies slowest, so month m begins at m times the block size: the second
        // month's first value is number 1224. Differences are counted and reported once instead of
        // printing a line for each node.
        for (std::size_t k = 0; k < axes.size(); ++k) differing += same_bits(values[m * axes.size() + k], upper[k]) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0u);
}

// One month at one hour: a plain (lat, lon) grid with month and ut as
// scalar coordinates, which GMT and other grid readers take without a
// warning; compressed, with its actual range and a history that starts with
// the time of the run (SOURCE_DATE_EPOCH here).
TEST_F(IonmapFiles, SingleSliceIsALatLonGridWithScalarMonthAndUt) {
    // The last argument sets the environment for the run, which makes the time in the history
    // predictable.
    const auto run = run_ionmap({"world", "7", "--month", "8", "--ut", "6.5", "--r12", "60", "--step", "10", "--coeff-dir",
                                 COEFF_DIR.string(), "--out", "one.nc"},
                                temp.path(), {{"SOURCE_DATE_EPOCH", "762868800"}});
    ASSERT_EQ(run.status, 0) << run.err;
    NcReader nc(temp / "one.nc");
    EXPECT_EQ(nc.dims_of("foes"), (std::vector<std::string>{"lat", "lon"}));
    // No dimensions means a scalar: the month and hour are still in the file, but the grid is not
    // spread along them.
    EXPECT_EQ(nc.dims_of("month"), std::vector<std::string>{});
    EXPECT_EQ(nc.dims_of("ut"), std::vector<std::string>{});
    EXPECT_EQ(nc.ints("month"), std::vector<int>{8});
    EXPECT_EQ(nc.floats("ut"), std::vector<float>{6.5f});
    // Under the CF conventions this attribute ties the scalar month and ut to the grid, which its
    // two dimensions alone no longer do.
    EXPECT_EQ(nc.text("foes", "coordinates"), "month ut");
    // Shuffle on, deflate on, level 4.
    EXPECT_EQ(nc.compression("foes"), "1 1 4");
    const std::vector<float> values = nc.floats("foes");
    // An empty grid would make minmax_element return the end, which must not be dereferenced
    // below.
    ASSERT_FALSE(values.empty());
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    EXPECT_EQ(nc.float_attribute("actual_range", "foes"), (std::vector<float>{*low, *high}));
    // 762868800 seconds is 63.5 days after the start of 1994: 59 days for January and February,
    // then four and a half into March, which is noon on the 5th.
    EXPECT_EQ(nc.text(nullptr, "history").rfind("1994-03-05T12:00:00Z ", 0), 0u) << nc.text(nullptr, "history");
    EXPECT_TRUE(contains(nc.text(nullptr, "history"), " world 7 --month 8")) << nc.text(nullptr, "history");

    // A list keeps the four dimensions (the docs say which is which).
    const auto listed = run_ionmap({"world", "7", "--month", "8", "--ut", "6.5,7", "--r12", "60", "--step", "10",
                                    "--coeff-dir", COEFF_DIR.string(), "--out", "two.nc"},
                                   temp.path());
    ASSERT_EQ(listed.status, 0) << listed.err;
    // The temporary reader lives until the end of this statement, so the file is open while its
    // dimensions are read and closed straight after.
    EXPECT_EQ(NcReader(temp / "two.nc").dims_of("foes"), (std::vector<std::string>{"month", "ut", "lat", "lon"}));
}

TEST_F(IonmapFiles, MufIsFof2TimesTheUnroundedFactor) {
    const auto run = run_ionmap({"world", "muf", "--month", "7", "--ut", "6", "--r12", "180", "--step", "15", "--coeff-dir",
                                 COEFF_DIR.string(), "--out", "muf.nc"},
                                temp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    NcReader nc(temp / "muf.nc");
    const std::vector<float> lat = nc.floats("lat");
    const std::vector<float> lon = nc.floats("lon");
    const std::vector<float> hours = {6.0f};
    const ionoplan::GridAxes axes{hours, lat, lon};
    const ionoplan::SolarIndex index = ionoplan::index_from_r12(180.0f);
    std::vector<float> fof2(axes.size()), m3000(axes.size());
    // Only the median is wanted here, so the places for the lower and upper grids are left empty.
    set.map(ionoplan::CharacteristicId::fof2, 7, index).evaluate_grid(axes, {fof2, {}, {}});
    set.map(ionoplan::CharacteristicId::m3000f2, 7, index).evaluate_grid(axes, {m3000, {}, {}});
    std::vector<float> factor(axes.size());
    // The same map as the line before but without the final rounding; both versions are needed to
    // show which one the program multiplied by.
    set.map(ionoplan::CharacteristicId::m3000f2, 7, index, ionoplan::AfterSeries::Unrounded).evaluate_grid(axes, {factor, {}, {}});
    const std::vector<float> muf = nc.floats("muf3000f2");
    ASSERT_EQ(muf.size(), axes.size());
    std::size_t unrounded = 0;
    for (std::size_t k = 0; k < axes.size(); ++k) {
        // The factor is the library's M(3000)F2 before its rounding to 0.05.
        EXPECT_TRUE(same_bits(round_to_twentieth(factor[k]), m3000[k])) << k;
        // The product is formed in single precision from the same two floats, so even the last bit
        // has to agree. A program that multiplied by the rounded factor would fail at the nodes
        // where rounding changes it.
        EXPECT_TRUE(same_bits(muf[k], fof2[k] * factor[k])) << k;
        unrounded += factor[k] != m3000[k] ? 1 : 0;
    }
    // Shows that the comparison means something: if rounding changed few nodes, using the wrong
    // factor would barely be noticed. At 15 degrees the globe has 13 x 25 = 325 nodes, so at least
    // 163 must differ.
    EXPECT_GT(unrounded, axes.size() / 2) << "the factor is not the rounded value";
    // foF2 at its sunspot limit: R12 180 maps foF2 at 150.
    EXPECT_EQ(nc.float_attribute("sunspot_number_used"), std::vector<float>{150.0f});
    EXPECT_EQ(nc.text("muf3000f2", "units"), "MHz");
}

TEST_F(IonmapFiles, WorldCsvRowsPerListedHour) {
    const auto run = run_ionmap({"world", "3", "--month", "1", "--ut", "0,12", "--r12", "50", "--step", "30", "--coeff-dir",
                                 COEFF_DIR.string(), "--out", "m.csv"},
                                temp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ionmap_test::names_in(temp.path()), (std::vector<std::string>{"m-ut00.csv", "m-ut12.csv"}));
    // The axes are stated here, not read back, which also checks that the default region is the
    // whole globe with both ends included: 7 latitudes and 13 longitudes, 91 rows per file.
    const std::vector<float> lat = ionmap::axis_nodes(-90, 90, 30);
    const std::vector<float> lon = ionmap::axis_nodes(-180, 180, 30);
    for (float hour : {0.0f, 12.0f}) {
        std::string header;
        const auto rows = csv_rows(temp / (hour == 0.0f ? "m-ut00.csv" : "m-ut12.csv"), header);
        EXPECT_EQ(header, "longitude,latitude,m3000f2");
        // The row count is settled before the loop, which uses the row number to index the
        // expected values and both axes.
        ASSERT_EQ(rows.size(), lat.size() * lon.size());
        const std::vector<float> hours = {hour};
        std::vector<float> expected(rows.size());
        set.map(ionoplan::CharacteristicId::m3000f2, 1, ionoplan::index_from_r12(50.0f)).evaluate_grid({hours, lat, lon}, {expected, {}, {}});
        for (std::size_t k = 0; k < rows.size(); ++k) {
            ASSERT_EQ(rows[k].size(), 3u);
            // Longitude runs fastest. Row 14 has 14 mod 13 = 1 and 14 / 13 = 1, so it is the
            // second longitude, -150, at the second latitude, -60.
            EXPECT_EQ(float_of(rows[k][0]), lon[k % lon.size()]);
            EXPECT_EQ(float_of(rows[k][1]), lat[k / lon.size()]);
            // Equal bits after reading the text back mean that the CSV lost no precision.
            EXPECT_TRUE(same_bits(float_of(rows[k][2]), expected[k])) << rows[k][2] << " want " << expected[k];
        }
    }
}

// A version 2 R12 is mapped at 0.7 times its value (or the ratio given), and
// the netCDF file keeps both numbers and the ratio.
TEST_F(IonmapFiles, VersionTwoSunspotNumbersAreConvertedAndRecorded) {
    struct ScaleCase {
        std::vector<std::string> index;
        float r12_v2;
        float ratio;
    };
    // The first case relies on the default ratio and the second gives its own: 140 becomes about
    // 98 with 0.7 and about 84 with 0.6.
    const ScaleCase cases[] = {{{"--r12-v2", "140"}, 140.0f, 0.7f}, {{"--r12-v2", "140", "--v2-ratio", "0.6"}, 140.0f, 0.6f}};
    for (const ScaleCase& c : cases) {
        std::vector<std::string> arguments = {"world", "1", "--month", "3", "--ut", "12", "--step", "30",
                                              "--coeff-dir", COEFF_DIR.string(), "--out", "v2.nc"};
        // The index options must go last. The output name then stays at position 11 whether two or
        // four options follow, and the code that swaps it for the CSV name counts back from the
        // end by the number of options.
        arguments.insert(arguments.end(), c.index.begin(), c.index.end());
        const auto run = run_ionmap(arguments, temp.path());
        ASSERT_EQ(run.status, 0) << run.err;
        NcReader nc(temp / "v2.nc");
        // Computed as one float product, because the attribute and the CSV column are compared
        // with it exactly.
        const float r12_v1 = c.ratio * c.r12_v2;
        EXPECT_EQ(nc.float_attribute("R12"), std::vector<float>{r12_v1});
        EXPECT_EQ(nc.float_attribute("R12_v2"), std::vector<float>{c.r12_v2});
        EXPECT_EQ(nc.float_attribute("v2_ratio"), std::vector<float>{c.ratio});
        const std::vector<float> lat = nc.floats("lat"), lon = nc.floats("lon"), hours = {12.0f};
        std::vector<float> expected(lat.size() * lon.size());
        // The expected map is built from the converted number. A program that recorded the
        // conversion but mapped the number as given would fail here.
        set.map(ionoplan::CharacteristicId::fof2, 3, ionoplan::index_from_r12(r12_v1)).evaluate_grid({hours, lat, lon}, {expected, {}, {}});
        const std::vector<float> values = nc.floats("fof2");
        ASSERT_EQ(values.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_TRUE(same_bits(values[k], expected[k])) << k;
        // Removed so that the next case cannot pass by reading this case's file.
        fs::remove(temp / "v2.nc");

        // The CSV rows carry the version 1 R12 used, the version 2 R12 given
        // and the ratio.
        arguments[arguments.size() - c.index.size() - 1] = "v2.csv";
        ASSERT_EQ(run_ionmap(arguments, temp.path()).status, 0);
        std::string header;
        const auto rows = csv_rows(temp / "v2.csv", header);
        EXPECT_EQ(header, "longitude,latitude,fof2,r12,r12_v2,v2_ratio");
        ASSERT_EQ(rows.size(), expected.size());
        EXPECT_EQ(rows[0].size(), 6u);
        EXPECT_EQ(float_of(rows[0][3]), r12_v1);
        EXPECT_EQ(float_of(rows[0][4]), c.r12_v2);
        EXPECT_EQ(float_of(rows[0][5]), c.ratio);
        fs::remove(temp / "v2.csv");
    }
    // A station's twelve version 2 values: each month's pair in the netCDF
    // attributes and in its CSV rows.
    std::string list;
    // Builds 110,120 and so on up to 220, a different number for each month, so a value stored
    // under the wrong month is noticed.
    for (int month = 1; month <= 12; ++month) list += (month == 1 ? "" : ",") + std::to_string(100 + 10 * month);
    for (const char* out : {"st.nc", "st.csv"}) {
        const auto run = run_ionmap({"station", "1", "--lat", "40", "--lon", "-105.3", "--r12-v2", list, "--ut", "0,12",
                                     "--coeff-dir", COEFF_DIR.string(), "--out", out},
                                    temp.path());
        ASSERT_EQ(run.status, 0) << run.err;
    }
    std::vector<float> v1, v2;
    for (int month = 1; month <= 12; ++month) {
        v2.push_back(static_cast<float>(100 + 10 * month));
        // No ratio is given on the station's command line, so the default of 0.7 applies.
        v1.push_back(0.7f * v2.back());
    }
    NcReader nc(temp / "st.nc");
    EXPECT_EQ(nc.float_attribute("R12"), v1);
    EXPECT_EQ(nc.float_attribute("R12_v2"), v2);
    std::string header;
    const auto rows = csv_rows(temp / "st.csv", header);
    EXPECT_EQ(header, "month,ut,fof2,r12,r12_v2,v2_ratio");
    // Twelve months at two hours each.
    ASSERT_EQ(rows.size(), 24u);
    for (const auto& row : rows) {
        // The month is taken from the row itself, so this check does not depend on the order of
        // the rows.
        const std::size_t month = static_cast<std::size_t>(std::stoi(row[0]));
        EXPECT_EQ(float_of(row[3]), v1[month - 1]) << row[0];
        EXPECT_EQ(float_of(row[4]), v2[month - 1]) << row[0];
    }
}

TEST_F(IonmapFiles, StationTableWithTwelveIndicesInNetcdfAndCsv) {
    // These must stay whole numbers, since the list below is written through a conversion to int
    // and the attribute is later compared with these floats.
    const std::vector<float> r12 = {30, 29, 28, 26, 24, 22, 21, 20, 19, 18, 17, 17};
    std::string list;
    for (float r : r12) list += (list.empty() ? "" : ",") + std::to_string(static_cast<int>(r));
    for (const char* out : {"st.nc", "st.csv"}) {
        const auto run = run_ionmap({"station", "7", "--lat", "40", "--lon", "-105.3", "--r12", list, "--ut", "0,3,7.5",
                                     "--coeff-dir", COEFF_DIR.string(), "--out", out},
                                    temp.path());
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const std::vector<float> hours = {0.0f, 3.0f, 7.5f};
    const std::vector<float> lat = {40.0f}, lon = {-105.3f};
    // The table is laid out hour by hour with the months running fastest, whereas the library is
    // asked for one month at a time, so its columns are spread out with a stride of 12.
    std::vector<float> expected(hours.size() * 12);
    for (int month = 1; month <= 12; ++month) {
        std::vector<float> column(hours.size());
        set.map(ionoplan::CharacteristicId::foes, month, ionoplan::index_from_r12(r12[static_cast<std::size_t>(month - 1)]))
            .evaluate_grid({hours, lat, lon}, {column, {}, {}});
        // For March at 7.5 hours, t is 2 and the place is 2 x 12 + 2 = 26.
        for (std::size_t t = 0; t < hours.size(); ++t) expected[t * 12 + static_cast<std::size_t>(month - 1)] = column[t];
    }
    NcReader nc(temp / "st.nc");
    // This order of dimensions is what makes the index sum above right for the netCDF values.
    EXPECT_EQ(nc.dims_of("foes"), (std::vector<std::string>{"ut", "month"}));
    EXPECT_EQ(nc.floats("ut"), hours);
    EXPECT_EQ(nc.ints("month"), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(nc.floats("lat"), lat);
    EXPECT_EQ(nc.floats("lon"), lon);
    EXPECT_EQ(nc.float_attribute("R12"), r12);
    EXPECT_EQ(nc.text("foes", "long_name"), "median foEs");
    const std::vector<float> values = nc.floats("foes");
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_TRUE(same_bits(values[k], expected[k])) << k;

    std::string header;
    const auto rows = csv_rows(temp / "st.csv", header);
    EXPECT_EQ(header, "month,ut,foes");
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // The CSV follows the same order as the table: row 26 gives 26 mod 12 + 1 = 3, March, and
        // 26 / 12 = 2, the third hour.
        EXPECT_EQ(std::stoi(rows[k][0]), static_cast<int>(k % 12) + 1);
        EXPECT_EQ(float_of(rows[k][1]), hours[k / 12]);
        EXPECT_TRUE(same_bits(float_of(rows[k][2]), expected[k])) << k;
    }
}

TEST_F(IonmapFiles, ClosedFormCharacteristicsNeedNoFiles) {
    // The folder exists but holds nothing, so a run that tried to read any month file from it
    // would fail.
    const fs::path empty = temp / "empty";
    fs::create_directory(empty);
    const auto run = run_ionmap({"world", "15", "--month", "6", "--ut", "12", "--r12", "100", "--step", "30", "--coeff-dir",
                                 empty.string(), "--out", "foe.nc"},
                                temp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    NcReader nc(temp / "foe.nc");
    // The attribute is present even without files and says why there are none.
    EXPECT_EQ(nc.text(nullptr, "coefficient_files"), "none (computed in closed form)");
    EXPECT_EQ(nc.text(nullptr, "coefficient_set"), "unnamed set") << "no COEFFSET.TXT: not the folder's name";
}

// A wrong command line is status 2 with a usage message; a file or data
// failure 255 naming the operation, the file and the condition. Neither
// leaves a file.
TEST_F(IonmapFiles, BadRequestsFailClearlyAndLeaveNoFile) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    const std::string dir = COEFF_DIR.string();
    // These options are shared by the cases built with world(). They already include --r12, so a
    // case that adds --flux or --r12-v2 meets the conflict it wants to test; cases that need no
    // index, or another one, are written out in full.
    const std::vector<std::string> base = {"--ut", "12", "--r12", "100", "--coeff-dir", dir};
    // Puts a command line together from the case's own options, the shared ones and the output
    // name, whose ending chooses the format and so which checks apply.
    auto world = [&](std::vector<std::string> head, const std::string& out) {
        std::vector<std::string> all = {"world"};
        all.insert(all.end(), head.begin(), head.end());
        all.insert(all.end(), base.begin(), base.end());
        all.push_back("--out");
        all.push_back(out);
        return all;
    };
    // The memory case works out as 3601 latitudes x 7201 longitudes x 288 slices x 4 bytes, about
    // 27.8 GiB. The cases for characteristics 4, 5 and 6 expect the month files at COEFF_DIR to
    // end before records 7, 8 and 9; a set that holds those records would turn these failures into
    // successful runs.
    const Case cases[] = {
        {world({"8", "--month", "3"}, "a.nc"), 2, "ionmap: unknown characteristic '8'"},
        {world({"1", "--month", "13"}, "a.nc"), 2, "ionmap: --month: 13 is not a month 1..12"},
        {world({"1", "--month", "3", "--region", "10/10/0/20"}, "a.nc"), 2, "W must be below E"},
        {world({"1", "--month", "3", "--region", "30/10/0/20"}, "a.png"), 2, "W must be below E"},
        {world({"1", "--month", "3", "--step", "0"}, "a.nc"), 2, "--step must be above 0"},
        // 26 million nodes, 288 slices: 28 GiB, refused before anything is
        // computed (the node count alone let it through).
        {{"world", "1", "--month", "1-12", "--ut", "0-23", "--step", "0.05", "--r12", "100", "--out", "a.nc"}, 2,
         "the request would hold 27.8 GiB of values at once, more than the"},
        {world({"1", "--month", "3"}, "a.txt"), 2, "must end in .png, .pdf, .svg"},
        {world({"1", "--month", "3", "--flux", "100"}, "a.nc"), 2, "excludes"},
        {{"world", "1", "--month", "3", "--ut", "12", "--out", "a.nc"}, 2, "give --r12 R, --r12-v2 R or --flux F"},
        {world({"1", "--month", "3", "--r12-v2", "140"}, "a.nc"), 2, "excludes"},
        {{"world", "1", "--month", "3", "--ut", "12", "--r12-v2", "140", "--v2-ratio", "1.5", "--out", "a.nc"}, 2,
         "--v2-ratio must be above 0 and at most 1"},
        {world({"1", "--month", "3", "--v2-ratio", "0.6"}, "a.nc"), 2, "--v2-ratio needs --r12-v2"},
        {{"world", "1", "--month", "3", "--ut", "12", "--r12", "-20", "--out", "a.nc"}, 2, "--r12 must be 0 or more"},
        {{"world", "1", "--month", "3", "--ut", "12", "--flux", "50", "--out", "a.nc"}, 2,
         "--flux 50 gives R12 -19.3, below 0"},
        {{"station", "1", "--lat", "0", "--lon", "0", "--flux", "63", "--out", "a.nc"}, 2, "--flux 63 gives R12 -1.0"},
        {{"station", "1", "--lat", "40", "--lon", "0", "--r12", "1,2,3", "--out", "a.nc"}, 2, "one value or twelve, not 3"},
        {{"station", "1", "--lat", "91", "--lon", "0", "--r12", "10", "--out", "a.nc"}, 2, "--lat must be within -90..90"},
        {{"station", "1", "--lat", "0", "--lon", "0", "--r12", "10", "--ut", "0,5,6", "--out", "a.png"}, 2, "equal steps"},
        {{"frobnicate"}, 2, "ionmap: "},
        {world({"1", "--month", "3", "--levels", "3,2"}, "a.png"), 2, "--levels: 2 does not follow above 3"},
        {world({"1", "--month", "3", "--levels", "2,3", "--range", "2/3"}, "a.png"), 2, "excludes"},
        {world({"1", "--month", "3", "--range", "5/1"}, "a.png"), 2, "--range '5/1': LOW must be below HIGH"},
        {world({"1", "--month", "3", "--cpt", "none.cpt"}, "a.png"), 2, "ionmap: --cpt none.cpt: no such file"},
        {world({"1", "--month", "3", "--cpt", temp.path().string()}, "a.png"), 2, "not a file"},
        {world({"4", "--month", "3"}, "a.nc"), 255, "record 7: end of file"},
        {world({"5", "--month", "3"}, "a.png"), 255, "record 8: end of file"},
        {world({"6", "--month", "3,4"}, "a.csv"), 255, "record 9: end of file"},
        {{"station", "5", "--lat", "40", "--lon", "0", "--r12", "10", "--coeff-dir", dir, "--out", "a.nc"}, 255,
         "DISKBJAN.KVD: record 8: end of file"},
        {{"world", "1", "--month", "3", "--ut", "12", "--r12", "100", "--coeff-dir", (temp / "none").string(), "--out", "a.nc"},
         255, "ionmap: opening the coefficient folder " + (temp / "none").string() + ": cannot open the folder: No such file"},
        {world({"1", "--month", "3"}, (temp / "no" / "a.nc").string()), 255, "ionmap: writing " + (temp / "no" / "a.nc").string() + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        const auto run = run_ionmap(c.arguments, temp.path());
        // The whole command line goes into each message, since with this many cases the message
        // text alone would not tell which one failed.
        std::string shown;
        for (const std::string& a : c.arguments) shown += a + " ";
        EXPECT_EQ(run.status, c.status) << shown << "\n" << run.err;
        EXPECT_TRUE(contains(run.err, c.message)) << shown << "\nwant '" << c.message << "' in '" << run.err << "'";
        // Only a wrong command line brings up the usage text; for a failure with a file or its
        // data it is not asked for.
        if (c.status == 2) {
            EXPECT_TRUE(contains(run.err, "Usage: ionmap")) << shown;
        }
        // Checked after every case in the shared folder, so a leftover is reported at the case
        // that made it. The folder may be empty or hold just an entry called none.
        EXPECT_TRUE(ionmap_test::names_in(temp.path()).empty() ||
                    ionmap_test::names_in(temp.path()) == std::vector<std::string>{"none"})
            << shown << " left a file";
    }
}

TEST_F(IonmapFiles, HelpAndVersionExitZero) {
    // The outer list is a temporary, but a range-based for keeps it alive for the whole loop, so
    // the reference to each inner list stays valid. Help is asked for both at the top level and
    // after a command, without the options that command otherwise needs.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{{"--help"}, {"world", "--help"}, {"station", "-h"}, {"--version"}}) {
        EXPECT_EQ(run_ionmap(arguments, temp.path()).status, 0) << arguments[0];
    }
}

}  // namespace
