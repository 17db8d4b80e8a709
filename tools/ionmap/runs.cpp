/*
 * Carries one request from a coefficient folder to finished output, as a set of monthly world maps
 * or as one place's table of hours by months. Both runs prepare the maps of every month first,
 * then compute values, gather a GridProvenance that travels with them into the writers, and commit
 * each output only after its writer has returned. Pictures take one step more: the grid goes to a
 * netCDF file in the GMT session's folder, and the drawing is made from that file. The helpers
 * word the titles, choose the colour scale and name the coefficient set for both runs.
 */
#include "ionmap/runs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <iterator>
#include <optional>
#include <span>

#include "ionmap/area.h"
#include "ionmap/colour_scale.h"
#include "ionmap/dip_equator.h"
#include "ionmap/drawing.h"
#include "ionmap/geojson.h"
#include "ionmap/netcdf_out.h"
#include "ionmap/output_file.h"
#include "ionmap/values.h"
#include "ionoplan/ionoplan.h"

namespace ionoplan::ionmap {

namespace {

namespace fs = std::filesystem;

// Months run from 1 to 12 in this program, so a lookup takes month - 1: month 3 reads entry 2,
// March.
constexpr const char* MONTH_NAMES[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// The format must take exactly one double. Text longer than 63 characters is cut by snprintf, not
// written past the buffer. The default %g drops trailing zeros, so 5.0 gives "5" where "%.1f"
// gives "5.0".
std::string num(double value, const char* format = "%g") {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Rounding to whole minutes comes before the split into hours and minutes, so the minutes never
// read 60: 5.9999 h is 359.994 minutes, rounds to 360 and gives 06:00 UT. Taking the hour first
// would give 05:60.
std::string hour_text(float ut) {
    const int minutes = static_cast<int>(std::lround(static_cast<double>(ut) * 60.0));
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d UT", minutes / 60, minutes % 60);
    return text;
}

// The sign becomes a letter and the number is printed without it: -33.5 and 151.25 give 33.50°S
// 151.25°E. Zero counts as north and as east.
std::string place_text(float lat, float lon) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%s %.2f%s", std::fabs(static_cast<double>(lat)), lat < 0 ? "\u00b0S" : "\u00b0N",
                  std::fabs(static_cast<double>(lon)), lon < 0 ? "\u00b0W" : "\u00b0E");
    return text;
}

// How the index is named in a title: the one given, the sunspot number the
// quantity used when a limit changed it.
std::string index_text(const ionoplan::SolarIndex& index, float sunspot_number) {
    // A flux is shown together with the R12 derived from it, since the maps work from R12; a given
    // R12 stands alone.
    std::string text = index.given == ionoplan::IndexKind::R12 ? "R12 " + num(index.r12, "%.1f")
                                                                : "flux " + num(index.flux, "%.1f") + " (R12 " + num(index.r12, "%.1f") + ")";
    // An exact comparison is enough here: below the limit effective_sunspot_number hands back r12
    // itself, so the two differ only when the limit was applied.
    if (sunspot_number != index.r12) text += ", foF2 at its limit R12 " + num(sunspot_number, "%.0f");
    return text;
}

// The version 2 R12 a title's R12 came from, when one was given.
std::string scale_text(const SunspotScale& scale) {
    // Only a single value can be worded this way. For a list the text is empty, and run_station
    // writes its own words for that case. A value of 100 with a ratio of 0.7 reads "(version 2 R12
    // 100.0 × 0.7)".
    if (!scale.given_as_v2 || scale.r12_v2.size() != 1) return "";
    return " (version 2 R12 " + num(scale.r12_v2[0], "%.1f") + " \u00d7 " + num(scale.v2_ratio, "%g") + ")";
}

// The unit "1" marks a pure number: a circuit quantity then shows no unit, the others say "(no
// unit)". Circuit quantities leave first, before the characteristic's table name is looked up.
std::string bar_label(const Quantity& quantity) {
    if (quantity.circuit) return quantity.long_name + (quantity.unit == "1" ? "" : " (" + quantity.unit + ")");
    std::string label = quantity.muf ? "MUF(3000)F2" : std::string(ionoplan::characteristic(quantity.characteristic).name);
    // The table name does not tell which decile is drawn, so a decile takes the quantity's long
    // name.
    if (!quantity.muf && quantity.part != Part::Median) label = quantity.long_name;
    // Characteristic 2 is named in the table as the median with its deciles, but a picture of its
    // median part shows the median alone.
    if (quantity.characteristic == 2 && quantity.part == Part::Median) label = "median foF2";
    return label + (quantity.unit == "1" ? " (no unit)" : " (" + quantity.unit + ")");
}

// The MUF has no map of its own; grid_values multiplies two maps, and the title says so.
std::string title_of(const Quantity& quantity) {
    if (quantity.muf) return "MUF(3000)F2 (derived: foF2 \u00d7 M(3000)F2)";
    return quantity.long_name;
}

// Either way the result holds both R12 and flux, and its "given" field remembers which of them the
// user supplied. The titles and the provenance read that field.
ionoplan::SolarIndex index_of(bool by_r12, float value) {
    return by_r12 ? ionoplan::index_from_r12(value) : ionoplan::index_from_flux(value);
}

// The files of the months used, with their digests.
void add_files(GridProvenance& provenance, const ionoplan::CoefficientSet& set, const Quantity& quantity,
               const std::vector<int>& months) {
    // A quantity calculated without maps, such as foE or foF1, lists no files, so the provenance
    // does not name data that had no part in the values.
    if (!needs_files(quantity)) return;
    for (int month : months) {
        const fs::path file = set.month_file(month);
        provenance.coefficient_files.push_back(file.string());
        // The digest of the bytes the maps were read from, not of the file
        // under the name now.
        provenance.coefficient_sha256.push_back(set.month_file_sha256(month));
    }
}

// A progress line on standard error for a long list of pictures, only when
// someone watches it.
class Progress {
public:
    // Three pictures or fewer stay silent, four or more show progress, and output sent to a file
    // or pipe gets none of the control characters used in step.
    explicit Progress(std::size_t count) : count_(count), shown_(count > 3 && ::isatty(STDERR_FILENO) == 1) {}
    // Ends the progress line, also when an exception leaves the drawing loop, so that whatever is
    // printed next starts on a fresh line. Nothing is printed if no picture was finished.
    ~Progress() {
        if (shown_ && done_ > 0) std::fputc('\n', stderr);
    }
    void step(const fs::path& file) {
        ++done_;
        // The carriage return goes back over the previous text, and the escape sequence clears to
        // the end of the line; without it a shorter file name would leave the tail of a longer
        // one.
        if (shown_) std::fprintf(stderr, "\rionmap: picture %zu of %zu: %s\x1b[K", done_, count_, file.string().c_str());
    }

private:
    std::size_t count_;
    bool shown_;
    std::size_t done_ = 0;
};

std::string shown(const fs::path& file) { return file.string(); }

// The colour scale of the pictures: the one asked for, the amateur band
// edges for the MUF, else round steps over the values.
ColourScale picture_scale(const ScaleRequest& asked, const Quantity& quantity, std::span<const float> values) {
    // The order of these tests is the order of precedence: explicit levels win over a range, and a
    // range over a colour table.
    if (!asked.levels.empty()) return levels_scale(asked.levels);
    if (asked.has_range) return range_scale(asked.range_low, asked.range_high, asked.range_step);
    if (!asked.cpt_text.empty()) {
        std::vector<double> levels;
        std::string why;
        colour_table_levels(asked.cpt_text, levels, why);  // checked when it was read
        ColourScale scale = levels_scale(levels);
        // Marks the levels as coming from a colour table. The table's text is not kept in the
        // scale; callers pass it on separately as cpt_text.
        scale.as_cpt = true;
        return scale;
    }
    // The band edges are frequencies in MHz, so a circuit quantity in another unit goes on to the
    // round steps below.
    if (quantity.muf || (quantity.circuit && quantity.unit == "MHz")) {
        return levels_scale(std::vector<double>(std::begin(AMATEUR_BAND_EDGES_MHZ), std::end(AMATEUR_BAND_EDGES_MHZ)));
    }
    return colour_scale_of(values);
}

// When fewer threads could be started than the cores asked for, the grid is
// computed with those, and standard error says so.
void say_threads(const ionoplan::CoefficientSet& set) {
    if (set.threads() < set.threads_asked()) {
        std::fprintf(stderr, "ionmap: only %u of %u threads could be started; computing with %u\n", set.threads(),
                     set.threads_asked(), set.threads());
    }
}

}  // namespace

std::string coefficient_set_name(const fs::path& folder) {
    const fs::path description = folder / SET_DESCRIPTION_FILE;
    // Opened without blocking (a FIFO is refused, not waited on) and read
    // no further than its bound.
    const int fd = ::open(description.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A description that cannot be opened, for instance because there is none, is no error and
    // leads to the unnamed set. One that opens but cannot be used does throw.
    if (fd >= 0) {
        // The checks are made on the open descriptor, not on the path, so the file examined is the
        // very one read below.
        struct stat status {};
        std::string condition;
        // The first reason found is kept in condition. The size is looked at last because it is
        // meaningful only once the file is known to be a regular one; a file of exactly the
        // maximum size passes.
        if (::fstat(fd, &status) != 0) {
            condition = std::strerror(errno);
        } else if (!S_ISREG(status.st_mode)) {
            condition = S_ISFIFO(status.st_mode) ? "it is a FIFO (named pipe), not a regular file" : "it is not a regular file";
        } else if (status.st_size > static_cast<off_t>(MAX_SET_DESCRIPTION_BYTES)) {
            condition = "it holds " + std::to_string(static_cast<long long>(status.st_size)) + " bytes, more than the " +
                        std::to_string(MAX_SET_DESCRIPTION_BYTES) + " a set description may hold";
        }
        std::string text(MAX_SET_DESCRIPTION_BYTES, '\0');
        ssize_t got = 0;
        if (condition.empty()) {
            // A signal can interrupt the read before any byte arrives, and that is tried again.
            // Other errors become the condition.
            do {
                got = ::read(fd, text.data(), text.size());
            } while (got < 0 && errno == EINTR);
            if (got < 0) condition = std::strerror(errno);
        }
        ::close(fd);
        // Thrown only after the descriptor is closed, so a refused file does not leave it open.
        if (!condition.empty()) throw ionoplan::Error(ionoplan::ErrorKind::FileUnreadable, "reading", description.string(), condition);
        // The buffer was made at full size, so it is cut to the bytes that arrived; otherwise the
        // name could carry trailing null characters. A failed read has already thrown, so got is
        // not negative.
        text.resize(static_cast<std::size_t>(got));
        // Only the first line names the set, with or without a line end: "Set A\r\nnotes" gives
        // "Set A". An empty first line falls through to the unnamed set.
        std::string line = text.substr(0, text.find('\n'));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) return line;
    }
    // The folder's own name says nothing of the set ("work", "coeff"), and
    // would differ between two copies of the same files.
    return UNNAMED_SET;
}

// One solar index serves all months of the request, unlike run_station, where each month can have
// its own. Errors leave as exceptions, and an output whose writer throws is not committed.
void run_world(const WorldRequest& request) {
    const ionoplan::CoefficientSet set(request.coeff_dir);
    say_threads(set);
    const ionoplan::SolarIndex index = index_of(request.by_r12, request.index_value);
    // Every map is prepared, and so every file and record checked, before
    // anything is computed or written.
    for (int month : request.months) {
        // The circuit month is built and dropped again, only for the checks its preparation makes;
        // area_values computes the numbers later.
        if (request.area) {
            (void)ionoplan::CircuitMonth(set, month, index);
        } else {
            check_maps(set, request.quantity, month, index);
        }
    }
    // One netCDF file: its folder is checked before anything is computed.
    std::optional<PendingOutput> netcdf_output;
    // Only this kind has a single output known in advance. The others make a PendingOutput for
    // each file inside their loops.
    if (request.kind == OutputKind::NetCdf) netcdf_output.emplace(request.out, true);

    // Hours and nodes are filled in before axes is built from them and are not changed afterwards,
    // so the axes and the grid written out describe the same points.
    WorldGrid grid;
    grid.months = request.months;
    grid.hours = request.hours;
    const double step = request.step_deg;
    grid.lat_deg = axis_nodes(request.region.south, request.region.north, step);
    grid.lon_deg = axis_nodes(request.region.west, request.region.east, step);
    const ionoplan::GridAxes axes{grid.hours, grid.lat_deg, grid.lon_deg};
    // A characteristic's values, or (ionmap area) the circuit quantity's.
    auto month_values = [&](int month) {
        return request.area ? area_values(set, *request.area, month, index, axes)
                            : grid_values(set, request.quantity, month, index, axes);
    };
    const bool month_list = request.months.size() > 1;
    const bool hour_list = request.hours.size() > 1;
    // A request for one month and one hour keeps the output name exactly as given. Otherwise only
    // what varies goes into the name: two months at one hour add the month but not the hour.
    auto name_of = [&](std::size_t m, std::size_t t) {
        if (!month_list && !hour_list) return request.out;
        return listed_name(request.out, month_list ? std::optional<int>(request.months[m]) : std::nullopt,
                           hour_list ? std::optional<float>(request.hours[t]) : std::nullopt);
    };
    GridProvenance provenance;
    provenance.quantity = request.quantity;
    // The area test comes first because a circuit quantity is known by its variable name; after
    // that the MUF has its own word, and the rest give their characteristic number.
    provenance.characteristic_text = request.area ? request.quantity.var_name
                                     : request.quantity.muf ? "muf"
                                                            : std::to_string(request.quantity.characteristic);
    provenance.coefficient_set = coefficient_set_name(request.coeff_dir);
    provenance.months = request.months;
    provenance.hours = request.hours;
    provenance.index_given = index.given == ionoplan::IndexKind::R12 ? "R12" : "FLUX";
    provenance.sunspot_scale = request.sunspot_scale;
    const float sunspot_number = quantity_sunspot_number(request.quantity, index);
    // The index is the same for all months but is stored once for each, so that entry m of these
    // lists belongs to entry m of the months. Three months at R12 100 give 100, 100, 100.
    for (std::size_t m = 0; m < request.months.size(); ++m) {
        provenance.r12.push_back(index.r12);
        provenance.flux.push_back(index.flux);
        provenance.sunspot_number.push_back(sunspot_number);
    }
    provenance.history = request.command_line;
    add_files(provenance, set, request.quantity, request.months);

    if (request.kind == OutputKind::Csv) {
        // One month's values at a time: its hours, each file written as it
        // is complete.
        WorldGrid slice = grid;
        // Holding one month at a time keeps the memory needed independent of the length of the
        // month list.
        for (std::size_t m = 0; m < request.months.size(); ++m) {
            slice.months = {request.months[m]};
            slice.values = month_values(request.months[m]);
            GridProvenance month_provenance = provenance;
            // The slice holds its month at position 0, so the R12 that goes with it has to stand
            // at position 0 too.
            month_provenance.r12 = {provenance.r12[m]};
            // A list has one version 2 value for each month, and this month's is picked. A single
            // value holds for all months and is left as it is.
            if (month_provenance.sunspot_scale.r12_v2.size() > 1) {
                month_provenance.sunspot_scale.r12_v2 = {provenance.sunspot_scale.r12_v2[m]};
            }
            for (std::size_t t = 0; t < request.hours.size(); ++t) {
                const fs::path target = name_of(m, t);
                PendingOutput output(target);
                write_world_csv(output.temporary(), shown(target), slice, 0, t, request.quantity, month_provenance);
                output.commit();
            }
        }
        return;
    }
    // Months are laid end to end in request order, so month m starts at m × hours × latitudes ×
    // longitudes. With 3 hours, 10 latitudes and 20 longitudes the second month starts at value
    // 600.
    for (int month : request.months) {
        const std::vector<float> values = month_values(month);
        grid.values.insert(grid.values.end(), values.begin(), values.end());
    }

    if (request.kind == OutputKind::GeoJson) {
        // One FeatureCollection per month and UT, all on the same levels:
        // the pictures' when the scale was asked for (--levels, --range,
        // --cpt), else the quantity's own.
        std::vector<double> levels;
        const ScaleRequest& asked = request.scale;
        // These are the same three requests picture_scale tests for. With none of them it would
        // choose a scale meant for pictures, so the quantity's band levels are used instead.
        if (asked.levels.empty() && !asked.has_range && asked.cpt_text.empty()) {
            levels = default_band_levels(request.quantity, grid.values);
        } else {
            const ColourScale scale = picture_scale(asked, request.quantity, grid.values);
            levels = scale.levels;
            if (levels.empty()) {  // even steps over the range (--range)
                // Each level is computed from k, so rounding errors do not add up. The small
                // allowance keeps the top level: from 0 to 0.3 by 0.1, the last product comes out
                // slightly above 0.3 and would be dropped without it. The step must be above zero
                // for the loop to end.
                for (int k = 0; scale.low + k * scale.step <= scale.high + 1e-9 * scale.step; ++k) {
                    levels.push_back(scale.low + k * scale.step);
                }
            }
        }
        for (std::size_t m = 0; m < request.months.size(); ++m) {
            for (std::size_t t = 0; t < request.hours.size(); ++t) {
                const fs::path target = name_of(m, t);
                PendingOutput output(target);
                write_world_geojson(output.temporary(), shown(target), grid, m, t, provenance, levels);
                output.commit();
            }
        }
        return;
    }

    if (request.kind == OutputKind::NetCdf) {
        write_world_netcdf(netcdf_output->temporary(), shown(request.out), grid, provenance);
        netcdf_output->commit();
        return;
    }

    // Pictures: GMT draws from the very netCDF file a user would get.
    GmtSession session(shown(request.out));
    // The grid is a working file, so it lives in the session's folder and not beside the user's
    // output.
    const fs::path grid_file = session.folder() / "grid.nc";
    write_world_netcdf(grid_file, grid_file.string(), grid, provenance);
    WorldPicture picture;
    picture.grid = grid_file;
    picture.variable = request.quantity.var_name;
    // Tells the drawing that the file holds several layers; month_index and hour_index, set in the
    // loop below, choose among them.
    picture.layered = request.months.size() > 1 || request.hours.size() > 1;
    picture.region = request.region;
    // The scale is made once from the values of all months and hours, so a colour means the same
    // in each picture of the series.
    picture.scale = picture_scale(request.scale, request.quantity, grid.values);
    picture.cpt_text = request.scale.cpt_text;
    picture.coast = request.coast;
    picture.projection = request.projection;
    // The marker is given as longitude, then latitude, the x and y order of a map, and stands at
    // the circuit's starting point.
    if (request.area) picture.marker = std::make_pair(double(request.area->from.lon_deg), double(request.area->from.lat_deg));
    // The dip equator and its note only where it crosses the region.
    picture.dip_equator = dip_equator(request.region.west, request.region.east, request.step_deg);
    // Only latitude is tested, because the line was already asked for between the region's west
    // and east edges. One point inside is enough to keep the whole line.
    bool dip_in_region = false;
    for (const auto& [lon, lat] : picture.dip_equator) {
        dip_in_region = dip_in_region || (lat >= request.region.south && lat <= request.region.north);
    }
    if (!dip_in_region) picture.dip_equator.clear();
    picture.text.bar_label = bar_label(request.quantity);
    picture.text.subtitle = index_text(index, sunspot_number) + scale_text(request.sunspot_scale) +
                            " \u00b7 coefficient set: " + provenance.coefficient_set;
    if (dip_in_region) picture.text.note = "dashed magenta line: magnetic dip equator of the model's field (300 km)";
    Progress progress(request.months.size() * request.hours.size());
    for (std::size_t m = 0; m < request.months.size(); ++m) {
        for (std::size_t t = 0; t < request.hours.size(); ++t) {
            const fs::path target = name_of(m, t);
            // One session serves all the pictures, so it has to be told which target it is working
            // on now.
            session.set_target(shown(target));
            picture.month_index = m;
            picture.hour_index = t;
            picture.text.title = title_of(request.quantity) + " \u00b7 " + MONTH_NAMES[request.months[m] - 1] + " \u00b7 " +
                                 hour_text(request.hours[t]);
            PendingOutput output(target);
            const fs::path made = draw_world(session, picture, request.kind, request.width_px);
            if (request.kind == OutputKind::Png) {
                // A PNG of another width than the one asked for is refused before it is copied, so
                // it does not reach the target. The other formats are not measured.
                const auto [width, height] = png_size(made);
                if (width != static_cast<unsigned>(request.width_px)) {
                    throw ionoplan::Error(ionoplan::ErrorKind::Output, "drawing", shown(target),
                                          "GMT made the picture " + std::to_string(width) + " pixels wide, not " +
                                              std::to_string(request.width_px));
                }
            }
            copy_into(made, output);
            output.commit();
            // Counted after the commit, so the number on the progress line is that of finished
            // pictures.
            progress.step(target);
        }
    }
}

// Twelve months are always tabulated, whatever the output kind. The first loop settles the indices
// and prepares the maps of the whole year, so a bad month file stops the run before anything is
// computed.
void run_station(const StationRequest& request) {
    const ionoplan::CoefficientSet set(request.coeff_dir);
    say_threads(set);
    StationTable table;
    table.lat_deg = request.lat_deg;
    table.lon_deg = request.lon_deg;
    table.hours = request.hours;
    std::vector<ionoplan::SolarIndex> indices;
    for (int month = 1; month <= 12; ++month) {
        table.months.push_back(month);
        // The request must hold either one value, used for the whole year, or twelve in calendar
        // order: March reads entry 2.
        const float value = request.index_values.size() == 1 ? request.index_values[0]
                                                              : request.index_values[static_cast<std::size_t>(month - 1)];
        indices.push_back(index_of(request.by_r12, value));
        check_maps(set, request.quantity, month, indices.back());
    }
    // A grid of one latitude and one longitude makes grid_values return exactly one value for each
    // hour, which is why column[t] below needs no further indexing.
    const std::vector<float> lat = {request.lat_deg};
    const std::vector<float> lon = {request.lon_deg};
    const ionoplan::GridAxes axes{table.hours, lat, lon};
    table.values.assign(table.hours.size() * 12, 0.0f);
    for (int month = 1; month <= 12; ++month) {
        const std::vector<float> column = grid_values(set, request.quantity, month, indices[static_cast<std::size_t>(month - 1)], axes);
        // The table is stored by hour, with twelve months side by side in each row: hour 2 in
        // March goes to 2 × 12 + 2 = 26. The values arrive month by month, so each column is
        // spread over the rows.
        for (std::size_t t = 0; t < table.hours.size(); ++t) table.values[t * 12 + static_cast<std::size_t>(month - 1)] = column[t];
    }

    GridProvenance provenance;
    provenance.quantity = request.quantity;
    provenance.characteristic_text = request.quantity.muf ? "muf" : std::to_string(request.quantity.characteristic);
    provenance.coefficient_set = coefficient_set_name(request.coeff_dir);
    provenance.months = table.months;
    provenance.hours = table.hours;
    provenance.index_given = request.by_r12 ? "R12" : "FLUX";
    provenance.sunspot_scale = request.sunspot_scale;
    // These lists follow the calendar as table.months does, and the sunspot number is the one left
    // after the quantity's limit.
    for (const ionoplan::SolarIndex& index : indices) {
        provenance.r12.push_back(index.r12);
        provenance.flux.push_back(index.flux);
        provenance.sunspot_number.push_back(quantity_sunspot_number(request.quantity, index));
    }
    provenance.history = request.command_line;
    add_files(provenance, set, request.quantity, table.months);

    PendingOutput output(request.out, request.kind == OutputKind::NetCdf);
    if (request.kind == OutputKind::NetCdf) {
        write_station_netcdf(output.temporary(), shown(request.out), table, provenance);
    } else if (request.kind == OutputKind::Csv) {
        write_station_csv(output.temporary(), shown(request.out), table, request.quantity, provenance);
    } else {
        GmtSession session(shown(request.out));
        const fs::path grid_file = session.folder() / "grid.nc";
        write_station_netcdf(grid_file, grid_file.string(), table, provenance);
        StationPicture picture;
        picture.grid = grid_file;
        picture.variable = request.quantity.var_name;
        picture.hours = table.hours;
        picture.lon_deg = request.lon_deg;
        picture.scale = picture_scale(request.scale, request.quantity, table.values);
        picture.cpt_text = request.scale.cpt_text;
        picture.text.bar_label = bar_label(request.quantity);
        // A named station shows its coordinates in brackets; without a name the coordinates take
        // its place.
        picture.text.title = title_of(request.quantity) + " at " +
                             (request.name.empty() ? place_text(request.lat_deg, request.lon_deg)
                                                   : request.name + " (" + place_text(request.lat_deg, request.lon_deg) + ")");
        std::string index_words;
        // With one value all twelve indices are equal, so the first speaks for the year.
        if (request.index_values.size() == 1) {
            index_words = index_text(indices[0], provenance.sunspot_number[0]) + scale_text(request.sunspot_scale);
        } else {
            // Twelve different values do not fit a subtitle, so it only says that each month had
            // its own. scale_text is empty for such a list, so the version 2 ratio is added here.
            index_words = std::string(request.by_r12 ? "R12" : "flux") + " of each month as given";
            if (request.sunspot_scale.given_as_v2) index_words += " (version 2, \u00d7 " + num(request.sunspot_scale.v2_ratio, "%g") + ")";
        }
        picture.text.subtitle = index_words + " \u00b7 coefficient set: " + provenance.coefficient_set;
        const fs::path made = draw_station(session, picture, request.kind, request.width_px);
        if (request.kind == OutputKind::Png) {
            const auto [width, height] = png_size(made);
            if (width != static_cast<unsigned>(request.width_px)) {
                throw ionoplan::Error(ionoplan::ErrorKind::Output, "drawing", shown(request.out),
                                      "GMT made the picture " + std::to_string(width) + " pixels wide, not " +
                                          std::to_string(request.width_px));
            }
        }
        // Copied while the session is still alive, since it ends with this block. The commit after
        // the block serves all three kinds of output.
        copy_into(made, output);
    }
    output.commit();
}

}  // namespace ionoplan::ionmap
