/*
 * Writes computed values with their provenance as netCDF-4 or CSV, for a world grid or the
 * hour-by-month table of one place. The netCDF writers go through a small owner of the file handle
 * that turns library errors into exceptions: they define dimensions, variables and attributes, end
 * the definitions, put the values and close. The CSV writers print rows through a C stream and
 * test its error state. In both formats the arrays are taken in the order their index formulas
 * give, with the last index running fastest, so axes and values must agree in length.
 */
#include "ionmap/netcdf_out.h"

#include <netcdf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "ionoplan/error.h"
#include "platform/run_date.h"
#include "platform/version.h"

namespace ionoplan::ionmap {

namespace {

// One netCDF file being written: every library failure becomes an
// ionoplan::Error naming the file and what the library said.
class NcFile {
public:
    // The file is created at path, while errors speak of shown_name, so the two may differ. An
    // existing file is overwritten. The netCDF-4 format is needed for the deflate compression used
    // below. If creation fails, the constructor throws and the destructor does not run, so no
    // invalid id is closed.
    NcFile(const std::filesystem::path& path, std::string shown_name) : shown_(std::move(shown_name)) {
        check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &id_), "creating the file");
    }
    // Releases the handle when an exception leaves a writer before close(). The status is dropped,
    // since a destructor must not throw; a successful write therefore has to end with close().
    ~NcFile() {
        if (open_) nc_close(id_);
    }
    // Not copyable, because two objects holding the same id would close it twice.
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;

    void check(int status, const char* what) const {
        if (status == NC_NOERR) return;
        // The library's own words ("HDF error", "Permission denied") hide
        // the condition of a full or read-only device or a failing disk;
        // the system's error of the failed write names it.
        const int system_error = errno;
        // errno is copied before this line because building strings may allocate and change it.
        std::string condition = std::string(what) + ": " + nc_strerror(status);
        if (system_error == ENOSPC || system_error == EDQUOT || system_error == EROFS || system_error == EIO ||
            system_error == EFBIG) {
            condition = std::string(what) + ": " + std::strerror(system_error) + " (netCDF: " + nc_strerror(status) + ")";
        }
        throw ionoplan::Error(ionoplan::ErrorKind::Output, "writing", shown_, condition);
    }
    int dimension(const char* name, std::size_t length) {
        int dim = 0;
        check(nc_def_dim(id_, name, length, &dim), "defining a dimension");
        return dim;
    }
    // The rank is the length of dims, slowest dimension first; an empty list defines a scalar. The
    // ids must come from dimension() on the same file.
    int variable(const char* name, nc_type type, std::vector<int> dims) {
        int var = 0;
        check(nc_def_var(id_, name, type, static_cast<int>(dims.size()), dims.data(), &var), "defining a variable");
        return var;
    }
    // The variable compressed: deflate at level 4 after the byte shuffle,
    // which groups the like bytes of neighbouring floats.
    void compressed(int var) { check(nc_def_var_deflate(id_, var, 1, 1, 4), "setting the compression"); }
    // The length is passed explicitly, so the terminating zero is not stored. NC_GLOBAL as var
    // attaches the attribute to the file itself.
    void text(int var, const char* name, const std::string& value) {
        check(nc_put_att_text(id_, var, name, value.size(), value.c_str()), "writing an attribute");
    }
    void ints(int var, const char* name, const std::vector<int>& values) {
        check(nc_put_att_int(id_, var, name, NC_INT, values.size(), values.data()), "writing an attribute");
    }
    void floats(int var, const char* name, const std::vector<float>& values) {
        check(nc_put_att_float(id_, var, name, NC_FLOAT, values.size(), values.data()), "writing an attribute");
    }
    void end_definitions() { check(nc_enddef(id_), "ending the definitions"); }
    // Writes the whole variable in one call: values must point to as many elements as the product
    // of its dimensions, or to one for a scalar. The length is not passed, so nothing here can
    // check it.
    void put(int var, const float* values) { check(nc_put_var_float(id_, var, values), "writing values"); }
    void put(int var, const int* values) { check(nc_put_var_int(id_, var, values), "writing values"); }
    void close() {
        // Cleared before nc_close, so that if closing fails and check throws, the destructor does
        // not close the id again. Data still buffered may be written only now, which makes this
        // status as important as those of the puts.
        open_ = false;
        check(nc_close(id_), "closing the file");
    }

private:
    std::string shown_;
    int id_ = 0;
    bool open_ = true;
};

