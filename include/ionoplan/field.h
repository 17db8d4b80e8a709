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

// The total intensity of the same field, gauss, at height_km above the
// place (degrees as above). Never throws; NaN in, NaN out.
float field_intensity_gauss(float lat_deg, float lon_deg, float height_km = MAP_FIELD_HEIGHT_KM) noexcept;

// Electron gyrofrequency per gauss of field, MHz (e B / (2 pi m_e): 2.80 MHz
// per gauss), as the HF-circuit method takes it.
inline constexpr float GYROFREQUENCY_MHZ_PER_GAUSS = 2.8f;

// The electron gyrofrequency at height_km above the place, MHz:
// 2.8 x field_intensity_gauss.
float gyrofrequency_mhz(float lat_deg, float lon_deg, float height_km = MAP_FIELD_HEIGHT_KM) noexcept;

}  // namespace ionoplan
