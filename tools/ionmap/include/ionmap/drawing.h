// Pictures drawn with GMT 6: gmt is started with an argument vector in a
// private folder (its own GMT_USERDIR, temporary folder and session name,
// removed afterwards), so that parallel runs do not meet. GMT reads the
// netCDF grid that ionmap writes, the same file a user gets with .nc.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ionmap/colour_scale.h"
#include "ionmap/projection.h"
#include "ionmap/request.h"

namespace ionoplan::ionmap {

// The message of a picture that cannot be drawn because GMT is missing.
inline constexpr const char* GMT_MISSING = "GMT is not installed (Debian: gmt gmt-gshhg-low gmt-dcw ghostscript)";

class GmtSession {
public:
    // Makes the private folder (under TMPDIR, else /tmp). Throws
    // ionoplan::Error("drawing", shown_target, ...).
    explicit GmtSession(std::string shown_target);
    ~GmtSession();
    GmtSession(const GmtSession&) = delete;
    GmtSession& operator=(const GmtSession&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // The picture currently drawn, named in failure messages.
    void set_target(std::string shown_target) { shown_ = std::move(shown_target); }
    const std::string& target() const { return shown_; }

    // gmt with these arguments, in the folder; its standard output returned.
    // A gmt that cannot be started, or that fails, throws ionoplan::Error
    // naming the picture and GMT's own last message.
    std::string gmt(const std::vector<std::string>& arguments);
    // pdf2svg PDF SVG, likewise.
    void pdf2svg(const std::filesystem::path& pdf, const std::filesystem::path& svg);

private:
    std::string run(const std::vector<std::string>& arguments, const char* missing);
    std::string shown_;
    std::filesystem::path folder_;
    int runs_ = 0;
};

// The words of a picture.
struct PictureText {
    std::string title;      // what, month, UT
    std::string subtitle;   // index used and the coefficient set
    std::string bar_label;  // the quantity and its unit
    std::string note;       // under the bar (world maps: the dip equator line)
};

struct WorldPicture {
    std::filesystem::path grid;  // netCDF file in the session folder
    std::string variable;
    bool layered = false;         // the grid is (month, ut, lat, lon), not one (lat, lon) slice
    std::size_t month_index = 0;  // the layer of the grid to draw
    std::size_t hour_index = 0;
    Region region;
    Projection projection;
    std::optional<std::pair<double, double>> marker;  // lon, lat of a transmitter to mark (ionmap area)
    ColourScale scale;
    std::string cpt_text;  // the user's colour table (--cpt), or empty for GMT's turbo
    PictureText text;
    bool coast = true;
    std::vector<std::pair<double, double>> dip_equator;  // lon, lat degrees
};

struct StationPicture {
    std::filesystem::path grid;
    std::string variable;
    std::vector<float> hours;  // equally spaced, at least two
    float lon_deg = 0.0f;      // of the place: its local mean time is UT + lon / 15 hours
    ColourScale scale;
    std::string cpt_text;
    PictureText text;
};

// Draws into the session folder and returns the finished file there.
// kind: Png (width_px wide), Pdf or Svg.
std::filesystem::path draw_world(GmtSession& session, const WorldPicture& picture, OutputKind kind, int width_px);
std::filesystem::path draw_station(GmtSession& session, const StationPicture& picture, OutputKind kind, int width_px);

// A text as GMT is given it (titles, labels, notes): in ISO Latin-1, GMT's
// font encoding (UTF-8 beyond it becomes '?'), with GMT's escape character
// @ doubled and + (which starts a modifier of -B) written as its octal
// code, so that every character prints as typed.
std::string gmt_text(const std::string& text);

// The size of the contour labels, points: at least 8, and for a PNG at
// least LABEL_MIN_PX pixels high at its resolution (at most 12 points).
inline constexpr double LABEL_MIN_PX = 16.0;
double contour_label_points(OutputKind kind, int width_px);

// The options of gmt grdimage that resample the grid to the picture:
// bilinear (-nl), as the contour lines run straight between the nodes, so
// that the colour steps end where the lines are; at the picture's own
// resolution (-E).
std::vector<std::string> image_options(OutputKind kind, int width_px);

// The width and height of a PNG file from its header; {0, 0} when it is not
// a PNG.
std::pair<unsigned, unsigned> png_size(const std::filesystem::path& file);

}  // namespace ionoplan::ionmap
