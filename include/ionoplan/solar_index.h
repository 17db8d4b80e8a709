// The solar index of a month: the twelve-month smoothed sunspot number R12
// and the 10.7 cm solar radio flux FLUX (solar flux units,
// 1e-22 W m^-2 Hz^-1), one given and the other derived from it.
//
// The sunspot scale. The coefficient maps were fitted to the version 1
// international sunspot number (the series before 2015), and every R12 here
// is on that scale. Since July 2015 the sunspot index centre (SILSO, Royal
// Observatory of Belgium) publishes version 2: the recalibration dropped the
// 0.6 factor of the old series (Wolfer's scale) and corrected its 1947 jump,
// so that after 1947 version 2 values are about 1.4 times version 1. HF
// prediction users take R12(v1) = 0.7 x R12(v2); R12Version2 does that.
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

// R12(v1) = V2_RATIO x R12(v2): the ratio HF prediction users apply to a
// version 2 sunspot number.
inline constexpr float V2_RATIO = 0.7f;

// A sunspot number on the version 2 scale, as published since 2015, with the
// ratio that takes it to the version 1 scale of the maps. A named argument:
//   index_from_r12(ionoplan::R12Version2{.r12_v2 = 150.0f})
//   index_from_r12(ionoplan::R12Version2{.r12_v2 = 150.0f, .v2_ratio = 0.6f})
struct R12Version2 {
    float r12_v2 = 0.0f;         // version 2 R12
    float v2_ratio = V2_RATIO;   // R12(v1) / R12(v2), above 0 and at most 1
};

// R12(v1) = v2_ratio x R12(v2), and its inverse R12(v2) = R12(v1) / v2_ratio
// (single precision, one rounding each). No checks.
float r12_v1_from_v2(float r12_v2, float v2_ratio = V2_RATIO) noexcept;
float r12_v2_from_v1(float r12_v1, float v2_ratio = V2_RATIO) noexcept;

// Throws Error when a ratio is not a finite number above 0 and at most 1.
void check_v2_ratio(float v2_ratio);

// The index of a version 2 R12: index_from_r12(r12_v1_from_v2(...)), after
// checking the ratio.
SolarIndex index_from_r12(const R12Version2& r12);

// settle_solar_index with the R12 given on the version 2 scale: a version 2
// R12 that is not 0 is converted first; 0 leaves FLUX to be used.
SolarIndex settle_solar_index(const R12Version2& r12, float flux);

}  // namespace ionoplan
