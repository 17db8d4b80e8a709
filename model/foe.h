// E-layer critical frequency foE by the Muggleton method.
#pragma once

// In/out: latitude (radians; replaced by +-1.57 in the caller's variable when
// its magnitude exceeds 1.57). In: longitude (radians), zenith_angle and
// noon_zenith_angle (radians, from compute_solar_geometry), equation_of_time
// (degrees of hour angle). Out: foe (MHz).
// Reads run_state.ut, solar_state.flux and solar_state.declination.
void compute_foe(float& latitude, const float& longitude, const float& zenith_angle, const float& noon_zenith_angle,
                 float& foe, const float& equation_of_time);
