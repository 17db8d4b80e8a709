// The public solar index over the model's settling and conversions.
#include "ionoplan/solar_index.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ionoplan/error.h"
#include "model/solar.h"

namespace ionoplan {

namespace {

// Turns an R12 or a flux into a SolarIndex, refusing bad input with an Argument error before the
// model's conversions see it. R12 on the version 2 scale is first multiplied down to version 1 and
// then takes the same path as a plain R12.
constexpr const char* OPERATION = "settling the solar index";

void require_finite(float value, const char* name) {
    if (!std::isfinite(value)) throw Error(ErrorKind::Argument, OPERATION, "", std::string(name) + " " + number_text(value) + " is not a finite number");
}

SolarIndex public_index(const SolarIndexValues& values) {
    // Every kind other than Flux is reported as R12.
    return SolarIndex{values.r12, values.flux, values.given == SolarIndexKind::Flux ? IndexKind::Flux : IndexKind::R12};
}

void require_flux_with_r12(float flux) {
    if (!flux_has_r12(flux)) {
        throw Error(ErrorKind::Argument, OPERATION, "",
                    "FLUX " + number_text(flux) + " gives no R12 " + FLUX_WITHOUT_R12_REASON);
    }
}

}  // namespace

// The leading :: reaches the model's function; without it this one would call itself without end.
float flux_from_r12(float r12) noexcept { return ::flux_from_r12(r12); }

float r12_from_flux(float flux) noexcept { return ::r12_from_flux(flux); }

SolarIndex settle_solar_index(float r12, float flux) {
    require_finite(r12, "R12");
    require_finite(flux, "FLUX");
    const SolarIndexValues values = settle_solar_index_values(r12, flux);
    // The flux must have an R12 only when it is the value given; otherwise being finite is enough.
    if (values.given == SolarIndexKind::Flux) require_flux_with_r12(flux);
    return public_index(values);
}

SolarIndex index_from_r12(float r12) {
    require_finite(r12, "R12");
    return public_index(solar_index_from_r12(r12));
}

float r12_v1_from_v2(float r12_v2, float v2_ratio) noexcept { return v2_ratio * r12_v2; }

float r12_v2_from_v1(float r12_v1, float v2_ratio) noexcept { return r12_v1 / v2_ratio; }

void check_v2_ratio(float v2_ratio) {
    // The ratio stays above 0 as r12_v2_from_v1 divides by it; at most 1, it cannot make a finite
    // R12 overflow.
    if (!(std::isfinite(v2_ratio) && v2_ratio > 0.0f && v2_ratio <= 1.0f)) {
        throw Error(ErrorKind::Argument, OPERATION, "",
                    "the version 2 ratio " + number_text(v2_ratio) + " is not above 0 and at most 1");
    }
}

SolarIndex index_from_r12(const R12Version2& r12) {
    check_v2_ratio(r12.v2_ratio);
    require_finite(r12.r12_v2, "R12 (version 2)");
    // With a ratio of 0.7, a version 2 R12 of 100 goes on as 70.
    return index_from_r12(r12_v1_from_v2(r12.r12_v2, r12.v2_ratio));
}

SolarIndex settle_solar_index(const R12Version2& r12, float flux) {
    check_v2_ratio(r12.v2_ratio);
    require_finite(r12.r12_v2, "R12 (version 2)");
    return settle_solar_index(r12_v1_from_v2(r12.r12_v2, r12.v2_ratio), flux);
}

SolarIndex index_from_flux(float flux) {
    require_finite(flux, "FLUX");
    require_flux_with_r12(flux);
    return public_index(solar_index_from_flux(flux));
}

}  // namespace ionoplan
