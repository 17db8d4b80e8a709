// Solar geometry and solar index.
//
// Notation (single precision):
//   m        month 1..12 (run_state.month); E0, E24, delta0, delta24 its table row
//   E        equation of time, degrees of hour angle, linear in ut over the day
//   delta    declination, rad, linear in ut over the day
//   L        longitude, degrees; h hour angle, rad (not reduced into a range)
//   c        cos chi = cos h cos phi cos delta + sin phi sin delta
//   chi      zenith angle, rad, limited to ZENITH_ANGLE_LIMIT
//   chi_noon |phi - delta|, rad, limited to ZENITH_ANGLE_LIMIT
// The R12/FLUX relations are the usual quadratic fit of flux on sunspot
// number and its approximate inverse.

#include "model/solar.h"

#include <cmath>

#include "model/crmath.h"
#include "model/records.h"
#include "model/numeric.h"

namespace {

constexpr float HOURS_PER_DAY = 24.0f;
constexpr float DEGREES_PER_HOUR = 15.0f;
constexpr float NOON_HOURS = 12.0f;

// Table row of a month. The callers pass 1..12; any other value is taken
// cyclically (13 is January, 0 December) rather than read outside the table.
int32_t month_row(int32_t month) { return ((month - 1) % 12 + 12) % 12; }

}  // namespace

void compute_solar_geometry_of_month(int32_t month, float latitude, float longitude, float ut, float& zenith_angle,
                                     float& noon_zenith_angle, float& declination, float& equation_of_time) {
    const ModelConstants& k = model_constants;
    const float* row = SOLAR_MONTH_TABLE[month_row(month)];
    const float eot0_deg = row[0];
    const float eot24_deg = row[1];
    const float decl0_deg = row[2];
    const float decl24_deg = row[3];

    equation_of_time = eot0_deg + (eot24_deg - eot0_deg) * ut / HOURS_PER_DAY;
    declination = (decl0_deg + (decl24_deg - decl0_deg) * ut / HOURS_PER_DAY) * k.DEG_TO_RAD;

    // The stored E and delta are used from here on.
    const float eot_deg = equation_of_time;
    const float decl_rad = declination;

    const float long_deg = longitude * k.RAD_TO_DEG;
    const float hour_angle_rad = ((long_deg / DEGREES_PER_HOUR + ut - NOON_HOURS) * DEGREES_PER_HOUR + eot_deg) *
                                 k.DEG_TO_RAD;

    const float cos_zenith = cr_cosf(hour_angle_rad) * cr_cosf(latitude) * cr_cosf(decl_rad) +
                             cr_sinf(latitude) * cr_sinf(decl_rad);

    float zenith_rad;
    if (cos_zenith >= 1.0f) {
        zenith_rad = 0.0f;
    } else if (cos_zenith <= -1.0f) {
        zenith_rad = ZENITH_ANGLE_LIMIT;
    } else {
        zenith_rad = cr_acosf(cos_zenith);
        if (zenith_rad > ZENITH_ANGLE_LIMIT) zenith_rad = ZENITH_ANGLE_LIMIT;
    }
    zenith_angle = zenith_rad;

    noon_zenith_angle = min_real(std::fabs(latitude - decl_rad), ZENITH_ANGLE_LIMIT);
}

// flux_from_r12
// In: r12. Returns FLUX. Reads no shared record.
float flux_from_r12(const float& r12) {
    return 0.00089f * (r12 * r12) + 0.728f * r12 + 63.75f;
}

// r12_from_flux
// In: flux. Returns R12. Reads no shared record.
float r12_from_flux(const float& flux) {
    const float radicand = 1123.0f * flux + 95524.0f;
    // Below FLUX = -95524/1123 there is no real root: take it as 0.
    const float root = radicand < 0.0f ? 0.0f : std::sqrt(radicand);
    return root - 408.8f;
}

SolarIndexValues solar_index_from_r12(float r12) { return {r12, flux_from_r12(r12), SolarIndexKind::R12}; }

SolarIndexValues solar_index_from_flux(float flux) { return {r12_from_flux(flux), flux, SolarIndexKind::Flux}; }

SolarIndexValues settle_solar_index_values(float r12, float flux) {
    if (r12 != 0.0f) return solar_index_from_r12(r12);
    if (flux != 0.0f) return solar_index_from_flux(flux);
    return solar_index_from_r12(0.0f);
}

bool flux_has_r12(float flux) { return 1123.0f * flux + 95524.0f >= 0.0f; }
