// One value of a characteristic at a place and time.
#pragma once

namespace ionoplan {

struct Value {
    // The value in the unit of the characteristic (MHz, km, or M(3000)F2
    // rounded to 0.05); for characteristic 2 the median foF2.
    float median = 0.0f;
    // Characteristic 2 only (has_deciles): the lower and upper decile of
    // foF2, MHz, the median times the decile ratios of the place and time.
    float lower = 0.0f;
    float upper = 0.0f;
    bool has_deciles = false;
};

}  // namespace ionoplan
