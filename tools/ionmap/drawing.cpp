#include "ionmap/drawing.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ionoplan/error.h"
#include "ionmap/layout.h"
#include "ionmap/child_process.h"
#include "ionmap/output_file.h"

namespace ionoplan::ionmap {

namespace {

namespace fs = std::filesystem;

std::string cm(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4fc", value);
    return text;
}

std::string num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const fs::path& path, const std::string& text, const std::string& shown) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw ionoplan::Error(ionoplan::ErrorKind::Output, "drawing", shown, "cannot write " + path.string());
}

// The last non-empty line GMT wrote on its standard error.
std::string last_line(const std::string& text) {
    std::istringstream in(text);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

// A round interval for the degree labels and the graticule of a span.
std::pair<double, double> degree_intervals(double span) {
    if (span >= 180.0) return {60.0, 30.0};
    if (span >= 90.0) return {30.0, 15.0};
    if (span >= 40.0) return {10.0, 10.0};
    if (span >= 15.0) return {5.0, 5.0};
    return {2.0, 1.0};
}

std::string picture_format(OutputKind kind, int width_px) {
    // GMT crops to what is drawn: the white page, so the picture is exactly
    // one page wide; +r rounds the page to whole pixels rather than up.
    if (kind == OutputKind::Png) return "png E" + num(width_px / layout::PAGE_WIDTH_INCH) + ",A+r";
    return "pdf A+r";
}

std::vector<std::string> begin_arguments(const std::string& name, OutputKind kind, int width_px) {
    std::vector<std::string> arguments = {"begin", name};
    std::istringstream words(picture_format(kind, width_px));
    std::string word;
    while (words >> word) arguments.push_back(word);
    return arguments;
}

fs::path finish(GmtSession& session, const std::string& name, OutputKind kind) {
    session.gmt({"end"});
    if (kind == OutputKind::Png) return session.folder() / (name + ".png");
    const fs::path pdf = session.folder() / (name + ".pdf");
    if (kind == OutputKind::Pdf) return pdf;
    const fs::path svg = session.folder() / (name + ".svg");
    session.pdf2svg(pdf, svg);
    return svg;
}

std::string level_list(const std::vector<double>& levels) {
    std::string text;
    for (double level : levels) text += (text.empty() ? "" : ",") + num(level);
    return text;
}

// -D: values beyond the ends take the end colours (the values of a fixed
// scale may lie beyond it; and the image is resampled, which can overshoot
// a peak at the top of the scale a little; GMT would paint that white).
// The user's colour table is copied into the session folder under a fixed
// name, so that nothing of its path can be read by GMT as a modifier.
std::string make_cpt(GmtSession& session, const ColourScale& scale, const std::string& user_cpt, const std::string& name) {
    if (!user_cpt.empty()) write_text(session.folder() / "user.cpt", user_cpt, "user.cpt");
    if (scale.as_cpt) return "user.cpt";
    const std::string steps = scale.levels.empty() ? num(scale.low) + "/" + num(scale.high) + "/" + num(scale.step)
                                                   : level_list(scale.levels);
    const std::string cpt =
        session.gmt({"makecpt", user_cpt.empty() ? "-Cturbo" : "-Cuser.cpt", "-T" + steps, "-D", "-H"});
    const std::string file = name + ".cpt";
    write_text(session.folder() / file, cpt, file);
    return file;
}

// A file of levels for -C of grdcontour ("level A": an annotated contour)
// or for the custom annotations of the colour bar ("level a").
std::string level_file(GmtSession& session, const std::vector<double>& levels, const char* kind, const std::string& name) {
    std::string text;
    for (double level : levels) text += num(level) + " " + kind + "\n";
    write_text(session.folder() / name, text, name);
    return name;
}

// The contour options: the scale's levels one by one, or its even steps
// with every second one labelled; labels in a white box, legible on any
// colour.
std::vector<std::string> contour_arguments(GmtSession& session, const ColourScale& scale, OutputKind kind, int width_px) {
    const std::string font = "+f" + num(contour_label_points(kind, width_px)) + "p,Helvetica,black+gwhite+c1p/0.5p";
    if (!scale.levels.empty()) return {"-C" + level_file(session, scale.levels, "A", "contours.txt"), "-A" + font};
    return {"-C" + num(scale.step), "-A" + num(2.0 * scale.step) + font};
}

// The colour bar's annotations: its levels one by one, or every step (every
// second one of many).
std::vector<std::string> bar_arguments(GmtSession& session, const ColourScale& scale, const std::string& label) {
    if (!scale.levels.empty()) {
        return {"-Bxc" + level_file(session, scale.levels, "a", "bar.txt"), "-Bx+l" + gmt_text(label)};
    }
    const double steps = (scale.high - scale.low) / scale.step;
    return {"-Bxa" + num(steps > 8.5 ? 2.0 * scale.step : scale.step) + "f" + num(scale.step) + "+l" + gmt_text(label)};
}

// The white page under everything, which fixes the size of the picture.
void draw_page(GmtSession& session, double height_cm) {
    const std::string page = "0 0\n" + num(layout::PAGE_WIDTH_CM) + " 0\n" + num(layout::PAGE_WIDTH_CM) + " " + num(height_cm) +
                             "\n0 " + num(height_cm) + "\n";
    write_text(session.folder() / "page.txt", page, "page.txt");
    session.gmt({"plot", "page.txt", "-R0/" + num(layout::PAGE_WIDTH_CM) + "/0/" + num(height_cm), "-Jx1c", "-Gwhite",
                 "-X0", "-Y0"});
}

// The dots per inch of a picture: a PNG's own, 200 for PDF and SVG.
double picture_dpi(OutputKind kind, int width_px) {
    return kind == OutputKind::Png ? width_px / layout::PAGE_WIDTH_INCH : 200.0;
}

// "+e": triangles at the ends of the bar for the values beyond a scale that
// was fixed before the values were known.
std::string bar_ends(const ColourScale& scale) { return scale.fixed ? "+e" : ""; }

}  // namespace