// Makes one attribute out of a list: a space goes before each part except the first, so an empty
// list gives an empty string, which the callers replace with a word of their own.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : " ") + part;
    return out;
}

// Has to be called while the file is still being defined, before end_definitions. Lists such as
// months, hours and R12 are stored as array attributes with one element per entry.
void global_attributes(NcFile& file, const GridProvenance& p, const std::string& title) {
    file.text(NC_GLOBAL, "Conventions", "CF-1.8");
    file.text(NC_GLOBAL, "title", title);
    // The version macro is a string literal that the compiler joins to its neighbours, so it has
    // to remain a literal.
    file.text(NC_GLOBAL, "source", "ionoplan " IONOPLAN_VERSION " ionmap: monthly median ionospheric characteristics from monthly coefficient files");
    // CF: each line of history is a time stamp and what was run.
    file.text(NC_GLOBAL, "history", run_timestamp_utc() + " " + p.history);
    file.text(NC_GLOBAL, "ionoplan_version", IONOPLAN_VERSION);
    file.text(NC_GLOBAL, "characteristic", p.characteristic_text);
    file.text(NC_GLOBAL, "characteristic_name", p.quantity.long_name);
    file.ints(NC_GLOBAL, "month", p.months);
    file.floats(NC_GLOBAL, "ut_hours", p.hours);
    file.text(NC_GLOBAL, "solar_index_given", p.index_given);
    file.floats(NC_GLOBAL, "R12", p.r12);
    // R12 is on the version 1 scale the maps expect; a version 2 R12 given
    // on the command line is kept beside it with its ratio.
    if (p.sunspot_scale.given_as_v2) {
        file.floats(NC_GLOBAL, "R12_v2", p.sunspot_scale.r12_v2);
        file.floats(NC_GLOBAL, "v2_ratio", {p.sunspot_scale.v2_ratio});
    }
    file.floats(NC_GLOBAL, "flux", p.flux);
    file.floats(NC_GLOBAL, "sunspot_number_used", p.sunspot_number);
    file.text(NC_GLOBAL, "coefficient_set", p.coefficient_set);
    // No coefficient file was read for a quantity computed in closed form; the attribute then says
    // so and is not left empty.
    file.text(NC_GLOBAL, "coefficient_files", p.coefficient_files.empty() ? "none (computed in closed form)" : joined(p.coefficient_files));
    file.text(NC_GLOBAL, "coefficient_files_sha256", p.coefficient_sha256.empty() ? "none" : joined(p.coefficient_sha256));
}

// The value variable's attributes; actual_range: the lowest and highest
// finite value (left out when there is none).
void value_attributes(NcFile& file, int var, const Quantity& quantity, const std::vector<float>& values) {
    file.text(var, "long_name", quantity.long_name);
    file.text(var, "units", quantity.unit);
    // Starts as an empty range, low at plus and high at minus infinity, so the first finite value
    // sets both. For 4.2, NaN, 7.5 the result is 4.2 and 7.5; with no finite value low stays above
    // high and the attribute is left out.
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    for (float value : values) {
        if (!std::isfinite(value)) continue;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    if (low <= high) file.floats(var, "actual_range", {low, high});
}

// The error flag of a stream stays set once a write has failed, so one test after a batch of
// fprintf calls covers them all.
void check_write(std::FILE* out, const std::string& shown) {
    if (std::ferror(out) != 0) throw ionoplan::Error(ionoplan::ErrorKind::Output, "writing", shown, std::strerror(errno));
}

std::FILE* open_csv(const std::filesystem::path& path, const std::string& shown) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) throw ionoplan::Error(ionoplan::ErrorKind::Output, "writing", shown, std::strerror(errno));
    return out;
}

// fclose writes out what is still buffered and may be the first call to fail, so its result counts
// too. It stands first in the condition so that it runs even after an earlier failure, whose errno
// is saved beforehand because fclose may change it.
void close_csv(std::FILE* out, const std::string& shown) {
    const bool failed = std::ferror(out) != 0;
    const int saved = errno;
    if (std::fclose(out) != 0 || failed) throw ionoplan::Error(ionoplan::ErrorKind::Output, "writing", shown, std::strerror(failed ? saved : errno));
}

// The coordinate variables both kinds of file carry, with their CF
// attributes. Latitude and longitude are coordinate variables of a world
// grid (dims given) and scalars of a station table (no dims).
// A dimension of -1: a scalar coordinate (a single value, no dimension).
int month_coordinate(NcFile& file, int month_dim) {
    const int var = file.variable("month", NC_INT, month_dim < 0 ? std::vector<int>{} : std::vector<int>{month_dim});
    file.text(var, "long_name", "month of the year");
    file.text(var, "units", "1");
    return var;
}

