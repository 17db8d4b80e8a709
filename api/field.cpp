#include "ionoplan/field.h"

#include "model/geomagnetic.h"
#include "model/maps.h"
#include "model/records.h"

namespace ionoplan {

// Answers point queries with the model's geomagnetic routines, so callers get the values the model
// itself computes; the build stops if the public field height and the maps' height ever differ.
static_assert(MAP_FIELD_HEIGHT_KM == FIELD_HEIGHT_KM, "the library's field height is the maps' own");

float modified_dip_deg(float lat_deg, float lon_deg) noexcept {
    FieldAngles angles{};
    // The call fills angles as well, which is dropped here; only the returned angle is converted
    // to degrees.
    return compute_field_modip(FIELD_HEIGHT_KM, lat_deg, lon_deg, angles) * model_constants.RAD_TO_DEG;
}

float field_intensity_gauss(float lat_deg, float lon_deg, float height_km) noexcept {
    return compute_field_intensity(height_km, lat_deg, lon_deg);
}

float gyrofrequency_mhz(float lat_deg, float lon_deg, float height_km) noexcept {
    return GYROFREQUENCY_MHZ_PER_GAUSS * compute_field_intensity(height_km, lat_deg, lon_deg);
}

}  // namespace ionoplan
