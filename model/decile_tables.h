// Fixed tables of the foF2 decile-ratio look-up: the ratios themselves and
// the three class tables that select a cell.
//
// FOF2_DECILE_RATIOS is one block [season 1..3][activity 1..3][latitude band
// 1..8][local-time class 1..6][upper, lower], last index fastest: each line
// below is one latitude band, the six local-time classes across, each as an
// (upper-decile / median, lower-decile / median) pair. Upper ratios lie in
// 1.09..1.48, lower ratios in 0.60..0.92.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

inline constexpr int32_t DECILE_SEASON_CLASSES = 3;
inline constexpr int32_t DECILE_ACTIVITY_CLASSES = 3;
inline constexpr int32_t DECILE_LATITUDE_BANDS = 8;
inline constexpr int32_t DECILE_LOCAL_TIME_CLASSES = 6;

// Position of the upper ratio of a cell (classes counted from 1); the lower
// ratio follows it.
constexpr int32_t decile_ratio_index(int32_t season, int32_t activity, int32_t band, int32_t time_class) {
    return ((((season - 1) * DECILE_ACTIVITY_CLASSES + (activity - 1)) * DECILE_LATITUDE_BANDS + (band - 1)) *
                DECILE_LOCAL_TIME_CLASSES +
            (time_class - 1)) *
           2;
}

