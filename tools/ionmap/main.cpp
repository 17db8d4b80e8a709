// ionmap: pictures and gridded files of the monthly median ionospheric
// characteristics.
//
//   ionmap world CHAR --month M --ut H (--r12 R | --flux F) --out FILE
//   ionmap station CHAR --lat LAT --lon LON (--r12 R | --flux F) --out FILE
//
// FILE ending in .png, .pdf or .svg is a picture drawn with GMT, .nc a
// netCDF grid (CF conventions), .csv rows of values.
// Exit status: 0 done, 2 a wrong command line (with a usage message on
// standard error), 255 a data or file failure (the message names the
// operation, the file and the condition).
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "ionmap/area.h"
#include "ionmap/atlas.h"
#include "ionmap/ionmap_help.h"
#include "ionmap/output_file.h"
#include "ionmap/request.h"
#include "ionmap/runs.h"
#include "cli/coefficient_options.h"
#include "ionoplan/coefficient_folder.h"
#include "ionoplan/error.h"
#include "ionoplan/solar_index.h"
#include "platform/version.h"

namespace ionoplan {

namespace {

constexpr int USAGE_STATUS = 2;
constexpr int FAILURE_STATUS = 255;
// A grid of more nodes than this (a 0.05-degree world) is refused rather
// than left to run out of memory.
constexpr double MAX_GRID_NODES = 30e6;

constexpr const char* CHAR_HELP = "characteristic number or name of the table below, or muf";

// Every option of the program and its subcommands, one a line, for shell
// completion and for the check that the manual page names each one.
void list_options(const CLI::App& app) {
    // Names printed so far: an option that several subcommands share, such as --out, is listed
    // once, at its first appearance.
    std::vector<std::string> printed;
    auto print = [&](const std::string& name) {
        if (std::find(printed.begin(), printed.end(), name) != printed.end()) return;
        printed.push_back(name);
        std::printf("%s\n", name.c_str());
    };
    std::vector<const CLI::App*> apps = {&app};
    // With a filter get_subcommands goes through all registered subcommands; without one it
    // returns those met while parsing, and list_options runs before anything is parsed.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) apps.push_back(sub);
    for (const CLI::App* each : apps) {
        for (const CLI::Option* option : each->get_options()) {
            // A positional argument such as CHAR has neither short nor long names, so it adds
            // nothing to the list.
            for (const std::string& name : option->get_snames()) print("-" + name);
            for (const std::string& name : option->get_lnames()) print("--" + name);
        }
    }
    // main compares --list-options by hand and does not register it with CLI11, so the loop above
    // cannot find it.
    print("--list-options");
}

// The shell has already removed its quotes, so this is the text of the arguments as the program
// received them, program name first.
std::string command_line_of(int argc, char** argv) {
    std::string text;
    for (int k = 0; k < argc; ++k) text += (k == 0 ? "" : " ") + std::string(argv[k]);
    return text;
}

constexpr const char* COEFF_DIR_HELP =
    "folder of DISKBJAN.KVD .. DISKBDEC.KVD (made by kvdtool build); without it or --set: $IONOPLAN_COEFF_DIR, "
    "else the current folder when it holds one, else the installed its set (PREFIX/share/ionoplan/its), else "
    "the build tree's";
constexpr const char* SET_HELP = "the installed (or build tree's) set its, itu or ursi";

// The folder of the run, chosen by the suite's one lookup
// (ionoplan/coefficient_folder.h); an empty dir or set is not given.
std::string coefficient_folder_for(const std::string& dir, const std::string& set) {
    // The name is checked before the lookup so that a misspelt set counts as a wrong command line
    // (status 2), while a known set whose folder is not found becomes an Error (status 255).
    if (!set.empty() && !is_coefficient_set_name(set)) throw ionmap::UsageError(unknown_set_message(set));
    const CoefficientFolderChoice choice = find_program_coefficient_folder(
        dir.empty() ? std::nullopt : std::optional(dir), set.empty() ? std::nullopt : std::optional(set));
    if (!choice.folder) {
        throw Error(ErrorKind::FileMissing, "finding the coefficient files", "", coefficient_folder_not_found(choice));
    }
    return choice.folder->string();
}

// The values a request holds at once may take at most half the physical
// memory and at most 8 GiB: above that it is refused before anything is
// computed, with the figure it would need.
void check_memory_needed(double bytes) {
    constexpr double GIB = 1024.0 * 1024.0 * 1024.0;
    // sysconf gives -1 for a figure it cannot tell; the test for positive values below then leaves
    // the 8 GiB limit in force.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    double allowed = 8.0 * GIB;
    std::string why = "at most 8 GiB";
    // The product is formed in double, so a large page count cannot overflow a long. With 8 GiB of
    // memory the limit becomes 4 GiB; with 32 GiB the half, 16, is not below 8 and the limit stays
    // at 8 GiB.
    if (pages > 0 && page_size > 0 && static_cast<double>(pages) * static_cast<double>(page_size) / 2.0 < allowed) {
        allowed = static_cast<double>(pages) * static_cast<double>(page_size) / 2.0;
        why = "half the physical memory";
    }
    if (bytes <= allowed) return;
    char text[256];
    std::snprintf(text, sizeof text,
                  "the request would hold %.1f GiB of values at once, more than the %.1f GiB allowed (%s); "
                  "use a coarser --step, a smaller --region or fewer months and hours per file",
                  bytes / GIB, allowed / GIB, why.c_str());
    // Thrown as a usage error because the cure is a different command line, as the message says.
    throw ionmap::UsageError(text);
}

// The options that fix the colour scale, the same for both subcommands.
struct ScaleOptions {
    std::string levels, range, cpt;
};

// CLI11 keeps references to the three strings and fills them during parse, so the ScaleOptions
// passed here must outlive that call. An option that is not given leaves its string empty, which
// scale_request reads as absent.
void add_scale_options(CLI::App& command, ScaleOptions& options) {
    CLI::Option* levels = command.add_option(
        "--levels", options.levels,
        "LIST: the colour steps and contour levels, increasing, comma-separated (default for muf: the amateur band "
        "edges 1.8,3.5,5.3,7,10.1,14,18.068,21,24.89,28 MHz)");
    CLI::Option* range = command.add_option("--range", options.range,
                                            "LOW/HIGH[/STEP]: a fixed colour scale (the same across runs)");
    // The exclusion works in both directions, so at most one of --levels and --range reaches
    // scale_request. --cpt may accompany either.
    levels->excludes(range);
    command.add_option("--cpt", options.cpt, "FILE: a GMT colour table of your own (its steps, unless --levels or --range)");
}

// Call this only after parsing. Both subcommands call it before their run function, so a bad list,
// range or colour table stops the run before any value is computed.
ionmap::ScaleRequest scale_request(const ScaleOptions& options) {
    ionmap::ScaleRequest scale;
    if (!options.levels.empty()) scale.levels = ionmap::parse_levels(options.levels);
    if (!options.range.empty()) ionmap::parse_range(options.range, scale);
    if (!options.cpt.empty()) scale.cpt_text = ionmap::read_colour_table(options.cpt);
    return scale;
}

// A version 2 R12 of the command line on the maps' version 1 scale, both
// numbers and the ratio kept for the files' provenance.
double ionmap_r12_v1(double r12_v2, double v2_ratio, ionmap::SunspotScale& scale) {
    const float ratio = static_cast<float>(v2_ratio);
    // Written as a negated condition so that NaN, for which both comparisons are false, is refused
    // as well.
    if (!(ratio > 0.0f && ratio <= 1.0f)) throw ionmap::UsageError("--v2-ratio must be above 0 and at most 1");
    scale.given_as_v2 = true;
    scale.v2_ratio = ratio;
    // Each call appends one value, so a caller converting twelve months must call in month order:
    // the CSV writer later looks the version 2 value up by position.
    scale.r12_v2.push_back(static_cast<float>(r12_v2));
    return static_cast<double>(ionoplan::r12_v1_from_v2(static_cast<float>(r12_v2), ratio));
}

}  // namespace

}  // namespace ionoplan