std::vector<std::string> image_options(OutputKind kind, int width_px) {
    return {"-E" + num(picture_dpi(kind, width_px)), "-nl"};
}

double contour_label_points(OutputKind kind, int width_px) {
    if (kind != OutputKind::Png) return 8.0;
    const double points = LABEL_MIN_PX * 72.0 / picture_dpi(kind, width_px);
    return std::fmin(12.0, std::fmax(8.0, std::ceil(points * 2.0) / 2.0));
}

namespace {

// GMT's fonts are set in ISO Latin-1 (its default character encoding): the
// UTF-8 of our words (degree sign, middle dot, multiplication sign) is
// turned into those bytes; anything beyond Latin-1 becomes '?'.
std::string latin1(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && k + 1 < text.size()) {
            const unsigned char next = static_cast<unsigned char>(text[++k]);
            out += static_cast<char>(((c & 0x03u) << 6) | (next & 0x3Fu));
        } else {
            while (k + 1 < text.size() && (static_cast<unsigned char>(text[k + 1]) & 0xC0u) == 0x80u) ++k;
            out += '?';
        }
    }
    return out;
}

}  // namespace

// Any text handed to GMT (titles, labels, the set's name, notes): in
// Latin-1, with '+' written as its octal code \053 and '@' doubled, so that
// a name such as "EVIL+gred" prints as it is instead of being read as a
// modifier of the option it goes in (+g paints the background, +t and +s
// set titles) or as one of GMT's @ escapes. Every option's text is one
// argument of its own, so a "-B" inside it is no option either.
std::string gmt_text(const std::string& text) {
    std::string out;
    for (char c : latin1(text)) {
        if (c == '+') {
            out += "\\053";
        } else if (c == '@') {
            out += "@@";
        } else {
            out += c;
        }
    }
    return out;
}

