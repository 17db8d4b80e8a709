// Solar geometry from the monthly table of equation of time and declination,
// and the conversions between sunspot number R12 and the 10.7 cm flux.
#pragma once

// In: latitude, longitude (radians, east positive, any value), ut (hours).
// Reads run_state.month (1..12).
// Out: zenith_angle and noon_zenith_angle (radians, 0..1.78), declination
// (radians), equation_of_time (degrees of hour angle).
void compute_solar_geometry(const float& latitude, const float& longitude, const float& ut, float& zenith_angle,
                            float& noon_zenith_angle, float& declination, float& equation_of_time);

// FLUX = 0.00089 R12^2 + 0.728 R12 + 63.75 (no clamping).
float flux_from_r12(const float& r12);
// R12 = sqrt(1123 FLUX + 95524) - 408.8 (no clamping).
float r12_from_flux(const float& flux);
