// foF2 decile-ratio look-up.
//
// Notation (single precision):
//   phi, lambda  latitude and longitude, converted to degrees
//   A            |phi| in degrees, selects the latitude band
//   m            month, shifted by six months south of the equator
//   LT           local time ut + lambda/15, hours, in 0..24, with 22..24 h
//                folded onto 0..2 h
//   R12          sunspot number in effect (already limited for foF2)
//   s, a, b, c   season, activity, latitude-band and local-time classes
// The ratios are the monthly decile-to-median ratios of foF2 tabulated by
// season, activity, band and local time (decile_tables.h).

#include "model/deciles.h"

#include <cmath>
#include <cstddef>

#include "decile_tables.h"
#include "model/records.h"
#include "model/numeric.h"

namespace {

constexpr float HOURS_PER_DAY = 24.0f;
constexpr float DEGREES_PER_HOUR = 15.0f;
constexpr float LOCAL_TIME_FOLD_H = 22.0f;  // 22-24 h join class 1 with 0-2 h
constexpr int32_t SEASON_SHIFT_MONTHS = 6;
constexpr float ACTIVITY_BOUND_LOW = 50.0f;
constexpr float ACTIVITY_BOUND_HIGH = 100.0f;

}  // namespace

// select_decile_season: in month (1..12), lat_deg. Returns the season class.
// The callers pass months 1..12; any other value is taken cyclically (13 is
// January, 0 December) rather than read outside the table.
int32_t select_decile_season(const int32_t& month, const float& lat_deg) {
    int32_t shifted = month;
    if (month < 1 || month > 12) shifted = ((month - 1) % 12 + 12) % 12 + 1;
    if (lat_deg < 0.0f) {
        shifted = shifted + SEASON_SHIFT_MONTHS;
        if (shifted > 12) shifted = shifted - 12;
    }
    return DECILE_SEASON_OF_MONTH[shifted - 1];
}

// select_decile_latitude_band: in abs_lat_deg. Returns the band 1..8.
int32_t select_decile_latitude_band(const float& abs_lat_deg) {
    int32_t band = DECILE_LATITUDE_BANDS;
    for (int32_t i = 1; i <= DECILE_LATITUDE_BANDS; ++i) {
        band = i;
        if (abs_lat_deg > DECILE_LATITUDE_BOUNDS[i - 1]) break;
    }
    return band;
}

// select_decile_activity: in r12. Returns the activity class 1..3.
int32_t select_decile_activity(const float& r12) {
    int32_t activity = 1;
    if (r12 > ACTIVITY_BOUND_LOW) {
        activity = 2;
        if (r12 > ACTIVITY_BOUND_HIGH) activity = 3;
    }
    return activity;
}

namespace {

// rem(hours, 24) as real_rem gives it (the sign of hours kept, an exact
// zero made positive), without the C library's general remainder where the
// argument lies within two days either way, as every universal time and
// longitude of the report programs does: there the remainder is hours
// itself or hours -/+ 24, and that subtraction is exact (Sterbenz: hours
// and 24 are within a factor two of each other), so the float is the one
// fmod gives. Anything else, NaN included, takes the general remainder.
float remainder_of_day(float hours) {
    if (hours > -HOURS_PER_DAY && hours < HOURS_PER_DAY) return hours + 0.0f;
    if (hours >= HOURS_PER_DAY && hours < 2.0f * HOURS_PER_DAY) return hours - HOURS_PER_DAY;
    if (hours <= -HOURS_PER_DAY && hours > -2.0f * HOURS_PER_DAY) return (hours + HOURS_PER_DAY) + 0.0f;
    return real_rem(hours, HOURS_PER_DAY);
}

}  // namespace

// decile_local_time: in ut (h), long_deg. Returns LT in 0 <= LT < 24 h.
float decile_local_time(const float& ut, const float& long_deg) {
    float local_time_h = remainder_of_day(ut + long_deg / DEGREES_PER_HOUR);
    if (local_time_h < 0.0f) {
        local_time_h = local_time_h + HOURS_PER_DAY;
        // A remainder just below zero rounds to 24 when 24 is added; that
        // instant is midnight, the start of the day.
        if (local_time_h >= HOURS_PER_DAY) local_time_h = 0.0f;
    }
    return local_time_h;
}

