// The pictures of ionmap, drawn by GMT in the test run and read back: every
// subcommand and format is made; a PNG has the width asked for, is not
// blank, shows in the middle of the Pacific the colour that its colour bar
// gives the value there, and differs along a coast when drawn without
// coastlines. Coarse grids and small widths keep them quick.
#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ionmap/colour_scale.h"
#include "ionmap/drawing.h"
#include "ionmap/layout.h"
#include "ionmap/request.h"
#include "ionoplan/ionoplan.h"
#include "tests/ionmap/ionmap_test_support.h"

using namespace ionoplan;

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace layout = ionmap::layout;
using ionmap_test::COEFF_DIR;
using ionmap_test::contains;
using ionmap_test::run_ionmap;
using ionmap_test::TempDir;

using Rgb = std::array<int, 3>;

// A PNG read whole with libpng, as 8-bit RGB.
struct Image {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgb;

    Rgb at(int x, int y) const {
        const std::size_t k = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
        return {rgb[k], rgb[k + 1], rgb[k + 2]};
    }
    // The commonest colour of the (2r+1) x (2r+1) pixels around (x, y): the
    // fill colour there, whatever thin line crosses it.
    Rgb fill_around(int x, int y, int r) const {
        std::map<Rgb, int> counts;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) ++counts[at(x + dx, y + dy)];
        Rgb best{};
        int most = 0;
        for (const auto& [colour, count] : counts) {
            if (count > most) {
                most = count;
                best = colour;
            }
        }
        return best;
    }
};

Image read_png(const fs::path& path) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        ADD_FAILURE() << path << ": " << png.message;
        return image;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = png.width;
    image.height = png.height;
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) ADD_FAILURE() << path << ": " << png.message;
    return image;
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    for (int k = 0; k < 3; ++k) {
        if (std::abs(a[static_cast<std::size_t>(k)] - b[static_cast<std::size_t>(k)]) > tolerance) return false;
    }
    return true;
}

std::string text_of(const Rgb& c) {
    return std::to_string(c[0]) + "/" + std::to_string(c[1]) + "/" + std::to_string(c[2]);
}

// Page centimetres (from the lower left) to pixels of the image.
struct Page {
    double pixels_per_cm;
    double height_cm;
    explicit Page(const Image& image)
        : pixels_per_cm(image.width / layout::PAGE_WIDTH_CM), height_cm(image.height / pixels_per_cm) {}
    int x(double cm) const { return static_cast<int>(std::lround(cm * pixels_per_cm)); }
    int y(double cm) const { return static_cast<int>(std::lround((height_cm - cm) * pixels_per_cm)); }
};

// The pixel of a place on the equator of a whole-world Robinson map centred
// on 0 degrees: along the equator the map's x runs linearly with longitude,
// and the equator is the map's middle line.
std::pair<int, int> equator_pixel(const Page& page, double lon_deg) {
    const double map_height_cm = page.height_cm - layout::MAP_BOTTOM_CM - layout::MAP_TOP_CM;
    return {page.x(layout::MAP_LEFT_CM + layout::MAP_WIDTH_CM * (lon_deg + 180.0) / 360.0),
            page.y(layout::MAP_BOTTOM_CM + 0.5 * map_height_cm)};
}

// The colour the horizontal bar under a world map shows for a value.
Rgb bar_colour(const Image& image, const ionmap::ColourScale& scale, double value) {
    const Page page(image);
    const double from_cm = 0.5 * (layout::PAGE_WIDTH_CM - layout::BAR_LENGTH_CM);
    const double clamped = std::fmin(std::fmax(value, scale.low + 0.5 * scale.step), scale.high - 0.5 * scale.step);
    const double x_cm = from_cm + layout::BAR_LENGTH_CM * (clamped - scale.low) / (scale.high - scale.low);
    return image.at(page.x(x_cm), page.y(layout::BAR_CENTRE_Y_CM));
}

std::size_t distinct_colours(const Image& image) {
    std::set<Rgb> colours;
    for (unsigned y = 0; y < image.height; y += 3)
        for (unsigned x = 0; x < image.width; x += 3) colours.insert(image.at(static_cast<int>(x), static_cast<int>(y)));
    return colours.size();
}

class IonmapPictures : public ::testing::Test {
protected:
    TempDir temp;

