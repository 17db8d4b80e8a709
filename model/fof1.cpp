// F1-layer critical frequency.
//
// Notation (single precision):
//   g        absolute geomagnetic latitude, degrees (centred dipole)
//   R12      sunspot number in effect (run_state.sunspot_number)
//   chi      solar zenith angle, rad
//   chi_m    highest zenith angle with an F1 layer, degrees:
//            50 + 0.348 g - (0.113 - 0.00161 g) R12
//   fs0      scale at R12 = 0, MHz: 4.35 + 0.0058 g - 0.00012 g^2
//   fs100    scale at R12 = 100, MHz: 5.35 + 0.011 g - 0.00023 g^2
//   fs       linear in R12 through fs0 and fs100, extended without limit
//   n        exponent 0.093 + 0.00461 g - 0.000054 g^2 + 0.00031 R12
//   foF1     fs (cos chi)^n, MHz
// The polynomials are an empirical fit of monthly median foF1 in
// geomagnetic latitude and sunspot number.

#include "fof1.h"

#include <cmath>

#include "model/crmath.h"
#include "model/geomagnetic.h"
#include "model/records.h"
#include "model/numeric.h"

void compute_fof1_with(float latitude, float longitude, float zenith_angle, float r12, float& fof1) {
    fof1 = 0.0f;

    float geomagnetic_lat_deg;
    compute_geomagnetic_latitude(latitude, longitude, geomagnetic_lat_deg);
    const float g = std::fabs(geomagnetic_lat_deg);

    const float limit_deg = 0.348f * g - (0.113f - 0.00161f * g) * r12 + 50.0f;
    // A zenith angle equal to the limit still has an F1 layer.
    if (limit_deg * model_constants.DEG_TO_RAD < zenith_angle) return;

    // Near the geomagnetic poles at very high R12 the limit passes 90 deg;
    // below the horizon there is no F1 layer either (and a negative cosine
    // has no real fractional power).
    const float cos_zenith = cr_cosf(zenith_angle);
    if (cos_zenith <= 0.0f) return;

    const float scale0_mhz = (0.0058f - 0.00012f * g) * g + 4.35f;
    const float scale100_mhz = (0.011f - 0.00023f * g) * g + 5.35f;
    const float scale_mhz = (scale100_mhz - scale0_mhz) * r12 * 0.01f + scale0_mhz;
    const float exponent = (0.00461f - 0.000054f * g) * g + 0.00031f * r12 + 0.093f;

    fof1 = scale_mhz * real_power(cos_zenith, exponent);
}
