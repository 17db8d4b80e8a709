// foF2 decile ratios by season, solar activity, latitude band and local time.
// The tables themselves are in decile_tables.h.
#pragma once

#include <cstdint>

// The decile values of foF2: the median times the lower and the upper ratio
// (single precision).
void fof2_decile_values(float median, float upper_ratio, float lower_ratio, float& lower, float& upper);

// look_up_fof2_decile_ratios
// In: latitude, longitude (radians, north and east positive).
// Out: upper_ratio and lower_ratio (upper or lower decile of foF2 divided by
// its median).
// Shared records: reads run_state.month, run_state.ut,
// run_state.sunspot_number and model_constants.
void look_up_fof2_decile_ratios(const float& latitude, const float& longitude, float& upper_ratio,
                                float& lower_ratio);

// The same on state passed in: month (1..12), ut (hours) and r12 (the
// effective sunspot number) instead of the run_state fields. Touches no
// shared record.
void look_up_fof2_decile_ratios_at(float latitude, float longitude, int32_t month, float ut, float r12,
                                   float& upper_ratio, float& lower_ratio);

// The same for every place of a grid at one month, time and R12: place
// (longitudes[i], latitudes[j]) (radians) gets its ratios at
// upper[i * stride + j] and lower[i * stride + j], the very values
// look_up_fof2_decile_ratios_at gives it; the classes of each latitude and
// of each longitude are found once, not once per place.
void look_up_fof2_decile_ratios_of_grid(const float* latitudes, int32_t latitude_count, const float* longitudes,
                                        int32_t longitude_count, int32_t month, float ut, float r12, float* upper,
                                        float* lower, int32_t stride);

// The class selections of the look-up, each on its own so that the boundary
// rules can be checked on exact values (all classes count from 1).

// Season class for a month 1..12 at a latitude in degrees: south of the
// equator the month is shifted by six; the equator counts as northern. A
// month outside 1..12 is taken cyclically (13 as January, 0 as December).
int32_t select_decile_season(const int32_t& month, const float& lat_deg);

// Latitude band 1..8 of an absolute latitude in degrees: the first band whose
// lower bound it exceeds, band 8 when it exceeds none.
int32_t select_decile_latitude_band(const float& abs_lat_deg);

// Activity class 1..3: R12 <= 50, 50 < R12 <= 100, R12 > 100.
int32_t select_decile_activity(const float& r12);

// Local time in hours, 0 <= LT < 24, of universal time ut (hours) at a
// longitude in degrees (east positive, any value).
float decile_local_time(const float& ut, const float& long_deg);

// Local-time class 1..6 of a local time 0 <= LT < 24 h: 22-02, 02-06, 06-10,
// 10-14, 14-18, 18-22 h, each including its start.
int32_t select_decile_local_time_class(const float& local_time_h);