    std::vector<std::string> world(const std::string& out, std::vector<std::string> more = {}) const {
        std::vector<std::string> arguments = {"world", "1", "--month", "3", "--ut", "12", "--r12", "100", "--step", "2",
                                              "--width", "800", "--coeff-dir", COEFF_DIR.string(), "--out", out};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
};

TEST_F(IonmapPictures, WorldPngShowsTheBarColourOfThePacificValueAndItsCoasts) {
    auto run = run_ionmap(world("coast.png"), temp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    run = run_ionmap(world("bare.png", {"--no-coast"}), temp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const Image coast = read_png(temp / "coast.png");
    const Image bare = read_png(temp / "bare.png");
    ASSERT_EQ(coast.width, 800u);
    ASSERT_EQ(bare.width, 800u);
    ASSERT_EQ(coast.height, bare.height);
    EXPECT_GT(distinct_colours(coast), 20u) << "a blank picture";

    // The value at 0 N 150 W and the scale the picture was coloured by.
    const ionoplan::CoefficientSet set(COEFF_DIR);
    const ionoplan::MonthlyMap map = set.map(ionoplan::CharacteristicId::fof2, 3, ionoplan::index_from_r12(100.0f));
    const std::vector<float> lat = ionmap::axis_nodes(-90, 90, 2), lon = ionmap::axis_nodes(-180, 180, 2), hours = {12.0f};
    std::vector<float> values(lat.size() * lon.size());
    map.evaluate_grid({hours, lat, lon}, {values, {}, {}});
    const ionmap::ColourScale scale = ionmap::colour_scale_of(values);
    const float pacific = map.evaluate(12.0f, 0.0f, -150.0f).median;

    const Page page(coast);
    const auto [x, y] = equator_pixel(page, -150.0);
    const Rgb seen = coast.fill_around(x, y, 4);
    bool matches = false;
    for (double offset : {-1.0, 0.0, 1.0}) matches = matches || near(seen, bar_colour(coast, scale, pacific + offset * scale.step), 10);
    EXPECT_TRUE(matches) << "at 0 N 150 W (pixel " << x << "," << y << ") the map shows " << text_of(seen) << ", the bar gives "
                         << text_of(bar_colour(coast, scale, pacific)) << " for " << pacific << " MHz";
    // Three steps away the bar has another colour, so the match means something.
    EXPECT_FALSE(near(bar_colour(coast, scale, pacific), bar_colour(coast, scale, pacific + 3 * scale.step), 10));
    EXPECT_EQ(bare.fill_around(x, y, 4), seen) << "no coast in the middle of the Pacific";

    // The equator crosses the coast of Ecuador near 80 W: the coastline is
    // drawn there in one picture only.
    const int from = equator_pixel(page, -82.0).first, to = equator_pixel(page, -78.0).first;
    int differing = 0;
    for (int px = from; px <= to; ++px)
        for (int py = y - 3; py <= y + 3; ++py) differing += coast.at(px, py) == bare.at(px, py) ? 0 : 1;
    EXPECT_GT(differing, 0) << "the coast near 0 N 80 W looks the same with --no-coast";
}

TEST_F(IonmapPictures, EverySubcommandAndFormat) {
    struct Case {
        std::vector<std::string> arguments;
        const char* file;
    };
    const std::string dir = COEFF_DIR.string();
    const Case cases[] = {
        {world("w.pdf"), "w.pdf"},
        {world("w.svg", {"--region", "-30/60/20/75"}), "w.svg"},
        {{"world", "muf", "--month", "6", "--ut", "0", "--flux", "150", "--step", "5", "--width", "400", "--coeff-dir", dir,
          "--out", "muf.png"},
         "muf.png"},
        {{"world", "muf", "--month", "1", "--ut", "12", "--r12", "100", "--step", "5", "--width", "400", "--coeff-dir", dir,
          "--projection", "azimuthal", "--centre", "51.5,-0.1", "--out", "azimuthal.png"},
         "azimuthal.png"},
        {{"world", "1", "--month", "7", "--ut", "0", "--r12", "50", "--step", "5", "--width", "400", "--coeff-dir", dir,
          "--projection", "polar-south", "--out", "south.png"},
         "south.png"},
        {{"world", "1", "--month", "7", "--ut", "0", "--r12", "50", "--step", "5", "--width", "400", "--coeff-dir", dir,
          "--projection", "mercator", "--centre", "0,150", "--out", "mercator.png"},
         "mercator.png"},
        {{"station", "3", "--lat", "-35", "--lon", "150", "--flux", "100", "--ut", "0,3,6,9,12,15,18,21", "--coeff-dir", dir,
          "--out", "s.pdf"},
         "s.pdf"},
        {{"station", "15", "--lat", "10", "--lon", "20", "--r12", "50", "--coeff-dir", dir, "--out", "s.svg"}, "s.svg"},
    };
    for (const Case& c : cases) {
        const auto run = run_ionmap(c.arguments, temp.path());
        ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
        const std::string bytes = ionmap_test::read_file(temp / c.file);
        const std::string extension = fs::path(c.file).extension().string();
        if (extension == ".pdf") {
            EXPECT_EQ(bytes.rfind("%PDF", 0), 0u) << c.file;
        }
        if (extension == ".svg") {
            EXPECT_TRUE(contains(bytes.substr(0, 400), "<svg")) << c.file;
        }
        if (extension == ".png") {
            const Image image = read_png(temp / c.file);
            EXPECT_EQ(image.width, 400u);
            EXPECT_GT(distinct_colours(image), 10u) << c.file;
        }
    }
    const auto station = run_ionmap({"station", "2", "--decile", "lower", "--lat", "40", "--lon", "-105.3", "--r12", "100",
                                     "--width", "500", "--coeff-dir", dir, "--out", "s.png"},
                                    temp.path());
    ASSERT_EQ(station.status, 0) << station.err;
    const Image image = read_png(temp / "s.png");
    EXPECT_EQ(image.width, 500u);
    EXPECT_GT(distinct_colours(image), 10u);
}

// Dark pixels (text, lines) in a box of the page, centimetres from its lower
// left corner.
int dark_pixels(const Image& image, double left_cm, double right_cm, double bottom_cm, double top_cm) {
    const Page page(image);
    int dark = 0;
    for (int y = page.y(top_cm); y <= page.y(bottom_cm); ++y) {
        for (int x = page.x(left_cm); x <= page.x(right_cm); ++x) {
            const Rgb c = image.at(x, y);
            dark += c[0] < 110 && c[1] < 110 && c[2] < 110 ? 1 : 0;
        }
    }
    return dark;
}

// The dip equator's note stands under the bar only when the line is in
// the region; a station picture carries the local mean time on its right
// axis, and takes a name, levels, a range and a colour table of the user's.
TEST_F(IonmapPictures, NotesAxesAndScalesAsAsked) {
    const std::string dir = COEFF_DIR.string();
    for (const auto& [region, with_note] : std::vector<std::pair<std::string, bool>>{{"-180/180/-90/90", true},
                                                                                    {"-30/60/40/75", false}}) {
        const auto run = run_ionmap({"world", "1", "--month", "3", "--ut", "12", "--r12", "100", "--step", "5", "--width",
                                     "400", "--region", region, "--coeff-dir", dir, "--out", "n.png"},
                                    temp.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const Image image = read_png(temp / "n.png");
        const double middle = 0.5 * layout::PAGE_WIDTH_CM;
        EXPECT_EQ(dark_pixels(image, middle - 6.0, middle + 6.0, 0.25, 0.8) > 0, with_note) << region;
    }

    std::ofstream(temp / "mine.cpt") << "0 white 5 white\n5 black 10 black\n10 red 40 red\n";
    const std::vector<std::vector<std::string>> scales = {
        {}, {"--levels", "2,4,6,8,10,12"}, {"--range", "0/20"}, {"--cpt", "mine.cpt"}, {"--cpt", "mine.cpt", "--range", "0/20/5"}};
    for (const std::vector<std::string>& scale : scales) {
        std::vector<std::string> arguments = {"station", "1", "--lat", "40", "--lon", "-105.3", "--r12", "100", "--width",
                                              "600", "--name", "Boulder+CO @x", "--coeff-dir", dir, "--out", "s.png"};
        arguments.insert(arguments.end(), scale.begin(), scale.end());
        const auto run = run_ionmap(arguments, temp.path());
        ASSERT_EQ(run.status, 0) << (scale.empty() ? "" : scale[0]) << ": " << run.err;
        const Image image = read_png(temp / "s.png");
        EXPECT_EQ(image.width, 600u);
        const double right = layout::TABLE_LEFT_CM + layout::TABLE_WIDTH_CM;
        EXPECT_GT(dark_pixels(image, right + 0.3, right + 0.9, layout::TABLE_BOTTOM_CM,
                              layout::TABLE_BOTTOM_CM + layout::TABLE_HEIGHT_CM),
                  0)
            << "the local mean time axis";
    }
}

// ionmap with its standard error on a terminal (a pseudo-terminal whose
// other side the test reads): what it wrote there, and its exit status.
std::pair<int, std::string> run_on_terminal(const std::vector<std::string>& arguments, const fs::path& cwd) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {-1, "no pseudo-terminal"};
    const std::string terminal = ::ptsname(master);
    std::vector<std::string> full = {IONMAP_PATH};
    full.insert(full.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : full) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        ::close(master);
        return {-1, "cannot start ionmap"};
    }
    std::string seen;
    char buffer[512];
    for (;;) {
        // Read while the program runs, so that it never waits on a full
        // terminal; the terminal reports an error once its last writer ends.
        pollfd watch{master, POLLIN, 0};
        if (::poll(&watch, 1, 200) > 0) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) == pid) {
            pid = 0;
            while (::poll(&watch, 1, 0) > 0) {
                const ssize_t got = ::read(master, buffer, sizeof buffer);
                if (got <= 0) break;
                seen.append(buffer, static_cast<std::size_t>(got));
            }
            ::close(master);
            return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, seen};
        }
    }
    int raw = 0;
    if (pid != 0) ::waitpid(pid, &raw, 0);
    ::close(master);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, seen};
}

