// ionmap's parts that need no coefficient files: reading CHAR, lists,
// regions; the names of listed pictures; grid nodes; the colour scale and
// what GMT is handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ionmap/colour_scale.h"
#include "ionmap/drawing.h"
#include "ionmap/projection.h"
#include "ionmap/request.h"

using namespace ionoplan;

namespace {

using ionmap::UsageError;

// The rows pin down which texts mean the same quantity: "1" and "2" both give the fof2 median,
// while a decile is taken with "2" and refused with "1". Decile words are matched whatever their
// case, as "UPPER" shows.
TEST(IonmapParts, CharacteristicsAndDeciles) {
    struct Case {
        const char* text;
        const char* decile;
        const char* var_name;
        const char* unit;
        // Says which decile was asked for through the second argument, not what the variable
        // itself is: "11" yields foes_upper_decile and still has Part::Median, so the part alone
        // does not tell a median map from a decile map.
        ionmap::Part part;
    };
    const Case good[] = {
        {"1", "", "fof2", "MHz", ionmap::Part::Median},
        {"2", "", "fof2", "MHz", ionmap::Part::Median},
        {"2", "lower", "fof2_lower_decile", "MHz", ionmap::Part::Lower},
        {"2", "UPPER", "fof2_upper_decile", "MHz", ionmap::Part::Upper},
        {"3", "", "m3000f2", "1", ionmap::Part::Median},
        {"5", "", "hpf2", "km", ionmap::Part::Median},
        {"11", "", "foes_upper_decile", "MHz", ionmap::Part::Median},
        {"17", "", "fof1", "MHz", ionmap::Part::Median},
        {"MUF", "", "muf3000f2", "MHz", ionmap::Part::Median},
        // By name as well.
        {"fof2_deciles", "lower", "fof2_lower_decile", "MHz", ionmap::Part::Lower},
        {"m3000f2", "", "m3000f2", "1", ionmap::Part::Median},
        {"foes_upper", "", "foes_upper_decile", "MHz", ionmap::Part::Median},
        {"foF1", "", "fof1", "MHz", ionmap::Part::Median},
    };
    for (const Case& c : good) {
        const ionmap::Quantity q = ionmap::parse_quantity(c.text, c.decile);
        EXPECT_EQ(q.var_name, c.var_name) << c.text << " " << c.decile;
        EXPECT_EQ(q.unit, c.unit) << c.text;
        EXPECT_EQ(q.part, c.part) << c.text << " " << c.decile;
    }
    // The table has no column for the muf flag, so it is checked apart, here with the name in
    // lower case.
    EXPECT_TRUE(ionmap::parse_quantity("muf", "").muf);
    // A decile needs a quantity that has deciles: "fof2_deciles" with "lower" is accepted above,
    // but plain "fof2" with "lower" is refused, and so is a decile of the MUF.
    const std::pair<const char*, const char*> bad[] = {{"8", ""}, {"0", ""}, {"2.5", ""}, {"x", ""}, {"", ""},
                                                       {"1", "lower"}, {"2", "middle"}, {"muf", "upper"},
                                                       {"fof3", ""}, {"fof2", "lower"}};
    for (const auto& [text, decile] : bad) {
        EXPECT_THROW(ionmap::parse_quantity(text, decile), UsageError) << text << " " << decile;
    }
}

TEST(IonmapParts, MonthAndHourLists) {
    // Both ends of a range belong to it, hence 12 months and not 11.
    EXPECT_EQ(ionmap::parse_months("1-12").size(), 12u);
    EXPECT_EQ(ionmap::parse_months("3,6,9-10"), (std::vector<int>{3, 6, 9, 10}));
    EXPECT_EQ(ionmap::parse_hours("0,6,12.5,24"), (std::vector<float>{0.0f, 6.0f, 12.5f, 24.0f}));
    // A falling range (12-1), an empty item (1,,2), a repeated month (3,3) and an open range (1-)
    // are errors; nothing is reordered, skipped or merged.
    const char* bad_months[] = {"13", "0", "1.5", "12-1", "1,,2", "3,3", "", "1-", "a"};
    for (const char* text : bad_months) EXPECT_THROW(ionmap::parse_months(text), UsageError) << text;
    // Fractions are fine as single hours (12.5 above) but not as the end of a range, so "1-2.5" is
    // refused.
    const char* bad_hours[] = {"-1", "24.5", "6,6", "x", "1-2.5"};
    for (const char* text : bad_hours) EXPECT_THROW(ionmap::parse_hours(text), UsageError) << text;
    // Ranges whose ends lie outside the domain are refused before they are
    // expanded: at 2^53 and beyond, adding 1 no longer changes the number
    // (found by fuzzing: the expansion ran until memory was gone).
    const char* far_ranges[] = {"1e16-1e16", "9007199254740992-9007199254740993", "1-100000000000", "-5-3"};
    for (const char* text : far_ranges) {
        EXPECT_THROW(ionmap::parse_months(text), UsageError) << text;
        EXPECT_THROW(ionmap::parse_hours(text), UsageError) << text;
    }
    // A list longer than any request needs is refused as such.
    std::string many_hours;
    // The hours run from 0 to 20 in steps of 0.02, so each is distinct and within 0 to 24. That
    // leaves the count of 1001 as the one reason to refuse the list.
    for (int k = 0; k <= 1000; ++k) many_hours += (k == 0 ? "" : ",") + std::to_string(k * 0.02);
    // Written out instead of EXPECT_THROW because the message matters: a bad or repeated hour
    // raises UsageError too, so the type alone would not show that the length limit was what
    // fired.
    try {
        ionmap::parse_hours(many_hours);
        ADD_FAILURE() << "1001 hours were taken";
    } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 1000 values"), std::string::npos) << e.what();
    }
}

