// The small numeric helpers of the model routines, in single precision.
#pragma once

#include <cstdint>

// Real remainder a - b*trunc(a/b): keeps the sign of a.
float real_rem(float a, float b);
float min_real(float a, float b);
float max_real(float a, float b);
// Nearest integer, halves away from zero.
int32_t nearest_integer(float x);
// Nearest integer of a double, halves away from zero (for products that must
// not be rounded to single precision first).
int32_t nearest_integer_wide(double x);
// x raised to the real power y.
float real_power(float x, float y);
// |a| with the sign of b (b = 0 counts as positive).
float sign_transfer(float a, float b);
