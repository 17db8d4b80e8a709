// The maps of one hour of a world-map request and the flags of the request
// they belong to: what the report writer and the CSV rows are given.
#pragma once

#include <cstdint>

#include "korva/world_input.h"

namespace ionoplan {

// One hour of maps, overwritten every hour; indexed [longitude][latitude].
struct WorldMaps {
    float median[MAX_LONGITUDES][MAX_LATITUDES];
    float lower[MAX_LONGITUDES][MAX_LATITUDES];  // ratios, then values (deciles only)
    float upper[MAX_LONGITUDES][MAX_LATITUDES];
    int32_t local_times[MAX_LONGITUDES];
};

// Run flags of the current request: the requested characteristic and the
// one computed, side by side, and the solar index the model was given.
struct RequestFlags {
    bool with_deciles = false;  // request 2: lower and upper decile pages
    int32_t requested = 0;      // the number of the characteristic record (2 for foF2 with deciles)
    int32_t characteristic = 0; // working number c, computed and labelled (2 is computed as 1)
    float sunspot_number = 0;   // R12 the model computes with (foF2: at most 150)
    float flux = 0;             // 10.7 cm flux in effect
};

}  // namespace ionoplan
