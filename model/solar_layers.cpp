// foE and foF1 from the solar geometry of the place and time.
//
// Notation: phi latitude, lambda longitude (rad, east positive); chi solar
// zenith angle and chi_noon its value at local noon (rad); E equation of
// time (degrees of hour angle).
#include "model/solar_layers.h"

#include "foe.h"
#include "fof1.h"
#include "model/characteristic_table.h"
#include "model/solar.h"

float compute_solar_layer_at(const CharacteristicEntry& entry, float& latitude, float longitude, int32_t month,
                             float ut, float r12, float flux, float& declination) {
    float zenith_angle = 0.0f;
    float noon_zenith_angle = 0.0f;
    float equation_of_time = 0.0f;
    compute_solar_geometry_of_month(month, latitude, longitude, ut, zenith_angle, noon_zenith_angle, declination,
                                    equation_of_time);
    float value = 0.0f;
    if (entry.method == CharacteristicMethod::Foe) {
        compute_foe_with(latitude, longitude, zenith_angle, noon_zenith_angle, value, equation_of_time, ut, flux,
                         declination);
    } else {
        compute_fof1_with(latitude, longitude, zenith_angle, r12, value);
    }
    return value;
}
