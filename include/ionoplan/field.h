// The model's own geomagnetic field at a place, as the maps use it.
#pragma once

namespace ionoplan {

// The height, km, at which the maps take the field.
inline constexpr float MAP_FIELD_HEIGHT_KM = 300.0f;

// The modified dip of the field at the maps' height, degrees: atan(I /
// sqrt(cos latitude)) of the dip I, with the sign of the dip (positive where
// the field points down, north of the dip equator). Latitude in degrees
// north (-90..90), longitude in degrees east (any value). The dip equator is
// where it changes sign. Never throws; NaN in, NaN out.
float modified_dip_deg(float lat_deg, float lon_deg) noexcept;

}  // namespace ionoplan
