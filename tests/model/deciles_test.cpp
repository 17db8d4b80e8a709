// foF2 decile ratios: the typed table, the class selections and the look-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "model/decile_tables.h"
#include "model/deciles.h"
#include "model/numeric.h"
#include "tests/model/model_test_support.h"

namespace {

// Row checks of the ratio table in hundredths, summed by hand from the
// published tables: for each (season, activity) sub-table and band, the sum
// of the six upper ratios, of the six lower ratios, and of all twelve
// weighted by their local-time class (which catches exchanged cells).
struct DecileRowSums {
    int32_t sub_table;  // 1..9 in the order (1,1), (1,2), ... (3,3)
    int32_t band;
    int32_t upper_sum;
    int32_t lower_sum;
    int32_t weighted_sum;
};

// Nine sub-tables of eight bands give 72 rows. Each row names its own sub-table and band, so the
// order is free, but each pair must stand exactly once: the test asserts only the number of rows,
// and a doubled pair would leave another one unchecked.
constexpr DecileRowSums DECILE_ROW_SUMS[] = {
    {1, 1, 828, 401, 4307},
    {1, 2, 786, 435, 4265},
    {1, 3, 743, 465, 4218},
    {1, 4, 711, 485, 4173},
    {1, 5, 701, 498, 4188},
    {1, 6, 733, 486, 4252},
    {1, 7, 766, 463, 4289},
    {1, 8, 732, 481, 4235},
    {2, 1, 846, 421, 4384},
    {2, 2, 809, 450, 4377},
    {2, 3, 758, 475, 4289},
    {2, 4, 723, 492, 4233},
    {2, 5, 712, 500, 4239},
    {2, 6, 745, 487, 4312},
    {2, 7, 776, 471, 4387},
    {2, 8, 712, 482, 4193},
    {3, 1, 829, 410, 4389},
    {3, 2, 770, 442, 4251},
    {3, 3, 728, 477, 4210},
    {3, 4, 694, 504, 4193},
    {3, 5, 674, 518, 4173},
    {3, 6, 693, 512, 4197},
    {3, 7, 725, 498, 4260},
    {3, 8, 705, 511, 4268},
    {4, 1, 810, 431, 4365},
    {4, 2, 777, 446, 4293},
    {4, 3, 746, 457, 4212},
    {4, 4, 725, 469, 4175},
    {4, 5, 718, 474, 4171},
    {4, 6, 725, 473, 4181},
    {4, 7, 743, 468, 4215},
    {4, 8, 724, 478, 4187},
    {5, 1, 808, 413, 4305},
    {5, 2, 776, 438, 4263},
    {5, 3, 742, 448, 4161},
    {5, 4, 714, 456, 4074},
    {5, 5, 701, 465, 4061},
    {5, 6, 713, 468, 4116},
    {5, 7, 744, 469, 4238},
    {5, 8, 724, 486, 4248},
    {6, 1, 842, 416, 4422},
    {6, 2, 804, 423, 4295},
    {6, 3, 755, 429, 4129},
    {6, 4, 716, 440, 4030},
    {6, 5, 690, 478, 4090},
    {6, 6, 689, 510, 4181},
    {6, 7, 717, 514, 4282},
    {6, 8, 710, 507, 4280},
    {7, 1, 725, 479, 4231},
    {7, 2, 703, 483, 4165},
    {7, 3, 693, 490, 4155},
    {7, 4, 697, 494, 4178},
    {7, 5, 707, 494, 4199},
    {7, 6, 724, 480, 4206},
    {7, 7, 737, 463, 4187},
    {7, 8, 746, 463, 4225},
    {8, 1, 735, 488, 4265},
    {8, 2, 714, 490, 4199},
    {8, 3, 705, 486, 4155},
    {8, 4, 705, 478, 4133},
    {8, 5, 714, 465, 4118},
    {8, 6, 728, 465, 4138},
    {8, 7, 755, 454, 4218},
    {8, 8, 759, 469, 4295},
    {9, 1, 736, 466, 4198},
    {9, 2, 726, 464, 4179},
    {9, 3, 721, 464, 4174},
    {9, 4, 722, 467, 4195},
    {9, 5, 720, 469, 4187},
    {9, 6, 708, 482, 4172},
    {9, 7, 713, 490, 4202},
    {9, 8, 721, 497, 4267},
};

// Ratios such as 1.15 have no exact float: 1.15f is about 1.14999998, so truncating its product
// with 100 would give 114. Rounding to the nearest integer gives 115 and keeps the sums below in
// exact integer arithmetic.
int32_t hundredths(float value) { return static_cast<int32_t>(std::lround(static_cast<double>(value) * 100.0)); }

TEST(DecileTables, EveryRowMatchesItsHandSums) {
    // A wrong row count ends the test here, since the loop would otherwise pass while covering
    // only part of the table.
    ASSERT_EQ(std::size(DECILE_ROW_SUMS), static_cast<std::size_t>(9 * DECILE_LATITUDE_BANDS));
    for (const DecileRowSums& row : DECILE_ROW_SUMS) {
        // The sub-table number is split with activity running fastest: sub-table 6 gives season 5
        // / 3 + 1 = 2 and activity 5 % 3 + 1 = 3.
        const int32_t season = (row.sub_table - 1) / 3 + 1;
        const int32_t activity = (row.sub_table - 1) % 3 + 1;
        int32_t upper = 0, lower = 0, weighted = 0;
        for (int32_t c = 1; c <= DECILE_LOCAL_TIME_CLASSES; ++c) {
            // The index points at the upper ratio of a cell; the lower ratio of the same cell is
            // the next element.
            const int32_t cell = decile_ratio_index(season, activity, row.band, c);
            upper += hundredths(FOF2_DECILE_RATIOS[cell]);
            lower += hundredths(FOF2_DECILE_RATIOS[cell + 1]);
            // The plain sums cannot see two cells exchanged between classes. With 144 in class 1
            // and 120 in class 4 the weighted part is 144 + 480 = 624; exchanged it is 120 + 576 =
            // 696, while the unweighted sum stays 264.
            weighted += c * (hundredths(FOF2_DECILE_RATIOS[cell]) + hundredths(FOF2_DECILE_RATIOS[cell + 1]));
        }
        EXPECT_EQ(upper, row.upper_sum) << "season " << season << " activity " << activity << " band " << row.band;
        EXPECT_EQ(lower, row.lower_sum) << "season " << season << " activity " << activity << " band " << row.band;
        EXPECT_EQ(weighted, row.weighted_sum)
            << "season " << season << " activity " << activity << " band " << row.band;
    }
}

TEST(DecileTables, RatiosLieInTheirRangesWithTwoDecimals) {
    for (std::size_t i = 0; i < std::size(FOF2_DECILE_RATIOS); i += 2) {
        const float upper = FOF2_DECILE_RATIOS[i];
        const float lower = FOF2_DECILE_RATIOS[i + 1];
        // The two ranges do not overlap: upper ratios start at 1.09 and lower ones end at 0.92. An
        // upper and a lower ratio written in each other's place therefore fail here as well.
        EXPECT_GE(upper, 1.09f) << "upper at " << i;
        EXPECT_LE(upper, 1.48f) << "upper at " << i;
        EXPECT_GE(lower, 0.60f) << "lower at " << i;
        EXPECT_LE(lower, 0.92f) << "lower at " << i;
        // An integer divided by 100 rounds to the same float as the two-decimal literal, so
        // equality is exact for a proper entry. A value with a third decimal, such as 1.155, does
        // not come back and fails.
        EXPECT_EQ(upper, static_cast<float>(hundredths(upper)) / 100.0f) << "upper at " << i;
        EXPECT_EQ(lower, static_cast<float>(hundredths(lower)) / 100.0f) << "lower at " << i;
    }
}

TEST(DecileTables, SpotValuesAtTheCornersOfTheBlock) {
    // First and last cell of the block, and first cell of the last sub-table.
    EXPECT_EQ(FOF2_DECILE_RATIOS[decile_ratio_index(1, 1, 1, 1)], 1.44f);
    EXPECT_EQ(FOF2_DECILE_RATIOS[decile_ratio_index(1, 1, 1, 1) + 1], 0.60f);
    EXPECT_EQ(FOF2_DECILE_RATIOS[decile_ratio_index(3, 3, 8, 6)], 1.23f);
    EXPECT_EQ(FOF2_DECILE_RATIOS[decile_ratio_index(3, 3, 8, 6) + 1], 0.78f);
    // The last cell plus its two ratios must end exactly at the array size, which ties the index
    // formula to the dimensions of the table: no elements left over and none read past the end.
    EXPECT_EQ(decile_ratio_index(3, 3, 8, 6) + 2, static_cast<int32_t>(std::size(FOF2_DECILE_RATIOS)));
    EXPECT_EQ(FOF2_DECILE_RATIOS[decile_ratio_index(3, 3, 1, 1)], 1.30f);
    EXPECT_EQ(FOF2_DECILE_RATIOS[decile_ratio_index(2, 1, 1, 6)], 1.48f);  // the largest upper ratio
}

TEST(DecileClasses, SeasonOfMonthByHemisphere) {
    // Season 1 is November to February in the north, 3 is May to August, and 2 covers the four
    // months between. The southern row exchanges 1 and 3 and leaves 2 as it is.
    const int32_t north[12] = {1, 1, 2, 2, 3, 3, 3, 3, 2, 2, 1, 1};
    const int32_t south[12] = {3, 3, 2, 2, 1, 1, 1, 1, 2, 2, 3, 3};
    for (int32_t month = 1; month <= 12; ++month) {
        EXPECT_EQ(select_decile_season(month, 40.0f), north[month - 1]) << "north, month " << month;
        EXPECT_EQ(select_decile_season(month, 0.0f), north[month - 1]) << "equator, month " << month;
        // Minus zero compares equal to zero, so the equator must stay northern whatever its sign
        // bit. A rule that looked at the sign bit would pick the southern season here.
        EXPECT_EQ(select_decile_season(month, -0.0f), north[month - 1]) << "equator as -0, month " << month;
        EXPECT_EQ(select_decile_season(month, -40.0f), south[month - 1]) << "south, month " << month;
        // There is no tolerance around the equator: the smallest step south already changes the
        // season.
        EXPECT_EQ(select_decile_season(month, -1e-30f), south[month - 1]) << "just south, month " << month;
    }
}

TEST(DecileClasses, MonthOutsideTheYearIsTakenCyclically) {
    // Not passed by the report programs; must not read outside the table.
    EXPECT_EQ(select_decile_season(13, 40.0f), select_decile_season(1, 40.0f));
    EXPECT_EQ(select_decile_season(0, 40.0f), select_decile_season(12, 40.0f));
    // Here -5 + 12 = 7 and 18 - 12 = 6. The remainder operator keeps the sign of its left operand,
    // so a bare (month - 1) % 12 would give -6 for month -5 and index before the table.
    EXPECT_EQ(select_decile_season(-5, 40.0f), select_decile_season(7, 40.0f));
    EXPECT_EQ(select_decile_season(18, -40.0f), select_decile_season(6, -40.0f));
}

struct BandCase {
    float abs_lat_deg;
    int32_t band;
};

TEST(DecileClasses, LatitudeBandIncludesItsUpperLimit) {
    // Bands count from the pole to the equator, and for bands 2 to 8 the upper limit is 95 - 10 *
    // band degrees: 75 for band 2, 15 for band 8. The values 75.00001 and 15.000001 become the
    // next floats above those limits, so they must fall in the band poleward of it. Band 1 has no
    // upper end, hence 120.
    const BandCase cases[] = {
        {120.0f, 1}, {90.0f, 1}, {75.00001f, 1}, {75.0f, 2}, {70.0f, 2}, {65.0f, 3}, {55.0f, 4}, {50.0f, 4},
        {45.0f, 5},  {35.0f, 6}, {25.0f, 7},     {15.000001f, 7}, {15.0f, 8}, {7.0f, 8}, {0.0f, 8},
    };
    for (const BandCase& c : cases) {
        EXPECT_EQ(select_decile_latitude_band(c.abs_lat_deg), c.band) << "|latitude| " << c.abs_lat_deg;
    }
}

struct ActivityCase {
    float r12;
    int32_t activity;
};

TEST(DecileClasses, ActivityClassIncludesItsUpperBound) {
    // The bounds are 50 and 100. The nextafter values are the very next floats above them, so a
    // comparison with the wrong strictness or a small tolerance would show. Negative and very
    // large numbers fall into the outer classes.
    const ActivityCase cases[] = {
        {-5.0f, 1}, {0.0f, 1}, {50.0f, 1}, {std::nextafter(50.0f, 100.0f), 2}, {80.0f, 2}, {100.0f, 2},
        {std::nextafter(100.0f, 200.0f), 3}, {150.0f, 3}, {400.0f, 3},
    };
    for (const ActivityCase& c : cases) {
        EXPECT_EQ(select_decile_activity(c.r12), c.activity) << "R12 " << c.r12;
    }
}

struct LocalTimeClassCase {
    float local_time_h;
    int32_t time_class;
};

TEST(DecileClasses, LocalTimeClassIncludesItsStart) {
    // Classes are four hours long and start at 22, 2, 6, 10, 14 and 18 h. Class 1 runs across
    // midnight, so both 23.99 and 0 belong to it. The inputs stay in 0 to just below 24, the range
    // that decile_local_time delivers.
    const LocalTimeClassCase cases[] = {
        {0.0f, 1},  {std::nextafter(2.0f, 0.0f), 1}, {2.0f, 2},  {5.99f, 2},  {6.0f, 3},
        {10.0f, 4}, {14.0f, 5}, {17.99f, 5}, {18.0f, 6}, {std::nextafter(22.0f, 0.0f), 6},
        {22.0f, 1}, {23.99f, 1}, {std::nextafter(24.0f, 0.0f), 1},
    };
    for (const LocalTimeClassCase& c : cases) {
        EXPECT_EQ(select_decile_local_time_class(c.local_time_h), c.time_class) << "LT " << c.local_time_h;
    }
}

// A tolerance of 0 demands the exact float; only the case whose longitude does not divide evenly
// by 15 needs a margin.
struct LocalTimeCase {
    float ut;
    float long_deg;
    float want_h;
    float tol_h;
};

TEST(DecileClasses, LocalTimeIsReducedIntoTheDay) {
    // Fifteen degrees make one hour. UT 2 at -75 degrees gives 2 - 5 = -3, and 24 more is 21 h; UT
    // 23 at 30 degrees gives 25, reduced to 1 h.
    const LocalTimeCase cases[] = {
        {2.0f, -75.0f, 21.0f, 0.0f},   {7.0f, -75.0f, 2.0f, 0.0f},   {12.0f, 0.0f, 12.0f, 0.0f},
        {10.0f, 18.5f, 11.2333f, 1e-4f}, {24.0f, 0.0f, 0.0f, 0.0f},   {23.0f, 30.0f, 1.0f, 0.0f},
        {0.0f, 360.0f, 0.0f, 0.0f},    {0.0f, -360.0f, 0.0f, 0.0f},  {5.0f, -180.0f, 17.0f, 0.0f},
        {0.0f, -720.0f, 0.0f, 0.0f},
        // A remainder a hair below zero: 24 added would round to 24 itself.
        {0.0f, -1e-7f, 0.0f, 0.0f},
    };
    for (const LocalTimeCase& c : cases) {
        const float lt = decile_local_time(c.ut, c.long_deg);
        EXPECT_NEAR(lt, c.want_h, c.tol_h) << "UT " << c.ut << ", longitude " << c.long_deg;
        EXPECT_GE(lt, 0.0f);
        // The end of the day is excluded: 24 h must appear as 0 h.
        EXPECT_LT(lt, 24.0f);
    }
}

// The local time without the general remainder must be the very float the
// general one gives: every float near the edges of the shortcut (0, 24 and
// 48 hours either way, where the rule changes), and a sweep of the times
// and longitudes the programs pass, beside real_rem of the same sum.
TEST(DecileClasses, LocalTimeIsTheFloatOfTheGeneralRemainder) {
    // This is the plain form of the rule: remainder first, then 24 added to a negative result. The
    // inner test is needed because a tiny negative remainder plus 24 rounds to 24.0f, which lies
    // outside the day.
    auto reference = [](float ut, float long_deg) {
        float lt = real_rem(ut + long_deg / 15.0f, 24.0f);
        if (lt < 0.0f) {
            lt = lt + 24.0f;
            if (lt >= 24.0f) lt = 0.0f;
        }
        return lt;
    };
    // Comparing bytes tells -0 from +0 and lets a NaN match an identical NaN; the == operator does
    // neither.
    auto same_bits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    int mismatches = 0;
    auto check = [&](float ut, float long_deg) {
        const float got = decile_local_time(ut, long_deg);
        const float want = reference(ut, long_deg);
        // The count goes up on each mismatch, but only the first ten are printed. The check after
        // the sweeps reports the total.
        if (!same_bits(got, want) && ++mismatches <= 10) {
            ADD_FAILURE() << "UT " << ut << ", longitude " << long_deg << ": " << got << ", want " << want;
        }
    };
    for (float edge : {0.0f, 24.0f, 48.0f, 72.0f}) {
        for (float sign : {1.0f, -1.0f}) {
            float up = sign * edge;
            float down = sign * edge;
            for (int step = 0; step < 2000; ++step) {
                // With longitude 0 the sum is the time itself, so stepping by nextafter reaches
                // 2000 consecutive floats on each side of an edge, leaving no gap where a shortcut
                // could differ.
                check(up, 0.0f);
                check(down, 0.0f);
                up = std::nextafter(up, INFINITY);
                down = std::nextafter(down, -INFINITY);
            }
        }
    }
    // Minus zero plus the zero longitude term is plus zero, so a shortcut that returned its input
    // unchanged would differ in the sign bit. Infinities and NaN must take the same path as the
    // remainder, down to the bits.
    for (float special : {-0.0f, INFINITY, -INFINITY, NAN, 1.0e9f, -1.0e9f}) check(special, 0.0f);
    // Times run beyond the day on both sides and longitudes from -400 to 399.4 degrees in steps of
    // 0.7, so sums that need several turns of reduction are included.
    for (int hour = -30; hour <= 60; ++hour) {
        for (int tenth = -4000; tenth <= 4000; tenth += 7) check(static_cast<float>(hour), tenth * 0.1f);
    }
    EXPECT_EQ(mismatches, 0);
}

// The grid look-up gives every place the ratios of the per-place look-up:
// latitudes across both hemispheres and the band edges (more than one block
// of them), longitudes beyond a turn either way, every month, times around
// the day and activity on both sides of its bounds.
TEST(DecileLookUp, GridGivesEveryPlaceItsOwnRatios) {
    std::vector<float> latitudes;
    for (float deg = -95.0f; deg <= 95.0f; deg += 2.5f) latitudes.push_back(deg * 0.017453292f);
    // These values repeat latitudes already in the list and stand out of order, so the grid
    // look-up cannot rely on sorted or distinct input. Minus zero keeps its sign through the
    // multiplication.
    for (float edge : {75.0f, 15.0f, 0.0f, -0.0f}) latitudes.push_back(edge * 0.017453292f);
    std::vector<float> longitudes;
    for (float deg = -400.0f; deg <= 400.0f; deg += 37.5f) longitudes.push_back(deg * 0.017453292f);
    // Rows are made three elements longer than the number of latitudes. If the grid look-up
    // advanced by the latitude count instead of the stride, every row after the first would be
    // misplaced and the comparison would show it.
    const int stride = static_cast<int>(latitudes.size()) + 3;
    std::vector<float> upper(longitudes.size() * static_cast<size_t>(stride));
    std::vector<float> lower(upper.size());
    int mismatches = 0;
    for (int32_t month = 1; month <= 12; ++month) {
        for (float ut : {0.0f, 2.0f, 7.5f, 13.0f, 21.99f, 23.0f}) {
            for (float r12 : {10.0f, 50.0f, 75.0f, 100.0f, 150.0f}) {
                look_up_fof2_decile_ratios_of_grid(latitudes.data(), static_cast<int32_t>(latitudes.size()),
                                                   longitudes.data(), static_cast<int32_t>(longitudes.size()), month, ut,
                                                   r12, upper.data(), lower.data(), stride);
                for (size_t i = 0; i < longitudes.size(); ++i) {
                    for (size_t j = 0; j < latitudes.size(); ++j) {
                        float want_upper = 0.0f;
                        float want_lower = 0.0f;
                        look_up_fof2_decile_ratios_at(latitudes[j], longitudes[i], month, ut, r12, want_upper,
                                                      want_lower);
                        // Longitude selects the row and latitude the element within it. With 81
                        // latitudes the stride is 84, so longitude 2, latitude 5 is element 173.
                        const size_t at = i * static_cast<size_t>(stride) + j;
                        // No tolerance is allowed, because both look-ups should deliver the same
                        // table entry rather than separately calculated values.
                        if ((upper[at] != want_upper || lower[at] != want_lower) && ++mismatches <= 10) {
                            ADD_FAILURE() << "month " << month << ", UT " << ut << ", R12 " << r12 << ", place " << i
                                          << "," << j;
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

struct LookUpCase {
    const char* what;
    float lat_deg;
    float long_deg;
    int32_t month;
    float ut;
    float r12;
    float want_upper;
    float want_lower;
};

TEST(DecileLookUp, PlacesThroughTheRadianInterface) {
    // The second case traces as follows: July in the south is season 1, R12 120 is activity 3,
    // 33.9 degrees is band 6, and 10 + 18.5 / 15 = 11.23 h is class 4. The last case selects the
    // first cell of the table, whose 1.44 and 0.60 are also checked as spot values.
    const LookUpCase cases[] = {
        {"London, January noon, R12 80", 51.5f, 0.0f, 1, 12.0f, 80.0f, 1.15f, 0.81f},
        {"Cape Town, July 10 UT, R12 120", -33.9f, 18.5f, 7, 10.0f, 120.0f, 1.09f, 0.90f},
        {"75 W at 2 UT: LT 21 h, class 6", 40.0f, -75.0f, 1, 2.0f, 30.0f, 1.23f, 0.77f},
        {"75 W at 7 UT: LT 2 h, class 2", 40.0f, -75.0f, 1, 7.0f, 30.0f, 1.20f, 0.79f},
        {"south, June is December", -40.0f, 0.0f, 6, 12.0f, 30.0f, 1.11f, 0.87f},
        {"south, December is June", -40.0f, 0.0f, 12, 12.0f, 30.0f, 1.17f, 0.82f},
        {"north, June", 40.0f, 0.0f, 6, 12.0f, 30.0f, 1.17f, 0.82f},
        {"north, December", 40.0f, 0.0f, 12, 12.0f, 30.0f, 1.11f, 0.87f},
        {"exactly 75 N: band 2", 75.0f, 0.0f, 3, 12.0f, 100.0f, 1.26f, 0.74f},
        {"equator: band 8, northern season", 0.0f, 0.0f, 6, 12.0f, 50.0f, 1.30f, 0.83f},
        {"R12 exactly 50: class 1", 60.0f, 0.0f, 9, 15.0f, 50.0f, 1.20f, 0.81f},
        {"R12 exactly 100: class 2", 60.0f, 0.0f, 9, 15.0f, 100.0f, 1.18f, 0.78f},
        {"LT exactly 22 h: class 1", 30.0f, 0.0f, 4, 22.0f, 150.0f, 1.25f, 0.81f},
        {"LT exactly 18 h: class 6", 30.0f, 0.0f, 4, 18.0f, 150.0f, 1.15f, 0.86f},
        {"beyond the pole: band 1", 120.0f, 0.0f, 11, 1.0f, 10.0f, 1.44f, 0.60f},
    };
    for (const LookUpCase& c : cases) {
        // This form of the look-up takes only the place as arguments; month, time and sunspot
        // number come from run_state. All three are set for each case, before the call, so nothing
        // carries over from the previous one.
        run_state.month = c.month;
        run_state.ut = c.ut;
        run_state.sunspot_number = c.r12;
        const float lat = c.lat_deg * DEG;
        const float lon = c.long_deg * DEG;
        float upper = 0.0f, lower = 0.0f;
        look_up_fof2_decile_ratios(lat, lon, upper, lower);
        EXPECT_EQ(upper, c.want_upper) << c.what;
        EXPECT_EQ(lower, c.want_lower) << c.what;
    }
}

TEST(DecileLookUp, FifteenDegreesThroughRadiansLandsJustAboveTheBound) {
    // 15 degrees converted to radians and back reads 15.000001 in single
    // precision, which is band 7; the band rule itself (15 exactly gives band
    // 8) is checked on exact degrees above.
    const float lat = 15.0f * DEG;
    // The case has a meaning only if the conversion really ends above 15, so the test stops here
    // when the constants give another result.
    ASSERT_GT(lat * RAD, 15.0f);
    run_state.month = 1;
    run_state.ut = 12.0f;
    run_state.sunspot_number = 10.0f;
    float upper = 0.0f, lower = 0.0f;
    const float lon = 0.0f;
    look_up_fof2_decile_ratios(lat, lon, upper, lower);
    // January is season 1, R12 10 is activity 1 and UT 12 at longitude 0 is class 4, which leaves
    // the band as the only point in question. A look-up that rounded the latitude back to 15 would
    // read band 8 instead.
    EXPECT_EQ(upper, FOF2_DECILE_RATIOS[decile_ratio_index(1, 1, 7, 4)]);
    EXPECT_EQ(lower, FOF2_DECILE_RATIOS[decile_ratio_index(1, 1, 7, 4) + 1]);
}

}  // namespace
