// E-layer critical frequency foE by the Muggleton method:
// foE^4 = A B C D, with factors for solar activity (A), season (B),
// latitude (C) and time of day (D), and a night-time floor.
#pragma once

// Bound on the absolute latitude, rad (just under 90 deg): keeps tan(phi)
// finite in the sunset hour angle.
inline constexpr float POLAR_LATITUDE_LIMIT = 1.57f;

// Cap on the noon zenith angle in the seasonal factor, rad (80.0 deg).
inline constexpr float NOON_ANGLE_CAP = 1.3963f;

// compute_foe
// In/out: latitude (radians; replaced by +-1.57 in the caller's variable when
// its magnitude exceeds 1.57).
// In: longitude (radians, east positive), zenith_angle and noon_zenith_angle
// (radians, from compute_solar_geometry), equation_of_time (degrees of hour
// angle, from compute_solar_geometry).
// Out: foe (MHz).
// Shared records: reads run_state.ut, solar_state.flux,
// solar_state.declination and model_constants.
void compute_foe(float& latitude, const float& longitude, const float& zenith_angle, const float& noon_zenith_angle,
                 float& foe, const float& equation_of_time);

// The same on state passed in: ut (hours), flux (10.7 cm flux) and
// declination (rad) instead of run_state.ut, solar_state.flux and
// solar_state.declination. Touches no shared record.
void compute_foe_with(float& latitude, float longitude, float zenith_angle, float noon_zenith_angle, float& foe,
                      float equation_of_time, float ut, float flux, float declination);
