// ionmap area (see area.h).
#include "ionmap/area.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

#include "ionoplan/error.h"
#include "ionpath/path_run.h"

namespace ionoplan::ionmap {

namespace {

// Maps one circuit quantity from a single transmitter to every node of a world grid.
// add_area_command binds the command's options, area_request checks them after parsing and packs
// them into a WorldRequest, and area_values computes the grid for a quantity of that kind. The
// rows are shared among threads that all write to one array, each only in the rows it has taken
// from a common counter, so no lock is needed. Nodes without a path, or with a time the circuits
// refuse, stay NaN.
float value_of(const ionoplan::CircuitHour& hour, const AreaQuantity& quantity) {
    switch (quantity.kind) {
        case AreaQuantity::Kind::Bmuf: return hour.bmuf;
        case AreaQuantity::Kind::Opmuf: return hour.opmuf;
        case AreaQuantity::Kind::Fot: return hour.fot;
        case AreaQuantity::Kind::Hpf: return hour.hpf;
        case AreaQuantity::Kind::Probability: return hour.probability(quantity.frequency_mhz);
    }
    return NAN;
}

}  // namespace

// The quantity is changed only once the text is accepted, so a refused text leaves it as it was.
void parse_area_quantity(const std::string& text, AreaQuantity& quantity) {
    if (text == "bmuf") quantity.kind = AreaQuantity::Kind::Bmuf;
    else if (text == "opmuf") quantity.kind = AreaQuantity::Kind::Opmuf;
    else if (text == "fot") quantity.kind = AreaQuantity::Kind::Fot;
    else if (text == "hpf") quantity.kind = AreaQuantity::Kind::Hpf;
    else if (text.rfind("prob", 0) == 0) {
        // "prob:14.1" gives "14.1"; "prob", "prob:" and "prob14" give an empty rest and are
        // refused below. The size test comes first so that text[4] exists.
        const std::string rest = text.size() > 5 && text[4] == ':' ? text.substr(5) : "";
        char* end = nullptr;
        const double f = rest.empty() ? NAN : std::strtod(rest.c_str(), &end);
        // The end pointer must reach the end of the text, which refuses "14.1x". The range is
        // written as a negated "inside" so that NaN, which fails every comparison, is refused too.
        if (rest.empty() || end != rest.c_str() + rest.size() || !(f > 0.0 && f <= 100.0)) {
            throw UsageError("--quantity '" + text + "': prob: takes a frequency in MHz above 0 and at most 100, "
                             "as prob:14.1");
        }
        quantity.kind = AreaQuantity::Kind::Probability;
        quantity.frequency_mhz = static_cast<float>(f);
    } else {
        throw UsageError("--quantity '" + text + "' is not bmuf, opmuf, fot, hpf or prob:F");
    }
}

// Needs the kind, frequency, from_text and long_path already filled in, as they go into the names.
Quantity area_description(const AreaQuantity& quantity) {
    Quantity q;
    // The circuit layer reads the foF2 and M(3000)F2 maps of the month's file.
    q.characteristic = 1;
    q.circuit = true;
    q.unit = "MHz";
    const std::string from = " from " + quantity.from_text + (quantity.long_path ? " (long path)" : "");
    switch (quantity.kind) {
        case AreaQuantity::Kind::Bmuf: q.var_name = "bmuf", q.long_name = "basic MUF" + from; break;
        case AreaQuantity::Kind::Opmuf: q.var_name = "opmuf", q.long_name = "operational MUF" + from; break;
        case AreaQuantity::Kind::Fot: q.var_name = "fot", q.long_name = "FOT (OPMUF90)" + from; break;
        case AreaQuantity::Kind::Hpf: q.var_name = "hpf", q.long_name = "HPF (OPMUF10)" + from; break;
        case AreaQuantity::Kind::Probability: {
            char mhz[32];
            // The float is printed with six significant digits, so 14.1 appears as 14.1 and not as
            // its nearest binary value.
            std::snprintf(mhz, sizeof mhz, "%g", static_cast<double>(quantity.frequency_mhz));
            q.var_name = "probability";
            q.long_name = std::string("probability that ") + mhz + " MHz is supported" + from;
            // A probability has no dimension, so this replaces the MHz set above.
            q.unit = "1";
            break;
        }
    }
    return q;
}

// The result runs by hour, then latitude, then longitude, with longitude changing fastest.
std::vector<float> area_values(const ionoplan::CoefficientSet& set, const AreaQuantity& quantity, int month,
                               const ionoplan::SolarIndex& index, const ionoplan::GridAxes& axes) {
    const ionoplan::CircuitMonth maps(set, month, index);  // every file and record checked here
    const std::size_t lats = axes.lat_deg.size(), lons = axes.lon_deg.size(), hours = axes.ut_h.size();
    // Starting from NaN means a node that is skipped or refused needs no write of its own.
    std::vector<float> values(axes.size(), NAN);
    // Rows of the grid shared out over every core; the nodes of a row taken
    // in runs of paths whose control points share the vector lanes
    // (CircuitBatch, one a thread).
    constexpr std::size_t RUN = 64;
    // Each thread's batch and buffers, made before any thread starts: a
    // failure to allocate them is then the run's failure, reported, not an
    // exception escaping a thread.
    struct Worker {
        ionoplan::CircuitBatch batch;
        std::vector<ionoplan::Path> paths;
        std::vector<std::size_t> nodes;  // the longitude index of each path
        std::vector<ionoplan::CircuitHour> results;
        // Room for a full run at every hour, so evaluate never needs more than these buffers hold.
        Worker(const ionoplan::CircuitMonth& maps, std::size_t hours) : batch(maps), results(RUN * hours) {
            paths.reserve(RUN);
            nodes.reserve(RUN);
        }
    };
    // As many threads as the set was made with (the processors this process
    // may use, unless asked otherwise), as the run reports.
    const unsigned threads = std::max(1u, set.thread_count());
    std::vector<std::unique_ptr<Worker>> states;
    for (unsigned w = 0; w < threads; ++w) states.push_back(std::make_unique<Worker>(maps, hours));

    // The next row nobody has taken yet.
    std::atomic<std::size_t> next_row{0};
    auto work = [&](Worker& state) {
        auto flush = [&](std::size_t i) {
            if (state.paths.empty()) return;
            try {
                // The last run of a row is often shorter than RUN, so only the part of the results
                // that belongs to its paths is passed.
                state.batch.evaluate(state.paths, axes.ut_h, {state.results.data(), state.paths.size() * hours});
                for (std::size_t p = 0; p < state.paths.size(); ++p) {
                    for (std::size_t t = 0; t < hours; ++t) {
                        // Results lie by path then hour and have to be rearranged. With 37
                        // latitudes and 72 longitudes, hour 1, row 2, node 3 goes to (1 x 37 + 2)
                        // x 72 + 3 = 2811.
                        values[(t * lats + i) * lons + state.nodes[p]] = value_of(state.results[p * hours + t], quantity);
                    }
                }
            } catch (const ionoplan::Error&) {
                // A time the circuits refuse: NaN at these nodes, as at every node.
            }
            // Cleared after a refusal as well, or the next run would begin with the old paths. The
            // reserved space is kept.
            state.paths.clear();
            state.nodes.clear();
        };
        // The atomic increment hands each row to one thread only. Each thread stops at its first
        // number past the last row.
        for (std::size_t i = next_row++; i < lats; i = next_row++) {
            for (std::size_t k = 0; k < lons; ++k) {
                const ionoplan::GeoPoint to{axes.lat_deg[i], axes.lon_deg[k]};
                try {
                    // No path to the transmitter itself or to its antipode: NaN there.
                    state.paths.emplace_back(quantity.from, to, quantity.long_path);
                    state.nodes.push_back(k);
                } catch (const ionoplan::Error&) {
                }
                // The results hold RUN paths at most, so a full run must be evaluated before
                // another is added.
                if (state.paths.size() == RUN) flush(i);
            }
            // The rest of the row is finished here because a run belongs to one row: of 72 nodes
            // that all have paths, 64 go first and then 8.
            flush(i);
        }
    };
    // The rows are shared out as they come, so a thread the system will not
    // start leaves its share to the others.
    std::vector<std::thread> workers;
    for (unsigned w = 1; w < threads; ++w) {
        try {
            // std::ref passes the worker itself; std::thread would otherwise try to copy it.
            workers.emplace_back(work, std::ref(*states[w]));
        } catch (const std::system_error&) {
            break;
        }
    }
    // The calling thread takes the first worker, so the whole grid is done even if no other thread
    // could be started.
    work(*states[0]);
    // The threads refer to local variables and to values, so all must have ended before the
    // function returns.
    for (std::thread& worker : workers) worker.join();
    return values;
}

// The options write into o when the command line is parsed, so o must live at least until then.
CLI::App* add_area_command(CLI::App& app, AreaOptions& o) {
    CLI::App* area = app.add_subcommand("area", "a circuit quantity from one transmitter to every node of the world");
    area->add_option("FROM", o.from, "the transmitter: LAT,LON in degrees or a Maidenhead locator")->required();
    area->add_option("--quantity", o.quantity, "bmuf, opmuf, fot, hpf or prob:F (F in MHz)")->capture_default_str();
    area->add_option("--month", o.month, "month 1..12, or a list: 3,6,9 or 1-12")->required();
    area->add_option("--ut", o.hours, "universal time, hours 0..24, or a list: 0,6,12,18")->required();
    CLI::Option* r12 = area->add_option("--r12", o.r12, "twelve-month smoothed sunspot number R12");
    CLI::Option* flux = area->add_option("--flux", o.flux, "10.7 cm solar radio flux, solar flux units");
    // Giving both is refused while parsing; giving neither is caught in area_request.
    r12->excludes(flux);
    // Kept so that area_request can tell an index that was given from one left at its default.
    o.r12_option = r12;
    o.flux_option = flux;
    area->add_flag("--long-path", o.long_path, "the long path, the other way round the Earth");
    // --set is created inside the excludes call, so the two ways of naming a folder shut each
    // other out.
    area->add_option("--coeff-dir", o.coeff_dir, "folder of DISKBJAN.KVD .. DISKBDEC.KVD")
        ->excludes(area->add_option("--set", o.set, "the installed (or build tree's) set its, itu or ursi"));
    area->add_option("--step", o.step, "grid step, degrees")->capture_default_str();
    area->add_option("--width", o.width, "width of a PNG picture, pixels")->capture_default_str();
    area->add_flag("--no-coast", o.no_coast, "leave out coastlines and country borders");
    area->add_option("--projection", o.projection, "of a picture: azimuthal, robinson, mercator, polar or polar-south")
        ->capture_default_str();
    area->add_option("--centre", o.centre, "LAT,LON: the centre of the projection (default: the transmitter)");
    area->add_option("--out", o.out, "FILE: .png, .pdf, .svg, .nc, .csv or .geojson")->required();
    o.command = area;
    return area;
}

WorldRequest area_request(const AreaOptions& o, const std::string& command_line) {
    auto quantity = std::make_shared<AreaQuantity>();
    try {
        quantity->from = ionpath::parse_position(o.from, "FROM");
    } catch (const ionpath::UsageError& error) {
        // Turned into this command's own error type, with the subcommand named in front.
        throw UsageError(std::string("area: ") + error.what());
    }
    if (std::fabs(quantity->from.lat_deg) >= 90.0f) {
        throw UsageError("area: FROM '" + o.from + "' is at a pole, where a path has no bearing to start along");
    }
    quantity->from_text = o.from;
    quantity->long_path = o.long_path;
    // Must come before area_description, which reads the kind and frequency set here.
    parse_area_quantity(o.quantity, *quantity);

    WorldRequest request;
    request.quantity = area_description(*quantity);
    request.area = quantity;
    request.months = parse_months(o.month);
    request.hours = parse_hours(o.hours);
    const auto* r12 = static_cast<const CLI::Option*>(o.r12_option);
    const auto* flux = static_cast<const CLI::Option*>(o.flux_option);
    if (r12->count() == 0 && flux->count() == 0) throw UsageError("area: give --r12 R or --flux F");
    request.by_r12 = r12->count() > 0;
    const double value = request.by_r12 ? o.r12 : o.flux;
    check_index(request.by_r12 ? "--r12" : "--flux", {value});
    request.index_value = static_cast<float>(value);
    request.coeff_dir = o.coeff_dir;
    // Written as "not above 0" so that NaN is refused too.
    if (!(o.step > 0.0) || o.step > 90.0) throw UsageError("--step must be above 0 and at most 90 degrees");
    request.step_deg = o.step;
    if (o.width < 100 || o.width > 20000) throw UsageError("--width must be 100..20000 pixels");
    request.width_px = o.width;
    request.coast = !o.no_coast;
    request.projection.kind = parse_projection(o.projection);
    // Without --centre the map is centred on the transmitter, at least until the projection is
    // looked at below.
    request.projection.centre = o.centre.empty() ? Centre{quantity->from.lat_deg, quantity->from.lon_deg}
                                                 : parse_centre(o.centre);
    request.out = o.out;
    request.kind = output_kind_of(request.out);
    // The azimuthal and polar projections keep the transmitter as centre, and a centre the user
    // gave is kept in any projection. This needs the output kind and the projection, both set
    // above.
    if (is_picture(request.kind) && request.projection.kind != ProjectionKind::Azimuthal &&
        request.projection.kind != ProjectionKind::Polar && request.projection.kind != ProjectionKind::PolarSouth &&
        o.centre.empty()) {
        request.projection.centre.reset();  // Robinson and Mercator: the world about its middle
    }
    if (is_picture(request.kind)) gmt_frame(request.projection, request.region, 1.0);
    request.command_line = command_line;
    return request;
}

}  // namespace ionoplan::ionmap
