// Small helpers shared by the closed-form model tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "model/records.h"

inline constexpr float DEG = model_constants.DEG_TO_RAD;  // degrees to radians, as the model converts
inline constexpr float RAD = model_constants.RAD_TO_DEG;  // radians to degrees

// The radian value nearest to deg * DEG_TO_RAD whose conversion back with
// RAD_TO_DEG gives exactly deg in single precision, so that a boundary rule
// stated in degrees can be reached through a radian interface. Fails the test
// when there is none within a few ulps.
inline float radians_with_exact_degrees(float deg) {
    const float start = deg * DEG;
    float below = start;
    float above = start;
    for (int step = 0; step < 64; ++step) {
        if (below * RAD == deg) return below;
        if (above * RAD == deg) return above;
        below = std::nextafter(below, -std::numeric_limits<float>::infinity());
        above = std::nextafter(above, std::numeric_limits<float>::infinity());
    }
    ADD_FAILURE() << "no single-precision radian value converts back to exactly " << deg << " degrees";
    return start;
}

// The nearest radian value away from zero (outward) or towards zero (inward)
// whose conversion to degrees differs from that of x: several radian values
// can convert to the same degree value.
inline float next_outward(float x) {
    const float toward = std::copysign(std::numeric_limits<float>::infinity(), x);
    float y = std::nextafter(x, toward);
    while (y * RAD == x * RAD) y = std::nextafter(y, toward);
    return y;
}
inline float next_inward(float x) {
    float y = std::nextafter(x, 0.0f);
    while (y * RAD == x * RAD && y != 0.0f) y = std::nextafter(y, 0.0f);
    return y;
}

// Relative difference |a - b| / |b|.
inline float relative_difference(float a, float b) { return std::fabs(a - b) / std::fabs(b); }

// A critical frequency expected at a place, month, UT and R12, with the
// tolerance its quoted digits allow (MHz).
struct FrequencyCase {
    const char* what;
    float lat_deg;
    float long_deg;
    int32_t month;
    float ut;
    float r12;
    float want_mhz;
    float tol_mhz;
};
