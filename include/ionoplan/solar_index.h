// The solar index of a month: the twelve-month smoothed sunspot number R12
// and the 10.7 cm solar radio flux FLUX (solar flux units,
// 1e-22 W m^-2 Hz^-1), one given and the other derived from it.
#pragma once

namespace ionoplan {

enum class IndexKind {
    R12,   // R12 was given, FLUX derived from it
    Flux,  // FLUX was given, R12 derived from it
};

struct SolarIndex {
    float r12;          // sunspot number in effect (before any characteristic's limit)
    float flux;         // 10.7 cm flux in effect, solar flux units
    IndexKind given;    // which of the two was given
};

// FLUX = 0.00089 R12^2 + 0.728 R12 + 63.75 (no clamping).
float flux_from_r12(float r12) noexcept;

// R12 = sqrt(1123 FLUX + 95524) - 408.8 (no clamping); FLUX below
// -95524/1123 (about -85.06) gives -408.8.
float r12_from_flux(float flux) noexcept;

// Settles the index as the report programs settle a month record: R12 when
// it is not 0 (FLUX derived from it), else FLUX when it is not 0 (R12
// derived from it), else R12 = 0 with FLUX 63.75.
// Throws Error when a value is not a finite number or a given FLUX is below
// -85.06, for which R12 has no value.
SolarIndex settle_solar_index(float r12, float flux);

// An index given as R12 (FLUX derived), or as FLUX (R12 derived); the same
// checks as settle_solar_index.
SolarIndex index_from_r12(float r12);
SolarIndex index_from_flux(float flux);

}  // namespace ionoplan
