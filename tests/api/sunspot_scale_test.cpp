// The sunspot scale: version 2 sunspot numbers (published since 2015) taken
// to the version 1 scale of the coefficient maps by R12(v1) = 0.7 x R12(v2),
// and back.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ionoplan/error.h"
#include "ionoplan/solar_index.h"

namespace {

// The published relation at values a planner meets (solar minimum to a high
// maximum), with a ratio other than 0.7 for the --v2-ratio case. Expected
// values are the exact products; single precision holds them to 1e-5.
struct ScaleCase {
    float r12_v2;
    float ratio;
    float r12_v1;
};

constexpr ScaleCase SCALE_TABLE[] = {
    {0.0f, 0.7f, 0.0f},      {10.0f, 0.7f, 7.0f},     {100.0f, 0.7f, 70.0f},  {142.9f, 0.7f, 100.03f},
    {150.0f, 0.7f, 105.0f},  {214.3f, 0.7f, 150.01f}, {300.0f, 0.7f, 210.0f}, {100.0f, 0.6f, 60.0f},
    {100.0f, 1.0f, 100.0f},
};

TEST(SunspotScale, ConversionTableBothWays) {
    for (const ScaleCase& c : SCALE_TABLE) {
        const float v1 = ionoplan::r12_v1_from_v2(c.r12_v2, c.ratio);
        EXPECT_NEAR(v1, c.r12_v1, 1e-5f * (1.0f + c.r12_v1)) << "v2 " << c.r12_v2 << " ratio " << c.ratio;
        const float back = ionoplan::r12_v2_from_v1(c.r12_v1, c.ratio);
        EXPECT_NEAR(back, c.r12_v2, 1e-5f * (1.0f + c.r12_v2)) << "v1 " << c.r12_v1 << " ratio " << c.ratio;
    }
    EXPECT_EQ(ionoplan::V2_RATIO, 0.7f);
    EXPECT_EQ(ionoplan::r12_v1_from_v2(100.0f), 70.0f) << "the default ratio is 0.7";
}

TEST(SunspotScale, IndexOfAVersion2NumberIsTheIndexOfItsVersion1Value) {
    const ionoplan::SolarIndex v2 = ionoplan::index_from_r12(ionoplan::R12Version2{.r12_v2 = 150.0f});
    const ionoplan::SolarIndex v1 = ionoplan::index_from_r12(0.7f * 150.0f);
    EXPECT_EQ(v2.r12, v1.r12);
    EXPECT_EQ(v2.flux, v1.flux);
    EXPECT_EQ(v2.given, ionoplan::IndexKind::R12);
    const ionoplan::SolarIndex other = ionoplan::index_from_r12(ionoplan::R12Version2{.r12_v2 = 100.0f, .v2_ratio = 0.6f});
    EXPECT_EQ(other.r12, 0.6f * 100.0f);
    // A version 2 R12 of 0 leaves FLUX to be used, as R12 0 does.
    const ionoplan::SolarIndex by_flux = ionoplan::settle_solar_index(ionoplan::R12Version2{.r12_v2 = 0.0f}, 150.0f);
    EXPECT_EQ(by_flux.given, ionoplan::IndexKind::Flux);
    EXPECT_EQ(by_flux.flux, 150.0f);
}

TEST(SunspotScale, RatiosOutsideZeroToOneAreRefused) {
    for (const float ratio : {0.0f, -0.7f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_THROW(ionoplan::index_from_r12(ionoplan::R12Version2{.r12_v2 = 100.0f, .v2_ratio = ratio}), ionoplan::Error)
            << ratio;
    }
    try {
        ionoplan::check_v2_ratio(1.5f);
        ADD_FAILURE() << "1.5 accepted";
    } catch (const ionoplan::Error& error) {
        EXPECT_NE(std::string(error.what()).find("version 2 ratio 1.5 is not above 0 and at most 1"), std::string::npos)
            << error.what();
    }
}

}  // namespace
