// E-layer critical frequency by the Muggleton method.
//
// Notation (single precision):
//   phi        latitude, rad, limited to +-1.57; Phi_a = |phi| in degrees
//   lambda     longitude, rad (east positive)
//   chi        solar zenith angle, rad; chi_d the same in degrees
//   chi_noon   noon zenith angle, rad; chi_nd the same in degrees
//   delta      solar declination, rad (solar_state.declination)
//   E          equation of time, degrees of hour angle
//   FLUX       10.7 cm solar radio flux (solar_state.flux)
//   LT         local mean time, h; TSS local mean time of sunset, h
//   A          solar-activity factor 1 + 0.0094 (FLUX - 66)
//   B          seasonal factor cos(min(chi_noon, 80 deg))^M
//   C          latitude factor C1 cos phi + C0
//   D          time-of-day factor: (cos chi')^P by day, where chi' takes a
//              near-horizon correction above 73 deg; by night an exponential
//              decay from the base 0.072^P with zenith angle and with hours
//              after sunset
//   Fmin       night floor of foE^4, 0.004 (1 + 0.021 FLUX)^2
//   foE        (A B C D)^(1/4), MHz, never below Fmin^(1/4) at night
// The factors and their constants are Muggleton's empirical fit of monthly
// median foE.

#include "foe.h"

#include <cmath>

#include "model/crmath.h"
#include "model/solar_layers.h"
#include "model/records.h"
#include "model/numeric.h"

namespace {

constexpr float HOURS_PER_DAY = 24.0f;
constexpr float DEGREES_PER_HOUR = 15.0f;
constexpr float NOON_HOURS = 12.0f;

// Latitude sets of the seasonal exponent M and the latitude factor C.
constexpr float LATITUDE_SET_BOUND_DEG = 32.0f;
// Exponent P of the time-of-day factor: 1.31 up to 12 deg, 1.2 beyond.
constexpr float EXPONENT_BOUND_DEG = 12.0f;
constexpr float EXPONENT_LOW_LATITUDE = 1.31f;
constexpr float EXPONENT_HIGH_LATITUDE = 1.2f;

constexpr float NIGHT_ZENITH_DEG = 90.0f;
// Near-horizon correction of the day zenith angle: (chi_d - 50)^8 * 6.27e-13
// degrees, applied above 73 deg (about 0.05 deg there, 4.1 deg near 90 deg).
constexpr float CORRECTION_START_DEG = 73.0f;
constexpr float CORRECTION_REFERENCE_DEG = 50.0f;
constexpr float CORRECTION_COEFF = 6.27e-13f;

constexpr float NIGHT_BASE = 0.072f;
constexpr float NIGHT_ZENITH_OFFSET = 25.2f;
constexpr float NIGHT_ZENITH_SLOPE = 0.28f;
constexpr float NIGHT_DECAY_PER_HOUR = 1.4f;
constexpr float NIGHT_FLOOR_COEFF = 0.004f;
constexpr float NIGHT_FLOOR_FLUX_SLOPE = 0.021f;

// 0.072 to one of the two exponents of the time-of-day factor, made once.
float night_base_of(float exponent) {
    static const float low_latitude = real_power(NIGHT_BASE, EXPONENT_LOW_LATITUDE);
    static const float high_latitude = real_power(NIGHT_BASE, EXPONENT_HIGH_LATITUDE);
    return exponent == EXPONENT_LOW_LATITUDE ? low_latitude : high_latitude;
}

}  // namespace

FoeLatitude foe_latitude(float latitude) {
    const ModelConstants& k = model_constants;
    FoeLatitude place;
    place.latitude = std::fabs(latitude) > POLAR_LATITUDE_LIMIT ? sign_transfer(POLAR_LATITUDE_LIMIT, latitude) : latitude;
    const float lat_rad = place.latitude;
    const float abs_lat_deg = std::fabs(lat_rad * k.RAD_TO_DEG);
    const float cos_lat = cr_cosf(lat_rad);
    place.tan_latitude = cr_tanf(lat_rad);
    float latitude_c0;
    float latitude_c1;
    if (abs_lat_deg < LATITUDE_SET_BOUND_DEG) {
        place.season_exponent = 1.92f * cos_lat - 1.93f;
        latitude_c0 = 23.0f;
        latitude_c1 = 116.0f;
    } else {
        place.season_exponent = 0.11f - 0.49f * cos_lat;
        latitude_c0 = 92.0f;
        latitude_c1 = 35.0f;
    }
    place.latitude_factor = latitude_c1 * cos_lat + latitude_c0;
    place.exponent = abs_lat_deg <= EXPONENT_BOUND_DEG ? EXPONENT_LOW_LATITUDE : EXPONENT_HIGH_LATITUDE;
    place.night_base = night_base_of(place.exponent);
    return place;
}

