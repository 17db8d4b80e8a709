// Example of the ionoplan library: one value with its deciles, a prepared
// map at one place for many hours, and a small world grid.
//
//   example_coefficient_set FOLDER     (FOLDER holds DISKBJAN.KVD .. DISKBDEC.KVD)
#include <cstdio>
#include <vector>

#include "ionoplan/ionoplan.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: example_coefficient_set FOLDER\n");
        return 2;
    }
    try {
        const ionoplan::CoefficientSet set(argv[1]);
        const ionoplan::SolarIndex index = ionoplan::settle_solar_index(100.0f, 0.0f);  // R12 100, FLUX derived

        // foF2 with its deciles in London, January, 12 UT.
        const ionoplan::Value v = set.evaluate(ionoplan::CharacteristicId::fof2_deciles, 1, 12.0f, 51.5f, -0.1f, index);
        std::printf("foF2 at 51.5 N, 0.1 W, January, 12 UT, R12 100: median %.2f MHz, deciles %.2f .. %.2f MHz\n",
                    static_cast<double>(v.median), static_cast<double>(v.lower), static_cast<double>(v.upper));

        // M(3000)F2 at Boulder through the day: the place steps once.
        const ionoplan::MonthlyMap m3000 = set.map(ionoplan::CharacteristicId::m3000f2, 6, index);
        const ionoplan::PlaceSeries boulder = m3000.place(40.0f, -105.3f);
        std::printf("M(3000)F2 at Boulder, June:");
        for (int hour = 0; hour < 24; hour += 6) std::printf(" %02d UT %.2f", hour, static_cast<double>(boulder.at(static_cast<float>(hour)).median));
        std::printf("\n");

        // Median foF2 on a 30-degree world grid at 0 and 12 UT, [ut][lat][lon].
        const std::vector<float> ut = {0.0f, 12.0f};
        std::vector<float> lat, lon;
        for (int d = -60; d <= 60; d += 30) lat.push_back(static_cast<float>(d));
        for (int d = 0; d < 360; d += 30) lon.push_back(static_cast<float>(d));
        const ionoplan::GridAxes axes{ut, lat, lon};
        std::vector<float> median(axes.size());
        set.evaluate_grid(ionoplan::CharacteristicId::fof2, 1, index, axes, {median, {}, {}});
        float highest = median[0];
        for (float value : median) highest = value > highest ? value : highest;
        std::printf("highest median foF2 of the %zu grid values: %.1f MHz\n", median.size(), static_cast<double>(highest));
    } catch (const ionoplan::Error& error) {
        std::fprintf(stderr, "example_coefficient_set: %s\n", error.what());
        return 1;
    }
    return 0;
}
