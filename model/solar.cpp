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

SolarTime solar_time_of_month(int32_t month, float ut) {
    const float* row = SOLAR_MONTH_TABLE[month_row(month)];
    const float eot0_deg = row[0];
    const float eot24_deg = row[1];
    const float decl0_deg = row[2];
    const float decl24_deg = row[3];
    SolarTime time;
    time.equation_of_time = eot0_deg + (eot24_deg - eot0_deg) * ut / HOURS_PER_DAY;
    time.declination = (decl0_deg + (decl24_deg - decl0_deg) * ut / HOURS_PER_DAY) * model_constants.DEG_TO_RAD;
    time.sin_declination = cr_sinf(time.declination);
    time.cos_declination = cr_cosf(time.declination);
    return time;
}

SolarLatitude solar_latitude(float latitude) { return {cr_sinf(latitude), cr_cosf(latitude)}; }

void compute_solar_angles(const SolarTime& time, float latitude, const SolarLatitude& place, float longitude, float ut,
                          float& zenith_angle, float& noon_zenith_angle) {
    const ModelConstants& k = model_constants;
    // The stored E and delta are used from here on.
    const float eot_deg = time.equation_of_time;
    const float decl_rad = time.declination;

    const float long_deg = longitude * k.RAD_TO_DEG;
    const float hour_angle_rad = ((long_deg / DEGREES_PER_HOUR + ut - NOON_HOURS) * DEGREES_PER_HOUR + eot_deg) *
                                 k.DEG_TO_RAD;

    const float cos_zenith = cr_cosf(hour_angle_rad) * place.cos_latitude * time.cos_declination +
                             place.sin_latitude * time.sin_declination;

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

void compute_solar_geometry_of_month(int32_t month, float latitude, float longitude, float ut, float& zenith_angle,
                                     float& noon_zenith_angle, float& declination, float& equation_of_time) {
    const SolarTime time = solar_time_of_month(month, ut);
    equation_of_time = time.equation_of_time;
    declination = time.declination;
    compute_solar_angles(time, latitude, solar_latitude(latitude), longitude, ut, zenith_angle, noon_zenith_angle);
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