TEST(IonmapParts, RegionsAndNodes) {
    // The order is west/east/south/north, so the second number is a longitude and the last one the
    // northern bound.
    const ionmap::Region r = ionmap::parse_region("-30/60/20/75");
    EXPECT_EQ(r.west, -30.0);
    EXPECT_EQ(r.north, 75.0);
    // Empty and reversed spans are refused on either axis, as are a latitude beyond the pole
    // (-95), a span of 400 degrees, and three or five numbers.
    const char* bad[] = {"10/10/0/20", "20/10/0/20", "0/10/20/0", "0/10/-95/0", "-200/200/0/10", "0/10/0", "0/10/0/10/5", "a/1/0/1"};
    for (const char* text : bad) EXPECT_THROW(ionmap::parse_region(text), UsageError) << text;

    // Both bounds are nodes: 360 steps of one degree make 361 nodes.
    EXPECT_EQ(ionmap::axis_nodes(-180, 180, 1).size(), 361u);
    EXPECT_EQ(ionmap::axis_nodes(-180, 180, 1).back(), 180.0f);
    // 0.1 steps formed in double reach the far bound; a step that does not
    // divide the span stops below it.
    EXPECT_EQ(ionmap::axis_nodes(0, 1, 0.1).size(), 11u);
    EXPECT_EQ(ionmap::axis_nodes(0, 10, 3), (std::vector<float>{0, 3, 6, 9}));
    // A last node that the sum in double would put a hair past the bound
    // (-110 + 50 * 2.2 = 1.4e-14) is the bound (found by fuzzing).
    EXPECT_EQ(ionmap::axis_nodes(-110, 0, 2.2).back(), 0.0f);
}

TEST(IonmapParts, ListedNames) {
    // The suffix goes between stem and extension and leaves the folder alone; month and hour are
    // padded to two digits, and the month comes first when both are given.
    EXPECT_EQ(ionmap::listed_name("out/map.png", 3, std::nullopt), "out/map-m03.png");
    EXPECT_EQ(ionmap::listed_name("map.png", std::nullopt, 6.0f), "map-ut06.png");
    EXPECT_EQ(ionmap::listed_name("map.csv", 12, 18.0f), "map-m12-ut18.csv");
    // A fractional hour gets two decimals, whereas a whole one has none, as in ut06 above.
    EXPECT_EQ(ionmap::listed_name("map.png", std::nullopt, 6.5f), "map-ut06.50.png");
    EXPECT_EQ(ionmap::output_kind_of("A.PNG"), ionmap::OutputKind::Png);
    EXPECT_EQ(ionmap::output_kind_of("a.nc"), ionmap::OutputKind::NetCdf);
    EXPECT_THROW(ionmap::output_kind_of("a.txt"), UsageError);
    // Without a dot there is no extension, so a file called just "png" has no kind.
    EXPECT_THROW(ionmap::output_kind_of("png"), UsageError);
}

