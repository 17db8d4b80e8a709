// The month record of a world-map run and the settling of its solar index.
//
// Notation: R12 the twelve-month smoothed sunspot number (dimensionless),
// FLUX the 10.7 cm solar radio flux (10^-22 W m^-2 Hz^-1). Exactly one of the
// two is "given" (printed in the headings); the other is derived from it with
// the conversions of the solar model (flux_from_r12, r12_from_flux).
#pragma once

#include <cstdint>

#include "model/characteristic_table.h"

namespace ionoplan {

// The codes of MonthSpec::index_kind: which solar index the headings print.
inline constexpr int32_t R12_GIVEN_CODE = 1;
inline constexpr int32_t FLUX_GIVEN_CODE = 2;

struct MonthSpec {
    int32_t month;       // 1..12
    char year_text[4];   // printed after the month name; not interpreted
    float r12;           // sunspot number R12, as read or derived
    float flux;          // 10.7 cm flux, as read or derived
    int32_t index_kind;  // R12_GIVEN_CODE or FLUX_GIVEN_CODE, set by settle_solar_index (0 before)
    float index_value;   // the value of the given index, printed in the headings
};

// given_index
// Given: a settled spec. Returns: which index the month record gave.
inline SolarIndexKind given_index(const MonthSpec& spec) {
    return spec.index_kind == FLUX_GIVEN_CODE ? SolarIndexKind::Flux : SolarIndexKind::R12;
}

// settle_solar_index
// Given: spec as read (r12, flux), or as an earlier settling left it.
// Returns: spec.index_kind and index_value (the given index, for the
// headings); r12 and flux replaced by the settled pair; solar_state.flux
// set to the flux in effect for the model.
// Notes: R12 if not 0 (FLUX derived from it), else FLUX if not 0 (R12
// derived from it), else R12 = 0 and FLUX derived from 0. Called after every
// characteristic record: a derived R12 replaces the zero that was read, so a
// further request of the same month record takes the R12 branch with it.
void settle_solar_index(MonthSpec& spec);

}  // namespace ionoplan
