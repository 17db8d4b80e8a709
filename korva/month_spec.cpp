// Settling the solar index of a month record.
//
// Notation: R12 the twelve-month smoothed sunspot number (dimensionless),
// FLUX the 10.7 cm solar radio flux (10^-22 W m^-2 Hz^-1). Exactly one of the
// two is "given" (printed in the headings); the other is derived from it with
// the conversions of the solar model (flux_from_r12, r12_from_flux).
#include "month_spec.h"

#include "records.h"
#include "solar.h"

// settle_solar_index
// In/out: spec.r12, spec.flux (the derived one is replaced).
// Out: spec.index_kind, spec.index_value.
// Writes: solar_state.flux (the flux in effect for the model).
void settle_solar_index(MonthSpec& spec) {
    if (spec.r12 != 0.0f) {
        spec.index_kind = 1;
        spec.index_value = spec.r12;
        spec.flux = flux_from_r12(spec.r12);
    } else if (spec.flux != 0.0f) {
        // The derived R12 replaces the zero that was read, so a further request
        // of the same month record takes the first branch with that R12.
        spec.index_kind = 2;
        spec.index_value = spec.flux;
        spec.r12 = r12_from_flux(spec.flux);
    } else {
        spec.index_kind = 1;
        spec.index_value = 0.0f;
        const float zero = 0.0f;
        spec.flux = flux_from_r12(zero);
    }
    solar_state.flux = spec.flux;
}