TEST(IonmapParts, ColourScaleCoversTheValuesInRoundSteps) {
    // The awkward inputs are the equal pairs (5, 5) and (0, 0), whose span is zero but which still
    // need a positive step, and the NaN, which must not spoil the bounds found from 2 and 3.
    const std::vector<std::vector<float>> cases = {
        {2.87f, 14.9f}, {0.95f, 1.05f}, {-3.0f, 250.0f}, {5.0f, 5.0f}, {2.0f, NAN, 3.0f}, {0.0f, 0.0f}};
    for (const auto& values : cases) {
        const ionmap::ColourScale s = ionmap::colour_scale_of(values);
        const double steps = (s.high - s.low) / s.step;
        EXPECT_LE(steps, ionmap::MAX_STEPS + 1e-9) << values[0];
        EXPECT_GE(steps, 1.0 - 1e-9) << values[0];
        EXPECT_NEAR(steps, std::round(steps), 1e-6) << "whole steps";
        // Dividing by the power of ten below the step leaves its leading figure: 0.5 has
        // floor(log10) = -1, and 0.5 / 0.1 = 5. The checks then allow 1, 2, 2.5 and 5, with a
        // tolerance because pow and the division round.
        const double mantissa = s.step / std::pow(10.0, std::floor(std::log10(s.step)));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 2.5) < 1e-9 ||
                    std::fabs(mantissa - 5) < 1e-9)
            << s.step;
        for (float v : values) {
            if (std::isfinite(v)) {
                EXPECT_LE(s.low, v);
                // Strictly below, unlike the lower bound: the largest value must lie inside the
                // last step, not on its upper edge. For (0, 0) this forces high above zero.
                EXPECT_LT(v, s.high);
            }
        }
    }
    // Whole numbers around 2.87 and 14.9 are 2 and 15, so a step of 1 covers the values in 13
    // steps.
    EXPECT_EQ(ionmap::colour_scale_of(std::vector<float>{2.87f, 14.9f}).step, 1.0);
}

TEST(IonmapParts, ScaleLevelsRangesAndColourTables) {
    EXPECT_EQ(ionmap::parse_levels("1.8,3.5,7"), (std::vector<double>{1.8, 3.5, 7.0}));
    EXPECT_EQ(ionmap::parse_levels("-5,0,2.5"), (std::vector<double>{-5.0, 0.0, 2.5}));
    // At least two levels are needed, and they must rise strictly; a fall or a repeat is refused
    // rather than sorted out.
    for (const char* bad : {"3", "3,2", "1,1", "1,,2", "1,x", ""}) EXPECT_THROW(ionmap::parse_levels(bad), UsageError) << bad;

    ionmap::ScaleRequest asked;
    ionmap::parse_range("2/14/2", asked);
    EXPECT_TRUE(asked.has_range);
    EXPECT_EQ(asked.range_step, 2.0);
    // Among these, 1/5/3 fails because a span of 4 is not a whole number of steps of 3, and
    // 0/1/0.0001 because it would make 10000 steps.
    for (const char* bad : {"5/1", "1/5/0", "1/5/3", "1", "1/2/3/4", "a/b", "0/1/0.0001"}) {
        ionmap::ScaleRequest other;
        EXPECT_THROW(ionmap::parse_range(bad, other), UsageError) << bad;
    }
    // A range without a step: round steps that end on HIGH.
    for (const auto& [low, high] : std::vector<std::pair<double, double>>{{2, 14}, {0, 1}, {1.8, 28}, {-3, 250}}) {
        // A step of 0.0 stands for "none given" and lets range_scale choose one. The bounds are
        // kept exactly as passed, so the step has to fit the span, such as 26.2 for 1.8 to 28.
        const ionmap::ColourScale scale = ionmap::range_scale(low, high, 0.0);
        const double steps = (high - low) / scale.step;
        EXPECT_NEAR(steps, std::round(steps), 1e-6) << low << "/" << high;
        EXPECT_LE(steps, ionmap::MAX_STEPS + 1e-9) << low << "/" << high;
        EXPECT_EQ(scale.low, low);
        EXPECT_EQ(scale.high, high);
        EXPECT_TRUE(scale.fixed);
    }

    std::vector<double> levels;
    std::string why;
    // The sample mixes colour names, slashed and spaced triples, a trailing L and a label. Three
    // slices share their inner bounds, so they give four levels, and the B, F and N lines add
    // none.
    EXPECT_TRUE(ionmap::colour_table_levels("# mine\n0 red 5 red\n5 0/255/0 10 0/255/0 L\n10 0 0 255 20 0 0 255 ;top\n"
                                            "B black\nF white\nN gray\n",
                                            levels, why))
        << why;
    EXPECT_EQ(levels, (std::vector<double>{0, 5, 10, 20}));
    // Slices must rise and join up: in the fifth text the second slice starts at 2 although the
    // first ends at 5. Failure is reported by the return value here, not by UsageError.
    for (const char* bad : {"", "# nothing\n", "0 red\n", "5 red 0 blue\n", "0 red 5 red\n2 red 7 red\n", "a red b red\n"}) {
        EXPECT_FALSE(ionmap::colour_table_levels(bad, levels, why)) << bad;
    }
}

