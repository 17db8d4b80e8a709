// Geomagnetic field (degree-6 spherical-harmonic model) giving the modified
// dip of a place, and the geomagnetic latitude in a centred-dipole frame.
#pragma once

// In: height_km (km above the Earth), lat_deg (degrees, north positive),
// long_deg (degrees, east positive, any range).
// Out: modip_rad, the modified dip in radians, with the sign of the dip.
void compute_geomagnetic_field(const float& height_km, const float& lat_deg, const float& long_deg,
                               float& modip_rad);

// In: lat_rad, long_rad (radians, east positive). Out: geomagnetic_lat_deg.
void compute_geomagnetic_latitude(const float& lat_rad, const float& long_rad, float& geomagnetic_lat_deg);