// A set's name holding GMT modifiers (+g paints the map's background, +t
// and +s set titles) and escapes is printed as it stands: the picture is
// drawn as with a plain name, with no red background.
TEST_F(IonmapPictures, GmtModifiersInTheSetNameArePrintedNotObeyed) {
    const fs::path folder = temp / "set";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(COEFF_DIR)) {
        if (entry.path().extension() == ".KVD") fs::create_symlink(entry.path(), folder / entry.path().filename());
    }
    std::ofstream(folder / "COEFFSET.TXT") << "EVIL+gred +t-B+S @~ -Bxa1\n";
    std::vector<std::string> arguments = world("evil.png");
    arguments[arguments.size() - 3] = folder.string();  // --coeff-dir
    const auto run = run_ionmap(arguments, temp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const Image image = read_png(temp / "evil.png");
    ASSERT_EQ(image.width, 800u);
    std::size_t red = 0;
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) red += near(image.at(static_cast<int>(x), static_cast<int>(y)), {255, 0, 0}, 8);
    }
    EXPECT_LT(red, image.width * image.height / 100) << "the set's name painted the background red";
}

TEST_F(IonmapPictures, ListsMakeOnePictureEachNamedByTheirValue) {
    const std::vector<std::string> arguments = {"world", "7", "--month", "1,7", "--ut", "0,12", "--r12", "80", "--step", "30",
                                                "--width", "200", "--coeff-dir", COEFF_DIR.string(), "--out", "es.png"};
    const std::vector<std::string> names = {"es-m01-ut00.png", "es-m01-ut12.png", "es-m07-ut00.png", "es-m07-ut12.png"};
    const auto run = run_ionmap(arguments, temp.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ionmap_test::names_in(temp.path()), names);
    EXPECT_TRUE(run.err.empty()) << "no progress line when standard error is not a terminal: " << run.err;

    // On a terminal, more than three pictures show how far the run is.
    TempDir again;
    const auto [status, seen] = run_on_terminal(arguments, again.path());
    EXPECT_EQ(status, 0) << seen;
    EXPECT_EQ(ionmap_test::names_in(again.path()), names);
    EXPECT_TRUE(contains(seen, "ionmap: picture 1 of 4: es-m01-ut00.png")) << seen;
    EXPECT_TRUE(contains(seen, "ionmap: picture 4 of 4: es-m07-ut12.png")) << seen;
}

TEST_F(IonmapPictures, WithoutGmtPicturesFailAndGridsStillWork) {
    // A PATH without gmt: the picture fails naming the packages, no file is
    // left; the netCDF grid needs no GMT.
    const std::vector<std::pair<std::string, std::string>> no_gmt = {{"PATH", (temp / "nothing").string()}};
    const auto picture = run_ionmap(world("w.png"), temp.path(), no_gmt);
    EXPECT_EQ(picture.status, 255);
    EXPECT_TRUE(contains(picture.err, std::string("ionmap: drawing w.png: ") + ionmap::GMT_MISSING)) << picture.err;
    EXPECT_TRUE(ionmap_test::names_in(temp.path()).empty());
    const auto grid = run_ionmap(world("w.nc"), temp.path(), no_gmt);
    EXPECT_EQ(grid.status, 0) << grid.err;
    EXPECT_EQ(ionmap_test::names_in(temp.path()), std::vector<std::string>{"w.nc"});
}

}  // namespace
