// Solar geometry from the monthly table of equation of time and declination,
// and the conversions between sunspot number R12 and the 10.7 cm flux.
//
// Notation (single precision):
//   phi      latitude, rad (north positive); lambda longitude, rad (east positive)
//   ut       universal time, hours
//   E        equation of time, degrees of hour angle (1 degree = 4 minutes),
//            positive when apparent solar time is ahead of mean time
//   delta    solar declination (table in degrees, results in rad)
//   chi      solar zenith angle, rad; chi_noon the zenith angle at local noon
//   R12      twelve-month smoothed sunspot number
//   FLUX     10.7 cm solar radio flux, in the usual flux units
#pragma once

#include <cstdint>
#include <iterator>

#include "model/characteristic_table.h"

// Per month (row 1..12 at index 0..11), for one representative day, degrees:
// E at 00 UT, E at 24 UT, delta at 00 UT, delta at 24 UT.
inline constexpr int32_t SOLAR_TABLE_COLUMNS = 4;
inline constexpr float SOLAR_MONTH_TABLE[][SOLAR_TABLE_COLUMNS] = {
    {-2.317f, -2.4f, -21.283f, -21.1f},      // January
    {-3.567f, -3.55f, -12.983f, -12.633f},   // February
    {-2.3f, -2.234f, -2.383f, -2.0f},        // March
    {-0.05f, 0.0167f, 9.533f, 9.9f},         // April
    {0.95f, 0.95f, 18.717f, 18.95f},         // May
    {-0.0334f, -0.0834f, 23.283f, 23.333f},  // June
    {-1.45f, -1.483f, 21.633f, 21.484f},     // July
    {-1.133f, -1.0834f, 14.267f, 13.95f},    // August
    {1.133f, 1.2167f, 3.284f, 2.9f},         // September
    {3.5f, 3.55f, -8.283f, -8.65f},          // October
    {3.865f, 3.817f, -18.333f, -18.583f},    // November
    {1.3f, 1.1833f, -23.25f, -23.3f},        // December
};
static_assert(std::size(SOLAR_MONTH_TABLE) == 12, "one row per month");

// Upper bound of the zenith angle and of the noon zenith angle, rad (about 102 deg).
inline constexpr float ZENITH_ANGLE_LIMIT = 1.78f;

// compute_solar_geometry
// In: latitude, longitude (radians, east positive, any value), ut (hours).
// Out: zenith_angle and noon_zenith_angle (radians, 0..1.78), declination
// (radians), equation_of_time (degrees of hour angle).
// Shared records: reads run_state.month (1..12; another value is taken
// cyclically, 13 as January) and model_constants. The callers bind
// `declination` to solar_state.declination.
void compute_solar_geometry(const float& latitude, const float& longitude, const float& ut, float& zenith_angle,
                            float& noon_zenith_angle, float& declination, float& equation_of_time);

// The same on state passed in: the month (1..12, another value taken
// cyclically) instead of run_state.month. Touches no shared record.
void compute_solar_geometry_of_month(int32_t month, float latitude, float longitude, float ut, float& zenith_angle,
                                     float& noon_zenith_angle, float& declination, float& equation_of_time);

// The same geometry in parts, for a caller that takes many places at one time
// or one place at many times: what depends on the month and UT alone, what
// depends on the latitude alone, then the angles of a place at a time.
// compute_solar_geometry_of_month is made of these three, so the floats are
// the same whichever way they are taken.
struct SolarTime {
    float equation_of_time;  // degrees of hour angle
    float declination;       // rad
    float sin_declination;
    float cos_declination;
};
SolarTime solar_time_of_month(int32_t month, float ut);

struct SolarLatitude {
    float sin_latitude;
    float cos_latitude;
};
SolarLatitude solar_latitude(float latitude);

// zenith_angle and noon_zenith_angle (radians, 0..1.78) at latitude
// (radians, its sine and cosine in place), longitude (radians) and ut (hours,
// the time of `time`).
void compute_solar_angles(const SolarTime& time, float latitude, const SolarLatitude& place, float longitude, float ut,
                          float& zenith_angle, float& noon_zenith_angle);

// flux_from_r12: FLUX = 0.00089 R12^2 + 0.728 R12 + 63.75 (no clamping).
float flux_from_r12(const float& r12);

// r12_from_flux: R12 = sqrt(1123 FLUX + 95524) - 408.8 (no clamping).
// For FLUX below -95524/1123 (about -85.06) the root has a negative argument;
// the root is then taken as 0, so the result is -408.8, the lowest value the
// formula reaches, rather than a NaN that would spread through a report.
float r12_from_flux(const float& flux);

// A solar index with both of its numbers: the one given and the one derived
// from it with the two conversions above.
struct SolarIndexValues {
    float r12;             // sunspot number in effect
    float flux;            // 10.7 cm flux in effect
    SolarIndexKind given;  // which of the two was given
};

// R12 given: FLUX = flux_from_r12(R12).
SolarIndexValues solar_index_from_r12(float r12);

// FLUX given: R12 = r12_from_flux(FLUX).
SolarIndexValues solar_index_from_flux(float flux);

// The settling of a month record: R12 when it is not 0 (FLUX derived), else
// FLUX when it is not 0 (R12 derived), else R12 = 0 (FLUX derived from 0).
SolarIndexValues settle_solar_index_values(float r12, float flux);

// The lowest FLUX that has an R12: 1123 FLUX + 95524 must not be negative.
bool flux_has_r12(float flux);
