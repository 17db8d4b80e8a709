// Correctly rounded single-precision elementary functions: each returns the
// float nearest the exact value at its float argument (ties to even), the
// same on every machine and compiler. The model calls these in place of the
// C library's sinf, cosf, tanf, asinf, acosf, atanf, expf, powf, whose
// results differ between libraries. One file per family under model/crmath/
// (sin_cos, sin_cos_multiples, tan, atan, asin_acos, exp, pow, cbrt); ranges, method and the
// checks that show the rounding correct: model/crmath/common.h. Pure
// functions: no state, no allocation, safe to call from any thread.
#pragma once

float cr_sinf(float x);
float cr_cosf(float x);
// Both at once (one argument reduction); s and c as cr_sinf and cr_cosf.
void cr_sincosf(float x, float& s, float& c);
// For i = 1..count: s[i-1] and c[i-1] as cr_sincosf(static_cast<float>(i) * t)
// gives them, at less cost (one argument reduction for the first ten
// multiples; model/crmath/sin_cos_multiples.cpp).
void cr_sincosf_multiples(float t, int count, float* s, float* c);
float cr_tanf(float x);
float cr_asinf(float x);
float cr_acosf(float x);
float cr_atanf(float x);
// angle = cr_atanf(w) and sine = cr_sinf(angle), the sine from the
// arctangent's own work (model/crmath/atan.cpp): the same floats, sooner.
void cr_atan_sinf(float w, float& angle, float& sine);
float cr_expf(float x);
// x^y for x in (0, 1] and finite y (the model's powers), the same float as
// cr_powf(x, y) at less cost; any other argument is handed to cr_powf.
float cr_powf_unit_base(float x, float y);
float cr_powf(float x, float y);
// atan2(y, x): the angle of the point (x, y), in [-pi, pi], every pair of
// floats, with the signs of zeros and the infinities of C99 Annex F
// (model/crmath/atan.cpp).
float cr_atan2f(float y, float x);
// The real cube root, every float (model/crmath/cbrt.cpp).
float cr_cbrtf(float x);
