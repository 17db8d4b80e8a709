// foE and foF1 from the solar geometry of the place and time.
//
// Notation: phi latitude, lambda longitude (rad, east positive); chi solar
// zenith angle and chi_noon its value at local noon (rad); E equation of
// time (degrees of hour angle).
#include "solar_layers.h"

#include "foe.h"
#include "fof1.h"
#include "records.h"
#include "solar.h"

void compute_solar_layer(const int32_t& characteristic, float& latitude, const float& longitude, float& value) {
    float zenith_angle = 0.0f;
    float noon_zenith_angle = 0.0f;
    float equation_of_time = 0.0f;
    compute_solar_geometry(latitude, longitude, run_state.ut, zenith_angle, noon_zenith_angle,
                           solar_state.declination, equation_of_time);
    if (characteristic == FOE_CHARACTERISTIC) {
        compute_foe(latitude, longitude, zenith_angle, noon_zenith_angle, value, equation_of_time);
    } else {
        compute_fof1(latitude, longitude, zenith_angle, value);
    }
}