// Local-time classes across: 22-02, 02-06, 06-10, 10-14, 14-18, 18-22 h.
// Bands down: >75, 65-75, 55-65, 45-55, 35-45, 25-35, 15-25, 0-15 degrees
// (each band includes its upper limit).
inline constexpr float FOF2_DECILE_RATIOS[] = {
    // season class 1, activity class 1
    1.44f, 0.60f, 1.34f, 0.65f, 1.45f, 0.69f, 1.32f, 0.72f, 1.33f, 0.68f, 1.40f, 0.67f,  // band 1
    1.37f, 0.68f, 1.29f, 0.71f, 1.38f, 0.75f, 1.23f, 0.76f, 1.24f, 0.75f, 1.35f, 0.70f,  // band 2
    1.30f, 0.74f, 1.24f, 0.76f, 1.27f, 0.80f, 1.15f, 0.80f, 1.17f, 0.82f, 1.30f, 0.73f,  // band 3
    1.25f, 0.79f, 1.21f, 0.78f, 1.16f, 0.83f, 1.12f, 0.85f, 1.12f, 0.84f, 1.25f, 0.76f,  // band 4
    1.23f, 0.81f, 1.20f, 0.79f, 1.13f, 0.85f, 1.11f, 0.87f, 1.11f, 0.89f, 1.23f, 0.77f,  // band 5
    1.28f, 0.81f, 1.30f, 0.74f, 1.15f, 0.86f, 1.17f, 0.82f, 1.15f, 0.85f, 1.28f, 0.78f,  // band 6
    1.34f, 0.78f, 1.37f, 0.67f, 1.19f, 0.87f, 1.20f, 0.75f, 1.24f, 0.77f, 1.32f, 0.79f,  // band 7
    1.27f, 0.71f, 1.38f, 0.70f, 1.18f, 0.88f, 1.15f, 0.86f, 1.14f, 0.87f, 1.20f, 0.79f,  // band 8
    // season class 1, activity class 2
    1.45f, 0.76f, 1.39f, 0.78f, 1.44f, 0.68f, 1.40f, 0.67f, 1.33f, 0.62f, 1.45f, 0.70f,  // band 1
    1.39f, 0.79f, 1.31f, 0.81f, 1.37f, 0.74f, 1.32f, 0.70f, 1.29f, 0.73f, 1.41f, 0.73f,  // band 2
    1.33f, 0.82f, 1.24f, 0.83f, 1.25f, 0.79f, 1.21f, 0.75f, 1.22f, 0.80f, 1.33f, 0.76f,  // band 3
    1.30f, 0.84f, 1.19f, 0.82f, 1.14f, 0.83f, 1.15f, 0.81f, 1.16f, 0.84f, 1.29f, 0.78f,  // band 4
    1.27f, 0.83f, 1.17f, 0.81f, 1.12f, 0.85f, 1.14f, 0.86f, 1.14f, 0.86f, 1.28f, 0.79f,  // band 5
    1.30f, 0.78f, 1.31f, 0.76f, 1.16f, 0.85f, 1.18f, 0.85f, 1.18f, 0.85f, 1.32f, 0.78f,  // band 6
    1.33f, 0.74f, 1.38f, 0.71f, 1.17f, 0.85f, 1.22f, 0.83f, 1.26f, 0.82f, 1.40f, 0.76f,  // band 7
    1.21f, 0.77f, 1.26f, 0.69f, 1.14f, 0.87f, 1.13f, 0.86f, 1.15f, 0.85f, 1.23f, 0.78f,  // band 8
    // season class 1, activity class 3
    1.36f, 0.62f, 1.27f, 0.70f, 1.41f, 0.74f, 1.42f, 0.67f, 1.40f, 0.64f, 1.43f, 0.73f,  // band 1
    1.31f, 0.69f, 1.25f, 0.74f, 1.34f, 0.77f, 1.30f, 0.72f, 1.16f, 0.72f, 1.34f, 0.78f,  // band 2
    1.26f, 0.77f, 1.23f, 0.78f, 1.24f, 0.81f, 1.18f, 0.80f, 1.11f, 0.79f, 1.26f, 0.82f,  // band 3
    1.19f, 0.83f, 1.19f, 0.80f, 1.16f, 0.84f, 1.11f, 0.87f, 1.09f, 0.84f, 1.20f, 0.86f,  // band 4
    1.15f, 0.86f, 1.14f, 0.81f, 1.13f, 0.87f, 1.09f, 0.90f, 1.09f, 0.87f, 1.14f, 0.87f,  // band 5
    1.22f, 0.83f, 1.26f, 0.76f, 1.12f, 0.89f, 1.09f, 0.90f, 1.11f, 0.88f, 1.13f, 0.86f,  // band 6
    1.32f, 0.78f, 1.35f, 0.70f, 1.12f, 0.89f, 1.12f, 0.89f, 1.14f, 0.89f, 1.20f, 0.83f,  // band 7
    1.18f, 0.83f, 1.25f, 0.76f, 1.14f, 0.89f, 1.13f, 0.90f, 1.15f, 0.89f, 1.20f, 0.84f,  // band 8
    // season class 2, activity class 1
    1.42f, 0.67f, 1.32f, 0.72f, 1.29f, 0.74f, 1.26f, 0.73f, 1.33f, 0.80f, 1.48f, 0.65f,  // band 1
    1.38f, 0.70f, 1.25f, 0.75f, 1.25f, 0.76f, 1.23f, 0.74f, 1.26f, 0.82f, 1.40f, 0.69f,  // band 2
    1.32f, 0.73f, 1.21f, 0.75f, 1.22f, 0.80f, 1.20f, 0.75f, 1.20f, 0.81f, 1.31f, 0.73f,  // band 3
    1.26f, 0.75f, 1.19f, 0.80f, 1.20f, 0.81f, 1.18f, 0.76f, 1.16f, 0.81f, 1.26f, 0.76f,  // band 4
    1.22f, 0.77f, 1.20f, 0.81f, 1.19f, 0.81f, 1.16f, 0.77f, 1.16f, 0.80f, 1.25f, 0.78f,  // band 5
    1.22f, 0.78f, 1.26f, 0.80f, 1.18f, 0.82f, 1.15f, 0.78f, 1.16f, 0.81f, 1.28f, 0.74f,  // band 6
    1.30f, 0.77f, 1.32f, 0.75f, 1.16f, 0.83f, 1.14f, 0.81f, 1.18f, 0.83f, 1.33f, 0.69f,  // band 7
    1.23f, 0.76f, 1.40f, 0.66f, 1.13f, 0.86f, 1.13f, 0.89f, 1.19f, 0.86f, 1.16f, 0.75f,  // band 8
    // season class 2, activity class 2
    1.45f, 0.64f, 1.31f, 0.61f, 1.27f, 0.73f, 1.28f, 0.74f, 1.30f, 0.74f, 1.47f, 0.67f,  // band 1
    1.41f, 0.68f, 1.22f, 0.71f, 1.23f, 0.77f, 1.26f, 0.74f, 1.26f, 0.78f, 1.38f, 0.70f,  // band 2
    1.35f, 0.70f, 1.17f, 0.75f, 1.20f, 0.80f, 1.23f, 0.72f, 1.18f, 0.78f, 1.29f, 0.73f,  // band 3
    1.28f, 0.73f, 1.15f, 0.77f, 1.17f, 0.81f, 1.21f, 0.74f, 1.13f, 0.76f, 1.20f, 0.75f,  // band 4
    1.22f, 0.75f, 1.16f, 0.78f, 1.16f, 0.82f, 1.18f, 0.78f, 1.12f, 0.76f, 1.17f, 0.76f,  // band 5
    1.22f, 0.77f, 1.22f, 0.76f, 1.15f, 0.82f, 1.17f, 0.83f, 1.14f, 0.78f, 1.23f, 0.72f,  // band 6
    1.32f, 0.75f, 1.30f, 0.73f, 1.13f, 0.84f, 1.15f, 0.87f, 1.17f, 0.81f, 1.37f, 0.69f,  // band 7
    1.18f, 0.79f, 1.39f, 0.68f, 1.11f, 0.86f, 1.13f, 0.89f, 1.20f, 0.84f, 1.23f, 0.80f,  // band 8
    // season class 2, activity class 3
    1.46f, 0.66f, 1.37f, 0.67f, 1.35f, 0.75f, 1.40f, 0.66f, 1.38f, 0.70f, 1.46f, 0.72f,  // band 1
    1.42f, 0.67f, 1.31f, 0.71f, 1.30f, 0.73f, 1.31f, 0.70f, 1.33f, 0.70f, 1.37f, 0.72f,  // band 2
    1.30f, 0.69f, 1.25f, 0.75f, 1.27f, 0.71f, 1.24f, 0.71f, 1.25f, 0.71f, 1.24f, 0.72f,  // band 3
    1.18f, 0.73f, 1.20f, 0.78f, 1.25f, 0.70f, 1.20f, 0.72f, 1.16f, 0.74f, 1.17f, 0.73f,  // band 4
    1.15f, 0.79f, 1.16f, 0.82f, 1.17f, 0.75f, 1.16f, 0.78f, 1.12f, 0.80f, 1.14f, 0.84f,  // band 5
    1.25f, 0.81f, 1.18f, 0.82f, 1.10f, 0.87f, 1.10f, 0.87f, 1.11f, 0.87f, 1.15f, 0.86f,  // band 6
    1.31f, 0.81f, 1.32f, 0.77f, 1.11f, 0.89f, 1.11f, 0.92f, 1.12f, 0.90f, 1.20f, 0.85f,  // band 7
    1.21f, 0.80f, 1.23f, 0.79f, 1.09f, 0.86f, 1.20f, 0.90f, 1.14f, 0.90f, 1.23f, 0.82f,  // band 8
    // season class 3, activity class 1
    1.26f, 0.68f, 1.24f, 0.79f, 1.15f, 0.84f, 1.17f, 0.87f, 1.21f, 0.85f, 1.22f, 0.76f,  // band 1
    1.22f, 0.70f, 1.18f, 0.81f, 1.14f, 0.83f, 1.15f, 0.86f, 1.16f, 0.86f, 1.18f, 0.77f,  // band 2
    1.18f, 0.72f, 1.17f, 0.84f, 1.14f, 0.83f, 1.15f, 0.84f, 1.14f, 0.86f, 1.15f, 0.81f,  // band 3
    1.17f, 0.75f, 1.20f, 0.85f, 1.15f, 0.82f, 1.16f, 0.83f, 1.14f, 0.85f, 1.15f, 0.84f,  // band 4
    1.17f, 0.79f, 1.25f, 0.85f, 1.17f, 0.80f, 1.17f, 0.82f, 1.15f, 0.83f, 1.16f, 0.85f,  // band 5
    1.18f, 0.79f, 1.30f, 0.82f, 1.17f, 0.78f, 1.20f, 0.80f, 1.19f, 0.81f, 1.20f, 0.80f,  // band 6
    1.20f, 0.77f, 1.34f, 0.78f, 1.14f, 0.77f, 1.24f, 0.79f, 1.22f, 0.79f, 1.23f, 0.73f,  // band 7
    1.20f, 0.74f, 1.37f, 0.75f, 1.12f, 0.80f, 1.30f, 0.83f, 1.27f, 0.82f, 1.20f, 0.69f,  // band 8
    // season class 3, activity class 2
    1.27f, 0.82f, 1.23f, 0.80f, 1.20f, 0.82f, 1.18f, 0.85f, 1.24f, 0.80f, 1.23f, 0.79f,  // band 1
    1.23f, 0.83f, 1.19f, 0.82f, 1.19f, 0.79f, 1.17f, 0.82f, 1.17f, 0.82f, 1.19f, 0.82f,  // band 2
    1.20f, 0.83f, 1.18f, 0.82f, 1.19f, 0.77f, 1.17f, 0.79f, 1.14f, 0.82f, 1.17f, 0.83f,  // band 3
    1.17f, 0.81f, 1.19f, 0.81f, 1.21f, 0.76f, 1.17f, 0.77f, 1.15f, 0.81f, 1.16f, 0.82f,  // band 4
    1.17f, 0.78f, 1.22f, 0.78f, 1.23f, 0.75f, 1.18f, 0.78f, 1.17f, 0.78f, 1.17f, 0.78f,  // band 5
    1.20f, 0.77f, 1.30f, 0.83f, 1.22f, 0.75f, 1.19f, 0.79f, 1.19f, 0.77f, 1.18f, 0.74f,  // band 6
    1.26f, 0.77f, 1.38f, 0.69f, 1.17f, 0.78f, 1.23f, 0.82f, 1.23f, 0.75f, 1.28f, 0.73f,  // band 7
    1.26f, 0.79f, 1.44f, 0.63f, 1.11f, 0.84f, 1.28f, 0.85f, 1.28f, 0.81f, 1.22f, 0.77f,  // band 8
    // season class 3, activity class 3
    1.30f, 0.73f, 1.27f, 0.74f, 1.17f, 0.82f, 1.15f, 0.83f, 1.23f, 0.79f, 1.24f, 0.75f,  // band 1
    1.22f, 0.75f, 1.22f, 0.75f, 1.20f, 0.77f, 1.18f, 0.80f, 1.21f, 0.80f, 1.23f, 0.77f,  // band 2
    1.16f, 0.77f, 1.18f, 0.76f, 1.26f, 0.74f, 1.21f, 0.77f, 1.19f, 0.80f, 1.21f, 0.80f,  // band 3
    1.14f, 0.79f, 1.15f, 0.76f, 1.30f, 0.73f, 1.26f, 0.75f, 1.19f, 0.80f, 1.18f, 0.84f,  // band 4
    1.14f, 0.80f, 1.14f, 0.76f, 1.30f, 0.75f, 1.27f, 0.75f, 1.19f, 0.79f, 1.16f, 0.84f,  // band 5
    1.16f, 0.81f, 1.15f, 0.76f, 1.25f, 0.82f, 1.20f, 0.81f, 1.17f, 0.79f, 1.15f, 0.83f,  // band 6
    1.21f, 0.81f, 1.22f, 0.77f, 1.18f, 0.85f, 1.15f, 0.86f, 1.18f, 0.81f, 1.19f, 0.80f,  // band 7
    1.25f, 0.80f, 1.21f, 0.79f, 1.13f, 0.86f, 1.17f, 0.89f, 1.22f, 0.85f, 1.23f, 0.78f,  // band 8
};
static_assert(std::size(FOF2_DECILE_RATIOS) ==
                  static_cast<std::size_t>(DECILE_SEASON_CLASSES * DECILE_ACTIVITY_CLASSES * DECILE_LATITUDE_BANDS *
                                           DECILE_LOCAL_TIME_CLASSES * 2),
              "864 ratios: 3 seasons x 3 activity classes x 8 bands x 6 local-time classes x 2");