// What GMT is handed: texts that print as typed, labels big enough to read
// at the default width, and a bilinear image whose colour steps end where
// the straight contour segments run.
TEST(IonmapParts, WhatGmtIsGiven) {
    // GMT reads a plus sign as the start of a modifier and @ as an escape, so the first becomes
    // octal 053 and the second is doubled. The degree sign shrinks from two UTF-8 bytes to the
    // single byte B0.
    EXPECT_EQ(ionmap::gmt_text("Boulder+CO @home 40\u00b0N"), "Boulder\\053CO @@home 40\xb0N");
    EXPECT_EQ(ionmap::gmt_text("+s subtitle"), "\\053s subtitle");
    // 1600 pixels, the default width, is 160 dots per inch.
    EXPECT_GE(ionmap::contour_label_points(ionmap::OutputKind::Png, 1600) / 72.0 * 160.0, ionmap::LABEL_MIN_PX);
    for (int width : {400, 800, 20000}) EXPECT_GE(ionmap::contour_label_points(ionmap::OutputKind::Png, width), 8.0);
    EXPECT_GE(ionmap::contour_label_points(ionmap::OutputKind::Pdf, 1600), 8.0);
    const std::vector<std::string> image = ionmap::image_options(ionmap::OutputKind::Png, 1600);
    EXPECT_NE(std::find(image.begin(), image.end(), "-nl"), image.end()) << "bilinear, not GMT's bicubic default";
}

}  // namespace

namespace {

TEST(IonmapParts, ProjectionsAndTheirFrames) {
    EXPECT_EQ(ionmap::parse_projection("polar-south"), ionmap::ProjectionKind::PolarSouth);
    EXPECT_THROW(ionmap::parse_projection("Robinson"), ionmap::UsageError);
    // A centre is latitude first, then longitude, the reverse of a region, which starts with its
    // longitudes.
    EXPECT_DOUBLE_EQ(ionmap::parse_centre("51.5,-0.1").lon_deg, -0.1);
    for (const char* bad : {"51.5", "51.5,", "91,0", "0,1,2", "a,b", "0,inf", "1,2x"}) {
        EXPECT_THROW(ionmap::parse_centre(bad), ionmap::UsageError) << bad;
    }
    using K = ionmap::ProjectionKind;
    struct Case {
        K kind;
        std::optional<ionmap::Centre> centre;
        ionmap::Region region;
        const char* region_option;  // "" : refused
        const char* projection_option;
    };
    const ionmap::Region world{};
    // Robinson centred on 150 spans 150 - 180 to 150 + 180, ignores the centre's latitude, and
    // refuses a partial region. Mercator cannot reach the pole, so -90 becomes -80, and 82 to 90
    // leaves nothing to draw. Without a centre the middle of the region serves: (-30 + 60) / 2 =
    // 15 and, for the azimuthal map, (20 + 80) / 2 = 50. The polar maps trim the region to their
    // own hemisphere, take just the longitude from a centre, and refuse a region wholly on the
    // other side.
    const Case cases[] = {
        {K::Robinson, std::nullopt, world, "-R-180/180/-90/90", "-JN0/10.0000c"},
        {K::Robinson, ionmap::Centre{10, 150}, world, "-R-30/330/-90/90", "-JN150/10.0000c"},
        {K::Robinson, ionmap::Centre{10, 150}, {-30, 60, 20, 75}, "", ""},
        {K::Mercator, std::nullopt, {-30, 60, -90, 75}, "-R-30/60/-80/75", "-JM15/10.0000c"},
        {K::Mercator, std::nullopt, {-30, 60, 82, 90}, "", ""},
        {K::Azimuthal, ionmap::Centre{51.5, -0.1}, world, "-Rg", "-JE-0.1/51.5/180/10.0000c"},
        {K::Azimuthal, std::nullopt, {-30, 60, 20, 80}, "-Rg", "-JE15/50/180/10.0000c"},
        {K::Polar, std::nullopt, world, "-R-180/180/0/90", "-JS0/90/10.0000c"},
        {K::PolarSouth, ionmap::Centre{0, 30}, {-180, 180, -90, 20}, "-R-180/180/-90/0", "-JS30/-90/10.0000c"},
        {K::Polar, std::nullopt, {-180, 180, -90, -10}, "", ""},
    };
    for (const Case& c : cases) {
        const ionmap::Projection projection{c.kind, c.centre};
        if (std::string(c.region_option).empty()) {
            EXPECT_THROW(ionmap::gmt_frame(projection, c.region, 10.0), ionmap::UsageError) << c.projection_option;
            continue;
        }
        // The width of 10.0 comes back as the "10.0000c" that ends each expected projection, in
        // centimetres.
        const ionmap::GmtFrame frame = ionmap::gmt_frame(projection, c.region, 10.0);
        EXPECT_EQ(frame.region, c.region_option);
        EXPECT_EQ(frame.projection, c.projection_option);
    }
}

}  // namespace
