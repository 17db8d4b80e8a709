// foF2 decile ratios by season, solar activity, latitude band and local time.
#pragma once

// In: latitude, longitude (radians). Reads run_state.month, run_state.ut and
// run_state.sunspot_number. Out: upper_ratio and lower_ratio (upper or lower
// decile of foF2 divided by its median).
void look_up_fof2_decile_ratios(const float& latitude, const float& longitude, float& upper_ratio,
                                float& lower_ratio);
