// The two characteristics computed in closed form from the sun's position:
// foE (characteristic 15) and foF1 (characteristic 17).
#pragma once

#include <cstdint>

inline constexpr int32_t FOE_CHARACTERISTIC = 15;
inline constexpr int32_t FOF1_CHARACTERISTIC = 17;

// foE or foF1 at one place at run_state.ut, in the order the report programs
// call the routines: compute_solar_geometry (its declination stored in
// solar_state.declination), then compute_foe or compute_fof1 with the angles
// it gave.
// In: characteristic (15 or 17), longitude (radians, east positive).
// In/out: latitude (radians; for foE limited to +-1.57 in place when beyond).
// Out: value (MHz). Reads run_state (month, ut, sunspot_number) and
// solar_state.flux.
void compute_solar_layer(const int32_t& characteristic, float& latitude, const float& longitude, float& value);
