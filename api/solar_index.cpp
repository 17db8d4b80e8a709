// The public solar index over the model's settling and conversions.
#include "ionoplan/solar_index.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ionoplan/error.h"
#include "model/solar.h"

namespace ionoplan {

namespace {

constexpr const char* OPERATION = "settling the solar index";

std::string number_text(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

void require_finite(float value, const char* name) {
    if (!std::isfinite(value)) throw Error(ErrorKind::Argument, OPERATION, "", std::string(name) + " " + number_text(value) + " is not a finite number");
}

SolarIndex public_index(const SolarIndexValues& values) {
    return SolarIndex{values.r12, values.flux, values.flux_given ? IndexKind::Flux : IndexKind::R12};
}

void require_flux_with_r12(float flux) {
    if (!flux_has_r12(flux)) {
        throw Error(ErrorKind::Argument, OPERATION, "",
                    "FLUX " + number_text(flux) +
                        " gives no R12 (1123 FLUX + 95524 must not be negative: FLUX -85.06 or more)");
    }
}

}  // namespace

float flux_from_r12(float r12) noexcept { return ::flux_from_r12(r12); }

float r12_from_flux(float flux) noexcept { return ::r12_from_flux(flux); }

SolarIndex settle_solar_index(float r12, float flux) {
    require_finite(r12, "R12");
    require_finite(flux, "FLUX");
    const SolarIndexValues values = settle_solar_index_values(r12, flux);
    if (values.flux_given) require_flux_with_r12(flux);
    return public_index(values);
}

SolarIndex index_from_r12(float r12) {
    require_finite(r12, "R12");
    return public_index(solar_index_from_r12(r12));
}

SolarIndex index_from_flux(float flux) {
    require_finite(flux, "FLUX");
    require_flux_with_r12(flux);
    return public_index(solar_index_from_flux(flux));
}

}  // namespace ionoplan
