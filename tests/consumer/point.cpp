// A program of another project on the ionoplan library: median foF2 in
// London (51.5 N, 0.1 W), January, 12 UT, R12 100, printed as ionpoint
// prints it (%.9g), so that the test can hold the two to each other.
//
//   consumer_point FOLDER     (FOLDER holds DISKBJAN.KVD .. DISKBDEC.KVD)
#include <cstdio>

#include "ionoplan/ionoplan.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer_point FOLDER\n");
        return 2;
    }
    try {
        const ionoplan::CoefficientSet set(argv[1], 1);
        const ionoplan::SolarIndex index = ionoplan::settle_solar_index(100.0f, 0.0f);
        const ionoplan::Value v = set.evaluate(ionoplan::CharacteristicId::fof2, 1, 12.0f, 51.5f, -0.1f, index);
        std::printf("%.9g\n", static_cast<double>(v.median));
    } catch (const ionoplan::Error& error) {
        std::fprintf(stderr, "consumer_point: %s\n", error.what());
        return 1;
    }
    return 0;
}
