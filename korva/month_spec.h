// The month record of a world-map run and the settling of its solar index.
#pragma once

#include <cstdint>

struct MonthSpec {
    int32_t month;       // 1..12
    char year_text[4];   // printed after the month name; not interpreted
    float r12;           // sunspot number R12, as read or derived
    float flux;          // 10.7 cm flux, as read or derived
    int32_t index_kind;  // 1 R12 given ("R12 "), 2 FLUX given ("FLUX")
    float index_value;   // the value of the given index, printed in the headings
};

// After every characteristic record: R12 if not 0 (FLUX derived from it),
// else FLUX if not 0 (R12 replaced by the R12 derived from it), else R12 = 0
// and FLUX derived from 0. Also stores the flux in solar_state.flux.
void settle_solar_index(MonthSpec& spec);