GmtSession::GmtSession(std::string shown_target) : shown_(std::move(shown_target)) {
    const char* base = std::getenv("TMPDIR");
    const fs::path temporary_folder = base != nullptr && *base != '\0' ? base : "/tmp";
    // Named with the process id, so that the next run can remove what a
    // killed one left.
    remove_stale_folders(temporary_folder, "ionmap-gmt.");
    std::string pattern = (temporary_folder / ("ionmap-gmt." + std::to_string(static_cast<long>(::getpid())) + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw ionoplan::Error(ionoplan::ErrorKind::Output, "drawing", shown_, std::string("cannot make a private folder for GMT: ") + std::strerror(errno));
    }
    folder_ = pattern;
    std::error_code error;
    fs::create_directory(folder_ / "user", error);
    fs::create_directory(folder_ / "tmp", error);
}

GmtSession::~GmtSession() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::string GmtSession::run(const std::vector<std::string>& arguments, const char* missing) {
    const fs::path out = folder_ / ("run" + std::to_string(++runs_) + ".out");
    const fs::path err = folder_ / "gmt.err";
    std::error_code ignored;
    fs::remove(err, ignored);
    // HOME too: GMT also reads a user's gmt.conf from the home folder, and
    // a user's defaults (another length unit, fonts) must not change the
    // pictures.
    const std::vector<std::pair<std::string, std::string>> environment = {
        {"HOME", folder_.string()},
        {"GMT_USERDIR", (folder_ / "user").string()},
        {"GMT_TMPDIR", (folder_ / "tmp").string()},
        {"GMT_SESSION_NAME", "ionmap" + std::to_string(static_cast<long>(::getpid()))},
    };
    const SpawnResult result = run_program(arguments, folder_, environment, out, err);
    if (!result.started) {
        if (result.start_errno == ENOENT) throw ionoplan::Error(ionoplan::ErrorKind::Output, "drawing", shown_, missing);
        throw ionoplan::Error(ionoplan::ErrorKind::Output, "drawing", shown_, "cannot start " + arguments[0] + ": " + std::strerror(result.start_errno));
    }
    if (result.status != 0) {
        std::string said = last_line(read_all(err));
        if (said.empty()) said = "no message";
        throw ionoplan::Error(ionoplan::ErrorKind::Output, "drawing", shown_,
                              arguments[0] + " " + arguments[1] + " failed (status " + std::to_string(result.status) + "): " + said);
    }
    std::string text = read_all(out);
    fs::remove(out, ignored);
    return text;
}

std::string GmtSession::gmt(const std::vector<std::string>& arguments) {
    std::vector<std::string> full = {"gmt"};
    full.insert(full.end(), arguments.begin(), arguments.end());
    return run(full, GMT_MISSING);
}

void GmtSession::pdf2svg(const fs::path& pdf, const fs::path& svg) {
    run({"pdf2svg", pdf.string(), svg.string()}, "pdf2svg is not installed (Debian: pdf2svg)");
}

fs::path draw_world(GmtSession& session, const WorldPicture& picture, OutputKind kind, int width_px) {
    const Region& r = picture.region;
    const GmtFrame frame = gmt_frame(picture.projection, r, layout::MAP_WIDTH_CM);
    const std::string region = frame.region;

    // The map's height for this region, from GMT's own projection; a region
    // taller than it is wide is drawn narrower, so that its height stays
    // within MAP_MAX_HEIGHT_CM.
    std::string projection = frame.projection;
    std::istringstream size(session.gmt({"mapproject", region, projection, "-W", "--PROJ_LENGTH_UNIT=cm"}));
    double map_width_cm = 0.0, map_height_cm = 0.0;
    size >> map_width_cm >> map_height_cm;
    if (!(map_height_cm > 0.0)) throw ionoplan::Error(ionoplan::ErrorKind::Output, "drawing", session.target(), "gmt mapproject gave no map size");
    map_width_cm = layout::MAP_WIDTH_CM;
    if (map_height_cm > layout::MAP_MAX_HEIGHT_CM) {
        map_width_cm = layout::MAP_WIDTH_CM * layout::MAP_MAX_HEIGHT_CM / map_height_cm;
        map_height_cm = layout::MAP_MAX_HEIGHT_CM;
        projection = gmt_frame(picture.projection, r, map_width_cm).projection;
    }
    const double map_left_cm = 0.5 * (layout::PAGE_WIDTH_CM - map_width_cm);
    const double page_height_cm = layout::MAP_BOTTOM_CM + map_height_cm + layout::MAP_TOP_CM;

    const std::string name = "picture";
    const std::string cpt = make_cpt(session, picture.scale, picture.cpt_text, name);
    std::string dip_text;
    for (const auto& [lon, lat] : picture.dip_equator) dip_text += num(lon) + " " + num(lat) + "\n";
    write_text(session.folder() / "dip.txt", dip_text, "dip.txt");
    std::string layer = picture.grid.filename().string() + "?" + picture.variable;
    if (picture.layered) layer += "[" + std::to_string(picture.month_index) + "," + std::to_string(picture.hour_index) + "]";
    const auto [lon_annot, lon_grid] = degree_intervals(r.east - r.west);
    const auto [lat_annot, lat_grid] = degree_intervals(2.0 * (r.north - r.south));

    session.gmt(begin_arguments(name, kind, width_px));
    session.gmt({"set", "FONT_ANNOT_PRIMARY", "8p,Helvetica,black", "FONT_LABEL", "9p,Helvetica,black", "FONT_TITLE",
                 "13p,Helvetica-Bold,black", "FONT_SUBTITLE", "9p,Helvetica,black", "MAP_TITLE_OFFSET", "8p",
                 "MAP_GRID_PEN_PRIMARY", "0.25p,60/60/60", "MAP_FRAME_PEN", "0.8p,black",
                 "COLOR_NAN", "white"});
    draw_page(session, page_height_cm);
    std::vector<std::string> bar = {"colorbar", "-C" + cpt,
                                    "-Dx" + cm(0.5 * layout::PAGE_WIDTH_CM) + "/" + cm(layout::BAR_CENTRE_Y_CM) + "+w" +
                                        cm(layout::BAR_LENGTH_CM) + "/" + cm(layout::BAR_THICKNESS_CM) + "+h+jMC" +
                                        bar_ends(picture.scale)};
    for (std::string& argument : bar_arguments(session, picture.scale, picture.text.bar_label)) bar.push_back(argument);
    session.gmt(bar);
    if (!picture.text.note.empty()) {
        write_text(session.folder() / "note.txt", num(0.5 * layout::PAGE_WIDTH_CM) + " 0.35 " + gmt_text(picture.text.note) + "\n",
                   "note.txt");
        session.gmt({"text", "note.txt", "-R0/" + num(layout::PAGE_WIDTH_CM) + "/0/" + num(page_height_cm), "-Jx1c",
                     "-F+f8p,Helvetica,black+jCB", "-N"});
    }
    std::vector<std::string> image = {"grdimage", layer, region, projection, "-C" + cpt};
    for (std::string& option : image_options(kind, width_px)) image.push_back(option);
    image.push_back("-X" + cm(map_left_cm));
    image.push_back("-Y" + cm(layout::MAP_BOTTOM_CM));
    session.gmt(image);
    std::vector<std::string> contours = {"grdcontour", layer, region, projection};
    for (std::string& option : contour_arguments(session, picture.scale, kind, width_px)) contours.push_back(option);
    contours.push_back("-Gd7c");
    contours.push_back("-W0.3p,40/40/40");
    session.gmt(contours);
    if (picture.coast) {
        session.gmt({"coast", region, projection, "-Dl", "-A2000", "-W0.4p,black", "-N1/0.3p,30/30/30"});
    }
    if (!picture.dip_equator.empty()) session.gmt({"plot", "dip.txt", region, projection, "-W1.2p,magenta,-"});
    if (picture.marker) {
        // The transmitter: a white star edged in black.
        write_text(session.folder() / "marker.txt", num(picture.marker->first) + " " + num(picture.marker->second) + "\n",
                   "marker.txt");
        session.gmt({"plot", "marker.txt", region, projection, "-Sa0.8c", "-Gwhite", "-W1p,black"});
    }
    if (frame.whole_globe) {
        // A round map: the graticule every 30 degrees, no edge annotations.
        session.gmt({"basemap", region, projection, "-Bxg30", "-Byg30",
                     "-B+t" + gmt_text(picture.text.title) + "+s" + gmt_text(picture.text.subtitle)});
    } else {
        session.gmt({"basemap", region, projection, "-Bxa" + num(lon_annot) + "g" + num(lon_grid),
                     "-Bya" + num(lat_annot) + "g" + num(lat_grid),
                     "-BWSen+t" + gmt_text(picture.text.title) + "+s" + gmt_text(picture.text.subtitle)});
    }
    return finish(session, name, kind);
}

fs::path draw_station(GmtSession& session, const StationPicture& picture, OutputKind kind, int width_px) {
    const double first = picture.hours.front();
    const double last = picture.hours.back();
    const double half = 0.5 * (picture.hours[1] - picture.hours[0]);
    const std::string region = "-R0.5/12.5/" + num(first - half) + "/" + num(last + half);
    // Negative height: UT grows downward, as the hour-by-month tables print it.
    const std::string projection = "-JX" + cm(layout::TABLE_WIDTH_CM) + "/-" + cm(layout::TABLE_HEIGHT_CM);
    const double page_height_cm = layout::TABLE_BOTTOM_CM + layout::TABLE_HEIGHT_CM + layout::TABLE_TOP_CM;

    const std::string name = "picture";
    const std::string cpt = make_cpt(session, picture.scale, picture.cpt_text, name);
    static constexpr const char* MONTHS[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    std::string months;
    for (int m = 1; m <= 12; ++m) months += std::to_string(m) + " a " + MONTHS[m - 1] + "\n";
    write_text(session.folder() / "months.txt", months, "months.txt");
    const double span = last - first;
    const double hour_annot = span > 12.0 ? 2.0 : 1.0;
    // The second axis, on the right: the local mean time of the place
    // (UT + longitude / 15 hours, within 0..24), at the UT where each of its
    // whole hours falls.
    const double offset_h = static_cast<double>(picture.lon_deg) / 15.0;
    std::string local;
    for (double lmt = std::ceil((first - half + offset_h) / hour_annot) * hour_annot; lmt - offset_h <= last + half;
         lmt += hour_annot) {
        const double wrapped = lmt - 24.0 * std::floor(lmt / 24.0);
        local += num(lmt - offset_h) + " a " + num(wrapped) + "\n";
    }
    write_text(session.folder() / "local.txt", local, "local.txt");

    session.gmt(begin_arguments(name, kind, width_px));
    session.gmt({"set", "FONT_ANNOT_PRIMARY", "8p,Helvetica,black", "FONT_LABEL", "9p,Helvetica,black", "FONT_TITLE",
                 "13p,Helvetica-Bold,black", "FONT_SUBTITLE", "9p,Helvetica,black", "MAP_TITLE_OFFSET", "8p",
                 "MAP_FRAME_PEN", "0.8p,black", "COLOR_NAN", "white"});
    draw_page(session, page_height_cm);
    std::vector<std::string> bar = {"colorbar", "-C" + cpt,
                                    "-Dx" + cm(layout::TABLE_LEFT_CM + layout::TABLE_WIDTH_CM + layout::TABLE_BAR_GAP_CM) +
                                        "/" + cm(layout::TABLE_BOTTOM_CM) + "+w" + cm(layout::TABLE_HEIGHT_CM) + "/" +
                                        cm(layout::BAR_THICKNESS_CM) + "+jBL" + bar_ends(picture.scale)};
    for (std::string& argument : bar_arguments(session, picture.scale, picture.text.bar_label)) bar.push_back(argument);
    session.gmt(bar);
    const std::string grid = picture.grid.filename().string() + "?" + picture.variable;
    std::vector<std::string> image = {"grdimage", grid, region, projection, "-C" + cpt};
    for (std::string& option : image_options(kind, width_px)) image.push_back(option);
    image.push_back("-X" + cm(layout::TABLE_LEFT_CM));
    image.push_back("-Y" + cm(layout::TABLE_BOTTOM_CM));
    session.gmt(image);
    std::vector<std::string> contours = {"grdcontour", grid, region, projection};
    for (std::string& option : contour_arguments(session, picture.scale, kind, width_px)) contours.push_back(option);
    contours.push_back("-Gd5c");
    contours.push_back("-W0.3p,40/40/40");
    session.gmt(contours);
    session.gmt({"basemap", region, projection, "-Bxcmonths.txt", "-Bya" + num(hour_annot) + "f1+lUT (hours)",
                 "-BWSn+t" + gmt_text(picture.text.title) + "+s" + gmt_text(picture.text.subtitle)});
    session.gmt({"basemap", region, projection, "-Byclocal.txt+lLocal mean time (hours)", "-BE"});
    return finish(session, name, kind);
}

std::pair<unsigned, unsigned> png_size(const fs::path& file) {
    // Signature (8 bytes), then the IHDR chunk: length, "IHDR", width, height.
    const std::string bytes = read_all(file).substr(0, 24);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
    auto word = [&bytes](std::size_t at) {
        unsigned value = 0;
        for (std::size_t k = 0; k < 4; ++k) value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
        return value;
    };
    return {word(16), word(20)};
}

}  // namespace ionoplan::ionmap
