// The model's numeric helpers: the places where a plausible
// implementation goes wrong (sign of the remainder, halves, out-of-range
// rounding, sign transfer from zero).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "model/numeric.h"

namespace {

struct RemCase {
    float a;
    float b;
    float want;
};

TEST(NumericHelpers, RealRemainderKeepsTheSignOfTheDividend) {
    const RemCase cases[] = {
        {5.5f, 24.0f, 5.5f},    {25.0f, 24.0f, 1.0f},  {48.0f, 24.0f, 0.0f},   {-4.0f, 24.0f, -4.0f},
        {-25.0f, 24.0f, -1.0f}, {-0.5f, 24.0f, -0.5f}, {7.0f, -3.0f, 1.0f},    {-7.0f, 3.0f, -1.0f},
        {-7.0f, -3.0f, -1.0f},  {370.0f, 360.0f, 10.0f}, {-10.0f, 360.0f, -10.0f}, {23.999998f, 24.0f, 23.999998f},
    };
    for (const RemCase& c : cases) {
        const float got = real_rem(c.a, c.b);
        EXPECT_EQ(got, c.want) << "rem(" << c.a << ", " << c.b << "): want " << c.want << ", got " << got
                               << ", difference " << got - c.want;
    }
    // An exact multiple gives a - b*trunc(a/b) = +0, also for a negative a:
    // a longitude of -720 prints as 0.0 in the east longitudes, not -0.0.
    for (float a : {-360.0f, -720.0f, -0.0f, 720.0f}) {
        EXPECT_FALSE(std::signbit(real_rem(a, 360.0f))) << "rem(" << a << ", 360) is -0";
    }
}

struct RoundCase {
    double x;
    int32_t want;
};

TEST(NumericHelpers, NearestIntegerRoundsHalvesAwayFromZero) {
    const RoundCase cases[] = {
        {0.5, 1},   {-0.5, -1},       {1.5, 2},         {2.5, 3},  {-2.5, -3}, {0.49999997, 0},
        {-0.49999997, 0}, {1234.5, 1235}, {-1234.5, -1235}, {0.0, 0}, {-0.0, 0}, {7.4999995, 7},
    };
    for (const RoundCase& c : cases) {
        const float xf = static_cast<float>(c.x);
        EXPECT_EQ(nearest_integer(xf), c.want) << "nearest_integer(" << xf << ")";
        EXPECT_EQ(nearest_integer_wide(c.x), c.want) << "nearest_integer_wide(" << c.x << ")";
    }
    // Just below one half: adding 0.5 and truncating would give 1.
    EXPECT_EQ(nearest_integer_wide(0.49999999999999994), 0);
}

TEST(NumericHelpers, NearestIntegerOutOfRangeGoesToTheEndsInsteadOfWrapping) {
    // 2^32 + 5 wrapped to 32 bits would read as a plausible 5.
    EXPECT_EQ(nearest_integer_wide(4294967301.0), INT32_MAX);
    EXPECT_EQ(nearest_integer_wide(-4294967301.0), INT32_MIN);
    EXPECT_EQ(nearest_integer(1e10f), INT32_MAX);
    EXPECT_EQ(nearest_integer(-1e10f), INT32_MIN);
    EXPECT_EQ(nearest_integer(std::numeric_limits<float>::infinity()), INT32_MAX);
    EXPECT_EQ(nearest_integer(std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
    EXPECT_EQ(nearest_integer_wide(2147483647.4), INT32_MAX);
    EXPECT_EQ(nearest_integer_wide(-2147483648.4), INT32_MIN);
}

struct SignCase {
    float a;
    float b;
    float want;
};

TEST(NumericHelpers, SignTransferGivesMagnitudeOfAWithSignOfB) {
    const SignCase cases[] = {
        {3.0f, -2.0f, -3.0f}, {-3.0f, 2.0f, 3.0f}, {-3.0f, -2.0f, -3.0f}, {3.0f, 2.0f, 3.0f},
        {-3.0f, 0.0f, 3.0f},  {-3.0f, -0.0f, 3.0f}, {1.57f, -1e-30f, -1.57f},
    };
    for (const SignCase& c : cases) {
        EXPECT_EQ(sign_transfer(c.a, c.b), c.want) << "sign_transfer(" << c.a << ", " << c.b << ")";
    }
}

}  // namespace
