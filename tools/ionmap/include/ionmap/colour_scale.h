// The colour scale of a picture: discrete colour steps of a round size
// (1, 2, 2.5 or 5 times a power of ten) covering the values, the same steps
// as the contour lines; or levels given one by one (--levels, the amateur
// band edges for the MUF, the boundaries of a colour table of the user's).
// A list of pictures shares one scale, so that their colours compare.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace ionoplan::ionmap {

struct ColourScale {
    double low = 0.0;   // lower end of the bar
    double high = 1.0;  // upper end of the bar
    double step = 0.1;  // one colour step, and the contour interval (when levels is empty)
    // The colour boundaries and contour levels one by one, increasing (low
    // and high are then the first and the last); empty for even steps.
    std::vector<double> levels;
    // The steps are those of the user's colour table as it stands (--cpt
    // without --levels or --range); levels holds its boundaries.
    bool as_cpt = false;
    // Fixed before the values were known (--levels, --range, --cpt, the
    // MUF's band edges): values may lie beyond its ends.
    bool fixed = false;
};

// At most MAX_STEPS steps from the lowest to the highest finite value.
inline constexpr int MAX_STEPS = 16;
ColourScale colour_scale_of(std::span<const float> values);

// low..high in even steps: step, or a round step of at most MAX_STEPS
// steps when step is 0.
ColourScale range_scale(double low, double high, double step);

// The scale of given levels (at least two, increasing).
ColourScale levels_scale(std::vector<double> levels);

// The default levels of MUF pictures: the lower edges of the amateur radio
// bands from 160 m to 10 m, MHz, so that the colours say which bands a hop
// carries.
inline constexpr double AMATEUR_BAND_EDGES_MHZ[] = {1.8, 3.5, 5.3, 7.0, 10.1, 14.0, 18.068, 21.0, 24.89, 28.0};

// The boundaries of the colour slices of a GMT colour table (lines
// "z0 colour z1 colour", colours as r/g/b, r g b, names or h-s-v; comments,
// B, F and N lines skipped). False, with the reason, when it has none or a
// line is not a slice.
bool colour_table_levels(const std::string& text, std::vector<double>& levels, std::string& why);

}  // namespace ionoplan::ionmap