// select_decile_local_time_class: in local_time_h (0..24). Returns class 1..6.
int32_t select_decile_local_time_class(const float& local_time_h) {
    float folded_h = local_time_h;
    if (folded_h >= LOCAL_TIME_FOLD_H) folded_h = folded_h - LOCAL_TIME_FOLD_H;
    for (int32_t i = 1; i < DECILE_LOCAL_TIME_CLASSES; ++i) {
        if (folded_h < DECILE_LOCAL_TIME_BOUNDS[i - 1]) return i;
    }
    return DECILE_LOCAL_TIME_CLASSES;
}

void look_up_fof2_decile_ratios_at(float latitude, float longitude, int32_t month, float ut, float r12,
                                   float& upper_ratio, float& lower_ratio) {
    const float lat_deg = latitude * model_constants.RAD_TO_DEG;
    const float long_deg = longitude * model_constants.RAD_TO_DEG;
    const float abs_lat_deg = std::fabs(lat_deg);

    const int32_t season = select_decile_season(month, lat_deg);
    const float local_time_h = decile_local_time(ut, long_deg);
    const int32_t band = select_decile_latitude_band(abs_lat_deg);
    const int32_t activity = select_decile_activity(r12);
    const int32_t time_class = select_decile_local_time_class(local_time_h);

    const int32_t cell = decile_ratio_index(season, activity, band, time_class);
    upper_ratio = FOF2_DECILE_RATIOS[cell];
    lower_ratio = FOF2_DECILE_RATIOS[cell + 1];
}

void look_up_fof2_decile_ratios_of_grid(const float* latitudes, int32_t latitude_count, const float* longitudes,
                                        int32_t longitude_count, int32_t month, float ut, float r12, float* upper,
                                        float* lower, int32_t stride) {
    // Each place's classes are those look_up_fof2_decile_ratios_at finds:
    // the season and band of its latitude, the local-time class of its
    // longitude, the one activity class, each from the same float steps.
    // The cell index adds up a latitude's part and a longitude's part.
    constexpr int32_t BLOCK = 64;
    int32_t latitude_cell[BLOCK];
    const int32_t activity = select_decile_activity(r12);
    for (int32_t first = 0; first < latitude_count; first += BLOCK) {
        const int32_t count = latitude_count - first < BLOCK ? latitude_count - first : BLOCK;
        for (int32_t j = 0; j < count; ++j) {
            const float lat_deg = latitudes[first + j] * model_constants.RAD_TO_DEG;
            const int32_t season = select_decile_season(month, lat_deg);
            const int32_t band = select_decile_latitude_band(std::fabs(lat_deg));
            latitude_cell[j] = decile_ratio_index(season, activity, band, 1);
        }
        for (int32_t i = 0; i < longitude_count; ++i) {
            const float long_deg = longitudes[i] * model_constants.RAD_TO_DEG;
            const int32_t time_class = select_decile_local_time_class(decile_local_time(ut, long_deg));
            const int32_t longitude_cell = decile_ratio_index(1, 1, 1, time_class);
            float* const upper_column = upper + static_cast<std::ptrdiff_t>(i) * stride + first;
            float* const lower_column = lower + static_cast<std::ptrdiff_t>(i) * stride + first;
            for (int32_t j = 0; j < count; ++j) {
                const int32_t cell = latitude_cell[j] + longitude_cell;
                upper_column[j] = FOF2_DECILE_RATIOS[cell];
                lower_column[j] = FOF2_DECILE_RATIOS[cell + 1];
            }
        }
    }
}

void fof2_decile_values(float median, float upper_ratio, float lower_ratio, float& lower, float& upper) {
    lower = median * lower_ratio;
    upper = median * upper_ratio;
}
