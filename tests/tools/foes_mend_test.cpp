// On the real February file the foEs median map carries a pair of functions
// of longitude order 5 in a characteristic of order 4. Its value at a place
// must not depend on what was evaluated before: computed first in a fresh
// process, again after a foF2 map (whose functions fill the same scratch),
// and after an M(3000)F2 map, it is the same. A process of its own, so that
// "first" means first.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "model/coefficient_file.h"
#include "model/maps.h"
#include "model/records.h"

namespace {

float foes_median(float lat_deg, float lon_deg, float ut) {
    const float lat = lat_deg * model_constants.DEG_TO_RAD;
    const float lon = lon_deg * model_constants.DEG_TO_RAD;
    run_state.month = 2;
    run_state.sunspot_number = 60.0f;
    prepare_month_map(7, run_state.month, run_state.sunspot_number);
    return evaluate_map_characteristic(7, lat, lon, ut, run_state.sunspot_number);
}

void other_map(int32_t c, float lat_deg, float lon_deg) {
    run_state.month = 2;
    run_state.sunspot_number = 100.0f;
    prepare_month_map(c, run_state.month, run_state.sunspot_number);
    evaluate_map_characteristic(c, lat_deg * model_constants.DEG_TO_RAD, lon_deg * model_constants.DEG_TO_RAD, 6.0f,
                                run_state.sunspot_number);
}

TEST(FoesMend, FebruaryMedianDoesNotDependOnTheMapBefore) {
    const std::filesystem::path dir = IONO_COEFF_DIR;
    if (!std::filesystem::exists(dir / "DISKBFEB.KVD")) GTEST_SKIP() << "no coefficient files in " << dir;
    set_coefficient_directory(dir.string());

    const float first = foes_median(35.0f, 140.0f, 10.0f);
    ASSERT_EQ(month_coefficients.header[5], 60) << "the February foEs median header has the order-5 pair";

    other_map(1, -60.0f, -75.0f);
    const float after_fof2 = foes_median(35.0f, 140.0f, 10.0f);
    other_map(3, 10.0f, 20.0f);
    const float after_m3000 = foes_median(35.0f, 140.0f, 10.0f);
    EXPECT_EQ(std::memcmp(&first, &after_fof2, sizeof first), 0)
        << "want " << first << " (first), got " << after_fof2 << " after foF2, difference " << after_fof2 - first;
    EXPECT_EQ(std::memcmp(&first, &after_m3000, sizeof first), 0)
        << "want " << first << " (first), got " << after_m3000 << " after M(3000)F2, difference "
        << after_m3000 - first;
}

}  // namespace
