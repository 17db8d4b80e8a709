#include "korva/month_spec.h"

#include "records.h"
#include "solar.h"

void settle_solar_index(MonthSpec& spec) {
    const SolarIndexValues settled = settle_solar_index_values(spec.r12, spec.flux);
    const GivenIndex given = settled.flux_given ? GivenIndex::Flux : GivenIndex::R12;
    spec.index_kind = static_cast<int32_t>(given);
    spec.index_value = given == GivenIndex::Flux ? spec.flux : spec.r12;
    spec.r12 = settled.r12;
    spec.flux = settled.flux;
    solar_state.flux = spec.flux;
}