int ut_coordinate(NcFile& file, int ut_dim) {
    const int var = file.variable("ut", NC_FLOAT, ut_dim < 0 ? std::vector<int>{} : std::vector<int>{ut_dim});
    file.text(var, "long_name", "universal time");
    file.text(var, "units", "hours");
    return var;
}

}  // namespace

// All definitions and attributes come first, then end_definitions, the values and the close.
// grid.values has to hold months * hours * lats * lons elements with longitude running fastest,
// matching the order of the dimensions given to the value variable.
void write_world_netcdf(const std::filesystem::path& path, const std::string& shown_name, const WorldGrid& grid,
                        const GridProvenance& provenance) {
    NcFile file(path, shown_name);
    // One month at one hour is a plain (lat, lon) grid, with the month and
    // the hour as scalar coordinates, which every grid reader takes as is.
    const bool slice = grid.months.size() == 1 && grid.hours.size() == 1;
    // -1 is not a netCDF id here but the sign to the coordinate helpers to define a scalar. Months
    // 3,6 at hours 0,12 give real dimensions of length 2 each; month 6 at hour 12 alone gives
    // none.
    const int month_dim = slice ? -1 : file.dimension("month", grid.months.size());
    const int ut_dim = slice ? -1 : file.dimension("ut", grid.hours.size());
    const int lat_dim = file.dimension("lat", grid.lat_deg.size());
    const int lon_dim = file.dimension("lon", grid.lon_deg.size());
    const int month_var = month_coordinate(file, month_dim);
    const int ut_var = ut_coordinate(file, ut_dim);
    const int lat_var = file.variable("lat", NC_FLOAT, {lat_dim});
    file.text(lat_var, "standard_name", "latitude");
    file.text(lat_var, "long_name", "geographic latitude");
    file.text(lat_var, "units", "degrees_north");
    const int lon_var = file.variable("lon", NC_FLOAT, {lon_dim});
    file.text(lon_var, "standard_name", "longitude");
    file.text(lon_var, "long_name", "geographic longitude");
    file.text(lon_var, "units", "degrees_east");
    // Dropping the two leading dimensions of a slice does not move any value, since both have
    // length 1.
    const int value_var = file.variable(provenance.quantity.var_name.c_str(), NC_FLOAT,
                                        slice ? std::vector<int>{lat_dim, lon_dim}
                                              : std::vector<int>{month_dim, ut_dim, lat_dim, lon_dim});
    file.compressed(value_var);
    value_attributes(file, value_var, provenance.quantity, grid.values);
    // Scalar coordinates share no dimension with the values, so CF readers find them through this
    // attribute. The four-dimensional form needs none, because its coordinates carry the names of
    // their dimensions.
    if (slice) file.text(value_var, "coordinates", "month ut");
    global_attributes(file, provenance, provenance.quantity.long_name + ", world grid");
    file.end_definitions();
    file.put(month_var, grid.months.data());
    file.put(ut_var, grid.hours.data());
    file.put(lat_var, grid.lat_deg.data());
    file.put(lon_var, grid.lon_deg.data());
    file.put(value_var, grid.values.data());
    file.close();
}

// Follows the same sequence as the world writer, but with the hour as the slow dimension and the
// month as the fast one: the value of hour t and month m is values[t * months + m].
void write_station_netcdf(const std::filesystem::path& path, const std::string& shown_name, const StationTable& table,
                          const GridProvenance& provenance) {
    NcFile file(path, shown_name);
    const int ut_dim = file.dimension("ut", table.hours.size());
    const int month_dim = file.dimension("month", table.months.size());
    const int ut_var = ut_coordinate(file, ut_dim);
    const int month_var = month_coordinate(file, month_dim);
    // An empty dimension list makes the position scalar: the table belongs to one place, and the
    // coordinates attribute below ties the values to it.
    const int lat_var = file.variable("lat", NC_FLOAT, {});
    file.text(lat_var, "standard_name", "latitude");
    file.text(lat_var, "units", "degrees_north");
    const int lon_var = file.variable("lon", NC_FLOAT, {});
    file.text(lon_var, "standard_name", "longitude");
    file.text(lon_var, "units", "degrees_east");
    const int value_var = file.variable(provenance.quantity.var_name.c_str(), NC_FLOAT, {ut_dim, month_dim});
    file.compressed(value_var);
    value_attributes(file, value_var, provenance.quantity, table.values);
    file.text(value_var, "coordinates", "lat lon");
    global_attributes(file, provenance, provenance.quantity.long_name + ", hour by month at one place");
    file.end_definitions();
    file.put(ut_var, table.hours.data());
    file.put(month_var, table.months.data());
    file.put(lat_var, &table.lat_deg);
    file.put(lon_var, &table.lon_deg);
    file.put(value_var, table.values.data());
    file.close();
}

