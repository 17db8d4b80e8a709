/*
 * Settles a month's solar index in its spec, then publishes the flux to the shared solar_state.
 */
#include "korva/month_spec.h"

#include "model/records.h"
#include "model/solar.h"

namespace ionoplan {

void settle_solar_index(MonthSpec& spec) {
    const SolarIndexValues settled = settle_solar_index_values(spec.r12, spec.flux);
    spec.index_kind = settled.given == SolarIndexKind::Flux ? FLUX_GIVEN_CODE : R12_GIVEN_CODE;
    // Taken before the pair is replaced below, so it keeps the incoming number; with both 0 it is
    // R12, 0.
    spec.index_value = settled.given == SolarIndexKind::Flux ? spec.flux : spec.r12;
    spec.r12 = settled.r12;
    spec.flux = settled.flux;
    solar_state.flux = spec.flux;
}

}  // namespace ionoplan