// Season class of each month (index month - 1) as seen from the northern
// hemisphere: 1 November-February, 2 March, April, September, October,
// 3 May-August.
inline constexpr int32_t DECILE_SEASON_OF_MONTH[] = {1, 1, 2, 2, 3, 3, 3, 3, 2, 2, 1, 1};
static_assert(std::size(DECILE_SEASON_OF_MONTH) == 12, "one season class per month");

// Lower limits of the latitude bands 1..8, degrees of absolute latitude:
// band b holds the latitudes above bound b and at most bound b - 1.
inline constexpr float DECILE_LATITUDE_BOUNDS[] = {75.0f, 65.0f, 55.0f, 45.0f, 35.0f, 25.0f, 15.0f, 0.0f};
static_assert(std::size(DECILE_LATITUDE_BOUNDS) == static_cast<std::size_t>(DECILE_LATITUDE_BANDS),
              "one bound per latitude band");

// Ends of the local-time classes 1..5, hours (class 6 is the rest). The
// look-up first folds 22-24 h onto 0-2 h, so class 1 is 22-02 h.
inline constexpr float DECILE_LOCAL_TIME_BOUNDS[] = {2.0f, 6.0f, 10.0f, 14.0f, 18.0f};
static_assert(std::size(DECILE_LOCAL_TIME_BOUNDS) == static_cast<std::size_t>(DECILE_LOCAL_TIME_CLASSES - 1),
              "one bound between each two local-time classes");