// Declares the options, parses once, turns the text of the chosen subcommand into a request and
// hands it to that subcommand's run function. The option variables live here because CLI11 holds
// references to them until parse fills them. For world and station, ranges, lists and output kind
// are checked before the run starts, and a refused value is thrown as UsageError, so one handler
// at the end prints the message and usage line.
int main(int argc, char** argv) {
    using namespace ionoplan;
    CLI::App app{"ionmap: pictures and gridded files of monthly median ionospheric characteristics", "ionmap"};
    app.set_version_flag("--version", "ionmap " IONOPLAN_VERSION);
    // Exactly one subcommand is needed, which lets the last branch below take station without
    // testing for it.
    app.require_subcommand(1);

    std::string char_text, decile, month_text, hour_text = "", region_text, coeff_dir, world_set, out;
    // r12 is on the scale of the maps: when --r12-v2 is given instead, the converted number is
    // stored here, and the later code need not know which option was used.
    double r12 = 0.0, flux = 0.0, step = 1.0;
    int width = 1600;
    bool no_coast = false;
    CLI::App* world = app.add_subcommand("world", "a world map (or a region) at one month and UT");
    world->add_option("CHAR", char_text, CHAR_HELP)->required();
    world->add_option("--month", month_text, "month 1..12, or a list: 3,6,9 or 1-12")->required();
    world->add_option("--ut", hour_text, "universal time, hours 0..24, or a list: 0,6,12,18")->required();
    CLI::Option* world_r12 = world->add_option("--r12", r12, "twelve-month smoothed sunspot number R12");
    CLI::Option* world_flux = world->add_option("--flux", flux, "10.7 cm solar radio flux, solar flux units");
    // Together with the exclusions of --r12-v2 below, this leaves at most one solar index on a
    // command line. That at least one is present is tested after parsing.
    world_r12->excludes(world_flux);
    // The ratio has a default, so its value cannot show whether the user gave --v2-ratio; the
    // option's count does.
    double world_r12_v2 = 0.0, world_v2_ratio = ionoplan::V2_RATIO;
    CLI::Option* world_v2 = world->add_option("--r12-v2", world_r12_v2, "R12 on the version 2 scale (published since 2015)");
    world_v2->excludes(world_r12)->excludes(world_flux);
    CLI::Option* world_ratio = world->add_option("--v2-ratio", world_v2_ratio, "R12(v1) / R12(v2), default 0.7");
    world->add_option("--coeff-dir", coeff_dir, COEFF_DIR_HELP)
        ->excludes(world->add_option("--set", world_set, SET_HELP));
    world->add_option("--step", step, "grid step, degrees")->capture_default_str();
    world->add_option("--region", region_text, "W/E/S/N in degrees (default -180/180/-90/90)");
    world->add_option("--width", width, "width of a PNG picture, pixels")->capture_default_str();
    world->add_flag("--no-coast", no_coast, "leave out coastlines and country borders");
    std::string projection_text = "robinson", centre_text;
    world->add_option("--projection", projection_text, "of a picture: robinson, azimuthal, mercator, polar or polar-south")
        ->capture_default_str();
    world->add_option("--centre", centre_text, "LAT,LON: the centre of the projection (default: the region's centre)");
    world->add_option("--decile", decile, "lower or upper: draw a decile of foF2 (characteristic 2)");
    world->add_option("--out", out, "FILE: .png, .pdf, .svg, .nc, .csv or .geojson")->required();
    ScaleOptions world_scale;
    add_scale_options(*world, world_scale);

    // Station has variables of its own because some defaults differ: its hours start as 0-23,
    // while world requires --ut.
    std::string station_char, station_decile, station_hours = "0-23", station_dir, station_set, station_out;
    double lat = 0.0, lon = 0.0;
    std::vector<double> station_r12, station_flux;
    int station_width = 1600;
    CLI::App* station = app.add_subcommand("station", "the hour-by-month table of one place");
    station->add_option("CHAR", station_char, CHAR_HELP)->required();
    station->add_option("--lat", lat, "geographic latitude, degrees, -90..90, north positive")->required();
    station->add_option("--lon", lon, "geographic longitude, degrees, east positive")->required();
    // The delimiter splits one argument at its commas, so --r12 50,60 gives two values. CLI11
    // accepts any number here; the rule of one or twelve is applied after parsing.
    CLI::Option* station_r12_option =
        station->add_option("--r12", station_r12, "R12: one value, or twelve (January first, comma-separated)")->delimiter(',');
    CLI::Option* station_flux_option =
        station->add_option("--flux", station_flux, "10.7 cm flux: one value, or twelve (comma-separated)")->delimiter(',');
    station_r12_option->excludes(station_flux_option);
    std::vector<double> station_r12_v2;
    double station_v2_ratio = ionoplan::V2_RATIO;
    CLI::Option* station_v2 =
        station->add_option("--r12-v2", station_r12_v2, "version 2 R12: one value, or twelve (comma-separated)")->delimiter(',');
    station_v2->excludes(station_r12_option)->excludes(station_flux_option);
    CLI::Option* station_ratio = station->add_option("--v2-ratio", station_v2_ratio, "R12(v1) / R12(v2), default 0.7");
    station->add_option("--coeff-dir", station_dir, COEFF_DIR_HELP)
        ->excludes(station->add_option("--set", station_set, SET_HELP));
    station->add_option("--ut", station_hours, "the UT hours of the rows: a list such as 0-23 or 0,3,6")->capture_default_str();
    station->add_option("--width", station_width, "width of a PNG picture, pixels")->capture_default_str();
    station->add_option("--decile", station_decile, "lower or upper: a decile of foF2 (characteristic 2)");
    std::string station_name;
    station->add_option("--name", station_name, "TEXT: the place's name, for the picture's title");
    station->add_option("--out", station_out, "FILE: .png, .pdf, .svg, .nc or .csv")->required();
    ScaleOptions station_scale;
    add_scale_options(*station, station_scale);

    ionmap::AtlasRequest atlas_request;
    CLI::App* atlas = ionmap::add_atlas_command(app, atlas_request);
    ionmap::AreaOptions area_options;
    CLI::App* area = ionmap::add_area_command(app, area_options);

    // What the run is doing, for a failure that has no words of its own.
    const char* stage = "reading the command line";
    try {
        // Handled before parse, which would refuse this option because it is not registered and no
        // subcommand is named.
        if (argc == 2 && std::string(argv[1]) == "--list-options") {
            list_options(app);
            return 0;
        }
        try {
            app.parse(argc, argv);
        } catch (const CLI::CallForHelp&) {
            // The help of the program and of each subcommand is its manual
            // text, docs/man/ionmap.txt.
            std::fputs(IONMAP_HELP_TEXT, stdout);
            return 0;
        } catch (const CLI::ParseError& e) {
            // --version also arrives as a ParseError, with exit code 0: app.exit prints the text
            // and returns 0. Real errors are rethrown as UsageError so that they end with status 2
            // and not with CLI11's own codes. CallForHelp derives from ParseError and so has to be
            // caught first.
            if (e.get_exit_code() == 0) return app.exit(e);
            throw ionmap::UsageError(e.what());
        }
        if (area->parsed()) {
            // The folder found replaces the text of the option before area_request builds the
            // request. An area is then run as a world map, through run_world.
            area_options.coeff_dir = coefficient_folder_for(area_options.coeff_dir, area_options.set);
            ionmap::run_world(ionmap::area_request(area_options, command_line_of(argc, argv)));
        } else if (atlas->parsed()) {
            atlas_request.coeff_dir = coefficient_folder_for(atlas_request.coeff_dir, atlas_request.set);
            atlas_request.command_line = command_line_of(argc, argv);
            ionmap::run_atlas(atlas_request);
        } else if (world->parsed()) {
            ionmap::WorldRequest request;
            request.quantity = ionmap::parse_quantity(char_text, decile);
            request.months = ionmap::parse_months(month_text);
            request.hours = ionmap::parse_hours(hour_text);
            // CLI11 cannot mark one of three options as required, so the counts are tested here;
            // without this test the index would silently be the initial 0.
            if (world_r12->count() == 0 && world_flux->count() == 0 && world_v2->count() == 0) {
                throw ionmap::UsageError("world: give --r12 R, --r12-v2 R or --flux F");
            }
            // True for --r12-v2 too, since its value is converted to an ordinary R12 just below.
            request.by_r12 = world_flux->count() == 0;
            if (world_v2->count() > 0) {
                // The number is checked as typed, under the name the user typed, and the converted
                // one again below as --r12.
                ionmap::check_index("--r12-v2", {world_r12_v2});
                r12 = ionmap_r12_v1(world_r12_v2, world_v2_ratio, request.sunspot_scale);
            } else if (world_ratio->count() > 0) {
                throw ionmap::UsageError("--v2-ratio needs --r12-v2 (it converts a version 2 R12)");
            }
            ionmap::check_index(request.by_r12 ? "--r12" : "--flux", {request.by_r12 ? r12 : flux});
            request.index_value = static_cast<float>(request.by_r12 ? r12 : flux);
            request.coeff_dir = coefficient_folder_for(coeff_dir, world_set);
            // The negated comparison refuses NaN along with zero and negative steps; infinity
            // falls to the upper limit.
            if (!(step > 0.0) || step > 90.0) throw ionmap::UsageError("--step must be above 0 and at most 90 degrees");
            request.step_deg = step;
            if (!region_text.empty()) request.region = ionmap::parse_region(region_text);
            // Both edges count as nodes, hence the +1: 360 by 180 degrees at step 1 gives 361 *
            // 181 = 65341. The count stays in double because a tiny step would overflow an integer
            // before the limit is tested.
            const double nodes = (std::floor((request.region.east - request.region.west) / step) + 1) *
                                 (std::floor((request.region.north - request.region.south) / step) + 1);
            // Each side must hold at least one whole step, so that it has two nodes: 5 degrees at
            // step 10 gives floor(0.5) = 0 and is refused. The 1e-6 keeps a side of exactly one
            // step whose quotient comes out a hair below 1.
            if (std::floor((request.region.east - request.region.west) / step + 1e-6) < 1 ||
                std::floor((request.region.north - request.region.south) / step + 1e-6) < 1) {
                throw ionmap::UsageError("--step " + std::to_string(step) + " leaves fewer than two grid nodes across the region");
            }
            if (nodes > MAX_GRID_NODES) throw ionmap::UsageError("--step is too fine: the grid would have more than 30 million nodes");
            if (width < 100 || width > 20000) throw ionmap::UsageError("--width must be 100..20000 pixels");
            request.width_px = width;
            request.coast = !no_coast;
            request.projection.kind = ionmap::parse_projection(projection_text);
            // Without --centre the request keeps its initial centre, which the help describes as
            // the centre of the region.
            if (!centre_text.empty()) request.projection.centre = ionmap::parse_centre(centre_text);
            request.out = out;
            // The kind follows from the output name and is needed from here on: pictures have
            // their projection tried, and CSV counts fewer values in memory.
            request.kind = ionmap::output_kind_of(request.out);
            // A projection that has nothing of the region to draw is refused now, not after the grid.
            if (ionmap::is_picture(request.kind)) ionmap::gmt_frame(request.projection, request.region, 1.0);
            // A CSV list holds one month's hours at a time; a netCDF file and
            // the pictures (one colour scale for the whole list) hold them all.
            const double slices = static_cast<double>(request.hours.size()) *
                                  static_cast<double>(request.kind == ionmap::OutputKind::Csv ? 1 : request.months.size());
            // For 65341 nodes, 12 months and 24 hours, a netCDF file or picture needs 65341 * 288
            // * 4 bytes, about 72 MiB; a CSV list counts 24 slices and needs about 6 MiB.
            check_memory_needed(nodes * slices * sizeof(float));
            request.scale = scale_request(world_scale);
            request.command_line = command_line_of(argc, argv);
            // Set just before the long work, so that a failed allocation is reported as happening
            // there.
            stage = "computing and writing the world grid";
            ionmap::run_world(request);
        } else {
            ionmap::StationRequest request;
            request.quantity = ionmap::parse_quantity(station_char, station_decile);
            // The test for a finite number is needed because NaN passes both range comparisons.
            // Longitude below has no range limit and only has to be finite.
            if (!std::isfinite(lat) || lat < -90.0 || lat > 90.0) throw ionmap::UsageError("--lat must be within -90..90 degrees");
            if (!std::isfinite(lon)) throw ionmap::UsageError("--lon must be a number of degrees");
            request.lat_deg = static_cast<float>(lat);
            request.lon_deg = static_cast<float>(lon);
            if (station_r12_option->count() == 0 && station_flux_option->count() == 0 && station_v2->count() == 0) {
                throw ionmap::UsageError("station: give --r12, --r12-v2 or --flux (one value, or twelve)");
            }
            request.by_r12 = station_flux_option->count() == 0;
            if (station_v2->count() == 0 && station_ratio->count() > 0) {
                throw ionmap::UsageError("--v2-ratio needs --r12-v2 (it converts a version 2 R12)");
            }
            const bool v2 = station_v2->count() > 0;
            // A reference to whichever vector the user filled, so that the checks and the
            // conversion below are written once for all three options. name follows the same
            // choice and makes the messages speak of the option actually typed.
            std::vector<double>& given = v2 ? station_r12_v2 : request.by_r12 ? station_r12 : station_flux;
            const std::string name = v2 ? "--r12-v2" : request.by_r12 ? "--r12" : "--flux";
            if (given.size() != 1 && given.size() != 12) {
                throw ionmap::UsageError(name + " takes one value or twelve, not " + std::to_string(given.size()));
            }
            // Must come before the conversion, which overwrites the values in place; afterwards
            // the numbers would no longer be those the user gave.
            ionmap::check_index(name, given);
            if (v2) {
                for (double& value : given) value = ionmap_r12_v1(value, station_v2_ratio, request.sunspot_scale);
            }
            // By now a version 2 list has been converted, so index_values holds R12 on the maps'
            // scale, or flux. The numbers as typed survive in sunspot_scale.
            for (double value : given) request.index_values.push_back(static_cast<float>(value));
            request.coeff_dir = coefficient_folder_for(station_dir, station_set);
            request.hours = ionmap::parse_hours(station_hours);
            if (station_width < 100 || station_width > 20000) throw ionmap::UsageError("--width must be 100..20000 pixels");
            request.width_px = station_width;
            request.out = station_out;
            request.kind = ionmap::output_kind_of(request.out);
            // The kind is derived from the name by the same function as for world, which also
            // knows .geojson, so station has to turn it away itself.
            if (request.kind == ionmap::OutputKind::GeoJson) {
                throw ionmap::UsageError("station --out " + station_out + ": .geojson is for world maps (ionmap world)");
            }
            if (ionmap::is_picture(request.kind)) {
                bool even = request.hours.size() >= 2;
                // Every gap is compared with the first one, within 1e-4 hour to allow for rounding
                // of fractional hours. 0,6,12,18 passes; 0,3,9 fails at t=2, where the gap is 6
                // and not 3; 22,23,0 fails because its last gap is negative.
                for (std::size_t t = 1; even && t < request.hours.size(); ++t) {
                    const double gap = request.hours[t] - request.hours[t - 1];
                    even = gap > 0 && std::fabs(gap - (request.hours[1] - request.hours[0])) < 1e-4;
                }
                if (!even) {
                    throw ionmap::UsageError("--ut: a picture needs at least two hours, increasing in equal steps "
                                             "(the .nc and .csv tables take any list)");
                }
            }
            request.name = station_name;
            request.scale = scale_request(station_scale);
            request.command_line = command_line_of(argc, argv);
            stage = "computing and writing the station table";
            ionmap::run_station(request);
        }
    } catch (const ionmap::UsageError& e) {
        std::fprintf(stderr, "ionmap: %s\nUsage: ionmap world|station CHAR ... --out FILE (ionmap --help, ionmap world --help)\n",
                     e.what());
        // Also the status of values refused after parsing, such as a step of 0 or a grid too large
        // for memory.
        return USAGE_STATUS;
    } catch (const ionoplan::Error& e) {
        std::fprintf(stderr, "ionmap: %s%s\n", e.what(), ionoplan::kept_partial_words(ionmap::kept_partial_outputs()).c_str());
        return FAILURE_STATUS;
    } catch (const std::bad_alloc&) {
        // bad_alloc carries no useful text, so the message is built from stage.
        std::fprintf(stderr, "ionmap: %s: not enough memory%s\n", stage,
                     ionoplan::kept_partial_words(ionmap::kept_partial_outputs()).c_str());
        return FAILURE_STATUS;
    }
    return 0;
}
