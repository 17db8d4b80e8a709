/*
 * Chooses the steps of a colour scale from one of three sources: the data, a range given by the
 * caller, or a list of levels. The first two share round_step; the third takes levels such as
 * colour_table_levels reads from a colour table's text.
 */
#include "ionmap/colour_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace ionoplan::ionmap {

namespace {

// A round step (1, 2, 2.5, 5 times a power of ten) that gives at most
// MAX_STEPS steps over the span.
double round_step(double span, double low, double high) {
    // Start at the power of ten at or below the ideal step and go up. For 2.3 to 14.1 the power is
    // 0.1; 0.5 still needs 25 steps, 1 needs 13 and is taken.
    const double power = std::pow(10.0, std::floor(std::log10(span / MAX_STEPS)));
    double step = power;
    for (double multiple : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = multiple * power;
        if (std::floor(high / step) - std::floor(low / step) + 1 <= MAX_STEPS) break;
    }
    return step;
}

bool number_token(const std::string& token, double& value) {
    if (token.empty()) return false;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    // The whole token must be used, so "12x" fails; "nan" and "inf" parse but are refused as not
    // finite.
    return end == token.c_str() + token.size() && std::isfinite(value);
}

}  // namespace

ColourScale colour_scale_of(std::span<const float> values) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (float value : values) {
        if (!std::isfinite(value)) continue;
        low = std::fmin(low, value);
        high = std::fmax(high, value);
    }
    // No finite value at all: the default scale.
    if (!std::isfinite(low)) return {};
    // Equal values have no span, so a tenth of their size stands in, at least 0.1, which keeps
    // log10 away from zero.
    const double span = high > low ? high - low : std::fmax(std::fabs(low) * 0.1, 0.1);
    const double step = round_step(span, low, high);
    ColourScale scale;
    scale.step = step;
    scale.low = std::floor(low / step) * step;
    // One step past the floor, so a highest value right on a step, such as 14 with step 1, still
    // lies below the end.
    scale.high = (std::floor(high / step) + 1.0) * step;
    return scale;
}

ColourScale range_scale(double low, double high, double step) {
    ColourScale scale;
    scale.low = low;
    scale.high = high;
    if (step <= 0.0) {
        // A round step that divides the range; else the range in whole steps
        // of about that size.
        step = round_step(high - low, low, high - 1e-9 * (high - low));
        // The tiny cut from high above keeps 0 to 16 at 16 steps of 1 instead of counting a 17th.
        // A range of 7.3 from 0 gets step 0.5, thus 14.6 steps, and is divided into 15 equal ones.
        const double steps = (high - low) / step;
        if (std::fabs(steps - std::round(steps)) > 1e-6) step = (high - low) / std::ceil(steps);
    }
    scale.step = step;
    scale.fixed = true;
    return scale;
}

ColourScale levels_scale(std::vector<double> levels) {
    ColourScale scale;
    // levels must not be empty, and must ascend for these to be the ends.
    scale.low = levels.front();
    scale.high = levels.back();
    scale.step = 0.0;
    scale.levels = std::move(levels);
    scale.fixed = true;
    return scale;
}

bool colour_table_levels(const std::string& text, std::vector<double>& levels, std::string& why) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    levels.clear();
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t label = line.find(';');
        if (label != std::string::npos) line.resize(label);
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string token; words >> token;) tokens.push_back(token);
        // Comment lines and the B, F and N colour entries hold no slice.
        if (tokens.empty() || tokens[0][0] == '#' || tokens[0] == "B" || tokens[0] == "F" || tokens[0] == "N") continue;
        if (tokens.back() == "L" || tokens.back() == "U" || tokens.back() == "B") tokens.pop_back();
        double z0 = 0.0, z1 = 0.0, unused = 0.0;
        // "z0 r g b z1 r g b", else "z0 colour z1 colour".
        const bool three_numbers = tokens.size() == 8 && number_token(tokens[1], unused) && number_token(tokens[2], unused);
        const std::size_t second = three_numbers ? 4 : 2;
        // The count is tested first, so the indexes stay in range.
        if (tokens.size() != (three_numbers ? 8u : 4u) || !number_token(tokens[0], z0) || !number_token(tokens[second], z1) ||
            !(z1 > z0)) {
            why = "line " + std::to_string(number) + " is not a colour slice 'z0 colour z1 colour' with z0 below z1";
            return false;
        }
        // A slice that starts where the last ended adds only its upper end: 0-5 and 5-10 give 0,
        // 5, 10. After a gap both ends are added.
        if (levels.empty() || z0 > levels.back()) {
            levels.push_back(z0);
        } else if (z0 < levels.back()) {
            why = "line " + std::to_string(number) + ": the slices do not increase";
            return false;
        }
        levels.push_back(z1);
    }
    if (levels.empty()) {
        why = "it holds no colour slice ('z0 colour z1 colour' lines)";
        return false;
    }
    return true;
}

}  // namespace ionoplan::ionmap