// The sunspot-scale columns of a CSV row: empty unless R12 was given on the
// version 2 scale; "r12,r12_v2,v2_ratio" of the month (a single value given
// holds for every month).
std::string scale_header(const GridProvenance& p) {
    // Tests the same flag as scale_columns, so that the header and the rows always have the same
    // number of columns.
    return p.sunspot_scale.given_as_v2 ? ",r12,r12_v2,v2_ratio" : "";
}

std::string scale_columns(const GridProvenance& p, std::size_t month_index) {
    if (!p.sunspot_scale.given_as_v2) return "";
    const std::vector<float>& v2 = p.sunspot_scale.r12_v2;
    // month_index is the position in the list of months, not the calendar month. A single value
    // serves each position; a longer list is read with at(), which throws when it is too short.
    // r12 is always read by position and needs an entry for each month written.
    const float r12_v2 = v2.size() == 1 ? v2[0] : v2.at(month_index);
    char text[96];
    // Nine significant digits are enough to read back the same float. Three such numbers with
    // their commas take fewer than 50 characters, so the buffer cannot cut them.
    std::snprintf(text, sizeof text, ",%.9g,%.9g,%.9g", static_cast<double>(p.r12.at(month_index)),
                  static_cast<double>(r12_v2), static_cast<double>(p.sunspot_scale.v2_ratio));
    return text;
}

// Writes one slice, a single month and hour, so a list of them takes one call per file. The scale
// columns are the same in each row and are formatted once, before the loops.
void write_world_csv(const std::filesystem::path& path, const std::string& shown_name, const WorldGrid& grid,
                     std::size_t month_index, std::size_t hour_index, const Quantity& quantity,
                     const GridProvenance& provenance) {
    std::FILE* out = open_csv(path, shown_name);
    std::fprintf(out, "longitude,latitude,%s%s\n", quantity.var_name.c_str(), scale_header(provenance).c_str());
    const std::string scale = scale_columns(provenance, month_index);
    const std::size_t lats = grid.lat_deg.size();
    const std::size_t lons = grid.lon_deg.size();
    // Skips the slices stored before this one: with 4 hours a month, month_index 1 and hour_index
    // 2 skip 1*4+2 = 6 slices, or 392046 values on a grid of 181 by 361.
    const std::size_t base = (month_index * grid.hours.size() + hour_index) * lats * lons;
    for (std::size_t i = 0; i < lats; ++i) {
        for (std::size_t k = 0; k < lons; ++k) {
            std::fprintf(out, "%.9g,%.9g,%.9g%s\n", static_cast<double>(grid.lon_deg[k]), static_cast<double>(grid.lat_deg[i]),
                         static_cast<double>(grid.values[base + i * lons + k]), scale.c_str());
        }
        // Tested after each latitude, so that a full disk ends the run early and not after the
        // whole grid has been formatted.
        check_write(out, shown_name);
    }
    close_csv(out, shown_name);
}

// Rows go hour by hour with the month changing fastest, the order in which the values are stored,
// although month is the first column.
void write_station_csv(const std::filesystem::path& path, const std::string& shown_name, const StationTable& table,
                       const Quantity& quantity, const GridProvenance& provenance) {
    std::FILE* out = open_csv(path, shown_name);
    std::fprintf(out, "month,ut,%s%s\n", quantity.var_name.c_str(), scale_header(provenance).c_str());
    const std::size_t months = table.months.size();
    for (std::size_t t = 0; t < table.hours.size(); ++t) {
        for (std::size_t m = 0; m < months; ++m) {
            // The scale columns are formatted anew for each row because R12 may differ from month
            // to month.
            std::fprintf(out, "%d,%.9g,%.9g%s\n", table.months[m], static_cast<double>(table.hours[t]),
                         static_cast<double>(table.values[t * months + m]), scale_columns(provenance, m).c_str());
        }
    }
    check_write(out, shown_name);
    close_csv(out, shown_name);
}

}  // namespace ionoplan::ionmap