float compute_foe_of_latitude(const FoeLatitude& place, float longitude, float zenith_angle, float noon_zenith_angle,
                              float equation_of_time, float ut, float flux, float tan_declination) {
    const ModelConstants& k = model_constants;

    // Local mean time, remainder with the sign of the dividend.
    const float local_time_h = real_rem(longitude * k.RAD_TO_DEG / DEGREES_PER_HOUR + ut, HOURS_PER_DAY);

    // Sunset hour angle and local mean time of sunset.
    float cos_sunset = -(place.tan_latitude * tan_declination);
    if (cos_sunset != 0.0f) cos_sunset = sign_transfer(min_real(std::fabs(cos_sunset), 1.0f), cos_sunset);
    const float sunset_hour_angle_deg = cr_acosf(cos_sunset) * k.RAD_TO_DEG;
    const float sunset_time_h = (sunset_hour_angle_deg - equation_of_time) / DEGREES_PER_HOUR + NOON_HOURS;

    const float zenith_deg = zenith_angle * k.RAD_TO_DEG;
    const float noon_zenith_deg = noon_zenith_angle * k.RAD_TO_DEG;

    float night_floor = 0.0f;

    const float activity = (flux - 66.0f) * 0.0094f + 1.0f;

    const float season = real_power(cr_cosf(min_real(noon_zenith_angle, NOON_ANGLE_CAP)), place.season_exponent);
    const float latitude_factor = place.latitude_factor;

    const float exponent = place.exponent;

    float time_of_day;
    if (zenith_deg < NIGHT_ZENITH_DEG) {
        float corrected_zenith_rad = zenith_angle;
        if (zenith_deg > CORRECTION_START_DEG) {
            const float base = zenith_deg - CORRECTION_REFERENCE_DEG;
            const float base2 = base * base;
            const float base4 = base2 * base2;
            const float base8 = base4 * base4;
            corrected_zenith_rad = zenith_angle - base8 * CORRECTION_COEFF * k.DEG_TO_RAD;
        }
        time_of_day = real_power(cr_cosf(corrected_zenith_rad), exponent);
    } else {
        const float night_base = place.night_base;
        const float zenith_decay =
            cr_expf(NIGHT_ZENITH_OFFSET - NIGHT_ZENITH_SLOPE * zenith_deg) * night_base;
        if (noon_zenith_deg > NIGHT_ZENITH_DEG) {
            // Polar night: no sunset on this day.
            time_of_day = zenith_decay;
        } else {
            float hours_after_sunset = real_rem(local_time_h - sunset_time_h + HOURS_PER_DAY, HOURS_PER_DAY);
            // The local time keeps the sign of its dividend: a western
            // longitude given as a negative number early in the UT day gives
            // a local time down to -12 h or below (-170 deg at 0 UT: -11.3 h),
            // and then the sum above stays negative, so that exp(-1.4 H)
            // would grow without bound (foE of 9 MHz at night). Such a local
            // time is the same time of day as LT + 24; the hours since sunset
            // are brought into 0..24 h. A non-negative local time keeps the
            // value as computed (just after midnight before a late sunset,
            // H is a few minutes below 0 and D stays close to its night base).
            if (hours_after_sunset < 0.0f && local_time_h < 0.0f) {
                hours_after_sunset = hours_after_sunset + HOURS_PER_DAY;
            }
            const float sunset_decay = cr_expf(-NIGHT_DECAY_PER_HOUR * hours_after_sunset) * night_base;
            time_of_day = max_real(sunset_decay, zenith_decay);
        }
        const float floor_root = flux * NIGHT_FLOOR_FLUX_SLOPE + 1.0f;
        night_floor = floor_root * floor_root * NIGHT_FLOOR_COEFF;
    }

    const float foe4 = max_real(activity * season * latitude_factor * time_of_day, night_floor);
    return std::sqrt(std::sqrt(foe4));
}

void compute_foe_with(float& latitude, float longitude, float zenith_angle, float noon_zenith_angle, float& foe,
                      float equation_of_time, float ut, float flux, float declination) {
    const FoeLatitude place = foe_latitude(latitude);
    latitude = place.latitude;
    foe = compute_foe_of_latitude(place, longitude, zenith_angle, noon_zenith_angle, equation_of_time, ut, flux,
                                  cr_tanf(declination));
}
