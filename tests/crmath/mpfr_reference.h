// The correctly rounded float of each crmath function, computed with MPFR
// (binary32 emulated: 24 bits, exponent range and subnormals of IEEE single).
#pragma once

#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "model/crmath.h"

// PowUnitBase is pow through cr_powf_unit_base (the model's bases in (0, 1]).
// Atan2 takes (y, x) in that order, as cr_atan2f does.
enum class CrFunction { Sin, Cos, Tan, Asin, Acos, Atan, Exp, Pow, PowUnitBase, Atan2, Cbrt };

inline const char* cr_function_name(CrFunction f) {
    switch (f) {
        case CrFunction::Sin: return "sin";
        case CrFunction::Cos: return "cos";
        case CrFunction::Tan: return "tan";
        case CrFunction::Asin: return "asin";
        case CrFunction::Acos: return "acos";
        case CrFunction::Atan: return "atan";
        case CrFunction::Exp: return "exp";
        case CrFunction::Pow: return "pow";
        case CrFunction::PowUnitBase: return "pow_unit_base";
        case CrFunction::Atan2: return "atan2";
        case CrFunction::Cbrt: return "cbrt";
    }
    return "?";
}

// The model's correctly rounded function f at x (and y, for pow).
inline float cr_evaluate(CrFunction f, float x, float y = 0.0f) {
    switch (f) {
        case CrFunction::Sin: return cr_sinf(x);
        case CrFunction::Cos: return cr_cosf(x);
        case CrFunction::Tan: return cr_tanf(x);
        case CrFunction::Asin: return cr_asinf(x);
        case CrFunction::Acos: return cr_acosf(x);
        case CrFunction::Atan: return cr_atanf(x);
        case CrFunction::Exp: return cr_expf(x);
        case CrFunction::Pow: return cr_powf(x, y);
        case CrFunction::PowUnitBase: return cr_powf_unit_base(x, y);
        case CrFunction::Atan2: return cr_atan2f(x, y);
        case CrFunction::Cbrt: return cr_cbrtf(x);
    }
    return 0.0f;
}

inline uint32_t bits_of(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
inline float float_of(uint32_t u) {
    float x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}
// Same float, NaNs of any payload and sign counted equal.
inline bool same_float(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return bits_of(a) == bits_of(b);
}

// One per thread: MPFR variables are reused.
class MpfrReference {
public:
    MpfrReference() {
        mpfr_set_emin(-148);
        mpfr_set_emax(128);
        mpfr_init2(x_, 24);
        mpfr_init2(y_, 24);
        mpfr_init2(r_, 24);
    }
    ~MpfrReference() {
        mpfr_clear(x_);
        mpfr_clear(y_);
        mpfr_clear(r_);
    }
    MpfrReference(const MpfrReference&) = delete;
    MpfrReference& operator=(const MpfrReference&) = delete;

    float operator()(CrFunction f, float x, float y = 0.0f) {
        mpfr_set_flt(x_, x, MPFR_RNDN);
        mpfr_set_flt(y_, y, MPFR_RNDN);
        int t = 0;
        switch (f) {
            case CrFunction::Sin: t = mpfr_sin(r_, x_, MPFR_RNDN); break;
            case CrFunction::Cos: t = mpfr_cos(r_, x_, MPFR_RNDN); break;
            case CrFunction::Tan: t = mpfr_tan(r_, x_, MPFR_RNDN); break;
            case CrFunction::Asin: t = mpfr_asin(r_, x_, MPFR_RNDN); break;
            case CrFunction::Acos: t = mpfr_acos(r_, x_, MPFR_RNDN); break;
            case CrFunction::Atan: t = mpfr_atan(r_, x_, MPFR_RNDN); break;
            case CrFunction::Exp: t = mpfr_exp(r_, x_, MPFR_RNDN); break;
            case CrFunction::Pow:
            case CrFunction::PowUnitBase: t = mpfr_pow(r_, x_, y_, MPFR_RNDN); break;
            case CrFunction::Atan2: t = mpfr_atan2(r_, x_, y_, MPFR_RNDN); break;
            case CrFunction::Cbrt: t = mpfr_cbrt(r_, x_, MPFR_RNDN); break;
        }
        t = mpfr_check_range(r_, t, MPFR_RNDN);
        mpfr_subnormalize(r_, t, MPFR_RNDN);
        return mpfr_get_flt(r_, MPFR_RNDN);
    }

private:
    mpfr_t x_, y_, r_;
};
