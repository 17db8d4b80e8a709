// The colour scale of a picture: discrete colour steps of a round size
// (1, 2, 2.5 or 5 times a power of ten) covering the values, the same steps
// as the contour lines. A list of pictures shares one scale, so that their
// colours compare.
#pragma once

#include <span>

namespace ionoplan::ionmap {

struct ColourScale {
    double low = 0.0;   // lower end of the bar
    double high = 1.0;  // upper end of the bar
    double step = 0.1;  // one colour step, and the contour interval
};

// At most MAX_STEPS steps from the lowest to the highest finite value.
inline constexpr int MAX_STEPS = 16;
ColourScale colour_scale_of(std::span<const float> values);

}  // namespace ionoplan::ionmap
