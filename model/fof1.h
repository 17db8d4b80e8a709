// F1-layer critical frequency foF1 = fs (cos chi)^n, given while the zenith
// angle does not exceed a limit chi_m that depends on geomagnetic latitude
// and sunspot number.
#pragma once

// compute_fof1
// In: latitude, longitude (radians, north and east positive), zenith_angle
// (radians, from compute_solar_geometry).
// Out: fof1 (MHz), 0 where no F1 layer is given.
// Shared records: reads run_state.sunspot_number and model_constants; calls
// compute_geomagnetic_latitude.
void compute_fof1(const float& latitude, const float& longitude, const float& zenith_angle, float& fof1);

// The same with the sunspot number r12 passed in instead of
// run_state.sunspot_number. Touches no shared record.
void compute_fof1_with(float latitude, float longitude, float zenith_angle, float r12, float& fof1);
