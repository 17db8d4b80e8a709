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
    const SolarIndexValues settled = settle_solar_index_values(spec.r12, spec.flux);
    // The given value is printed in the headings. A derived R12 replaces the
    // zero that was read, so a further request of the same month record
    // takes the R12 branch with that R12.
    spec.index_kind = settled.flux_given ? 2 : 1;
    spec.index_value = settled.flux_given ? spec.flux : spec.r12;
    spec.r12 = settled.r12;
    spec.flux = settled.flux;
    solar_state.flux = spec.flux;
}
