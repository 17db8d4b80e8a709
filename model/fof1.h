// F1-layer critical frequency foF1 = fs (cos chi)^n.
#pragma once

// In: latitude, longitude (radians), zenith_angle (radians). Out: fof1 (MHz),
// 0 where no F1 layer is given. Reads run_state.sunspot_number.
void compute_fof1(const float& latitude, const float& longitude, const float& zenith_angle, float& fof1);
