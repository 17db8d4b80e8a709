#include "ionmap/colour_scale.h"

#include <cmath>
#include <limits>

namespace ionoplan::ionmap {

ColourScale colour_scale_of(std::span<const float> values) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (float value : values) {
        if (!std::isfinite(value)) continue;
        low = std::fmin(low, value);
        high = std::fmax(high, value);
    }
    if (!std::isfinite(low)) return {};
    const double span = high > low ? high - low : std::fmax(std::fabs(low) * 0.1, 0.1);
    const double power = std::pow(10.0, std::floor(std::log10(span / MAX_STEPS)));
    double step = power;
    for (double multiple : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = multiple * power;
        if (std::floor(high / step) - std::floor(low / step) + 1 <= MAX_STEPS) break;
    }
    ColourScale scale;
    scale.step = step;
    scale.low = std::floor(low / step) * step;
    scale.high = (std::floor(high / step) + 1.0) * step;
    return scale;
}

}  // namespace ionoplan::ionmap
