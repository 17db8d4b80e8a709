// The two characteristics computed in closed form from the sun's position:
// foE (characteristic 15) and foF1 (characteristic 17).
#pragma once

#include <cstdint>

#include "model/records.h"
#include "model/characteristic_table.h"

// foE or foF1 at one place at run_state.ut, in the order the report programs
// call the routines: compute_solar_geometry (its declination stored in
// solar_state.declination), then compute_foe or compute_fof1 with the angles
// it gave.
// In: characteristic (15 or 17), longitude (radians, east positive).
// In/out: latitude (radians; for foE limited to +-1.57 in place when beyond).
// Out: value (MHz). Reads run_state (month, ut, sunspot_number) and
// solar_state.flux.
void compute_solar_layer(const int32_t& characteristic, float& latitude, const float& longitude, float& value);

// The same on state passed in: the characteristic's table entry (foE or
// foF1), month (1..12), ut (hours), r12 (the sunspot number in effect) and
// flux (the 10.7 cm flux in effect). Returns the value (MHz) and the
// declination (rad) of the solar geometry. Touches no shared record.
float compute_solar_layer_at(const CharacteristicEntry& entry, float& latitude, float longitude, int32_t month,
                             float ut, float r12, float flux, float& declination);

// foE in parts, for a place taken at many times: what depends on its
// latitude alone (the latitude limited to +-1.57 first), then the value at a
// time from the solar angles (compute_solar_angles), the equation of time
// (degrees of hour angle), ut (hours), the 10.7 cm flux and the tangent of
// the declination. The floats of compute_foe, which is made of these two.
struct FoeLatitude {
    float latitude;  // rad, limited to +-1.57
    float tan_latitude;
    float season_exponent;
    float latitude_factor;
    float exponent;    // of the time-of-day factor
    float night_base;  // 0.072 to that exponent
};
FoeLatitude foe_latitude(float latitude);
float compute_foe_of_latitude(const FoeLatitude& place, float longitude, float zenith_angle, float noon_zenith_angle,
                              float equation_of_time, float ut, float flux, float tan_declination);
