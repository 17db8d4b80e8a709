// Geomagnetic field (degree-6 spherical-harmonic model) giving the modified
// dip of a place, and the geomagnetic latitude in a centred-dipole frame.
//
// Notation (all single precision):
//   N, M     degree 1..6 and order 0..N of the harmonic expansion
//   g, h     Gauss coefficients of the fixed field model, gauss; the degree-1
//            zonal coefficient is positive, so Z comes out positive downward
//   K(N, M)  recursion constant of the Gauss-normalised associated Legendre
//            functions, ((N-1)^2 - M^2) / ((2N-1)(2N-3)), for N >= 2, M <= N-2
//   I        dip (inclination) of the field, rad, positive downward
//   modip    modified dip atan(I / sqrt(cos(latitude))), rad
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

// Position of (N, M) in the triangular coefficient tables: degree 1 first,
// orders 0..N within a degree.
constexpr int32_t field_coeff_index(int32_t n, int32_t m) { return n * (n + 1) / 2 - 1 + m; }

// Position of (N, M) in LEGENDRE_RECURSION: degree 2 first, orders 0..N-2.
constexpr int32_t legendre_recursion_index(int32_t n, int32_t m) { return (n - 2) * (n - 1) / 2 + m; }

inline constexpr int32_t FIELD_MAX_DEGREE = 6;

// Gauss coefficients g(N, M), gauss, rows N = 1..6, M = 0..N.
inline constexpr float FIELD_COEFF_G[] = {
    0.304112f,  0.021474f,                                                             // N = 1
    0.024035f,  -0.051253f, -0.013381f,                                                // N = 2
    -0.031518f, 0.06213f,   -0.024898f, -0.006496f,                                    // N = 3
    -0.041794f, -0.045298f, -0.021795f, 0.007008f,  -0.002044f,                        // N = 4
    0.016256f,  -0.034407f, -0.019447f, -0.000608f, 0.002775f,  0.000697f,             // N = 5
    -0.019523f, -0.004853f, 0.003212f,  0.021413f,  0.001051f,  0.000227f, 0.001115f,  // N = 6
};

// Gauss coefficients h(N, M), gauss, same layout (h(N, 0) is always 0).
inline constexpr float FIELD_COEFF_H[] = {
    0.0f, -0.057989f,                                                       // N = 1
    0.0f, 0.033124f,  -0.001579f,                                           // N = 2
    0.0f, 0.01487f,   -0.004075f, 0.00021f,                                 // N = 3
    0.0f, -0.011825f, 0.010006f,  0.00043f,   0.001385f,                    // N = 4
    0.0f, -0.000796f, -0.002f,    0.004597f,  0.002421f,  -0.001218f,       // N = 5
    0.0f, -0.005758f, -0.008735f, -0.003406f, -0.000118f, -0.001116f, -0.000325f,  // N = 6
};

// K(N, M) as stored single-precision values; six of them are one bit away
// from the correctly rounded quotient and are kept that way on purpose, so
// that every build gives the same field.
inline constexpr float LEGENDRE_RECURSION[] = {
    0.33333334f,                                                  // N = 2
    0.26666668f, 0.2f,                                            // N = 3
    0.25714287f, 0.22857141f, 0.14285713f,                        // N = 4
    0.25396824f, 0.23809522f, 0.1904762f,  0.11111111f,           // N = 5
    0.25252524f, 0.24242423f, 0.2121212f,  0.16161616f, 0.09090909f,  // N = 6
};

static_assert(std::size(FIELD_COEFF_G) == static_cast<std::size_t>(field_coeff_index(FIELD_MAX_DEGREE, FIELD_MAX_DEGREE) + 1),
              "27 coefficients g(N, M) for N = 1..6");
static_assert(std::size(FIELD_COEFF_H) == std::size(FIELD_COEFF_G), "one h(N, M) for each g(N, M)");
static_assert(std::size(LEGENDRE_RECURSION) ==
                  static_cast<std::size_t>(legendre_recursion_index(FIELD_MAX_DEGREE, FIELD_MAX_DEGREE - 2) + 1),
              "15 recursion constants K(N, M) for N = 2..6, M = 0..N-2");

// Floor of the sine of the colatitude: keeps the eastward component finite
// at the geographic poles.
inline constexpr float MIN_SIN_COLATITUDE = 1e-6f;

// North pole of the centred dipole used for the geomagnetic latitude, degrees.
inline constexpr float DIPOLE_POLE_LAT_DEG = 78.3f;
inline constexpr float DIPOLE_POLE_LONG_DEG = 291.0f;

// compute_geomagnetic_field: modified dip of a place from the field model.
// In: height_km (km above the Earth), lat_deg (degrees, north positive),
// long_deg (degrees, east positive, any range).
// Out: modip_rad, the modified dip in radians, with the sign of the dip.
// Shared records: reads model_constants only.
void compute_geomagnetic_field(const float& height_km, const float& lat_deg, const float& long_deg,
                               float& modip_rad);

// The angles the field model took the sine and cosine of, in radians (the
// degree arguments times DEG_TO_RAD), with their sines and cosines.
struct FieldAngles {
    float lat_rad, sin_lat, cos_lat;
    float long_rad, sin_long, cos_long;
    float modip_rad, sin_modip;  // the result and cr_sinf of it
};

// compute_geomagnetic_field on values, returning the modified dip (rad), and
// the angles it used, so that a caller with the same angle in radians need
// not take its sine or cosine again. Touches no shared record.
float compute_field_modip(float height_km, float lat_deg, float long_deg, FieldAngles& angles);

// compute_geomagnetic_latitude: latitude in the centred-dipole frame.
// In: lat_rad, long_rad (radians, north and east positive).
// Out: geomagnetic_lat_deg (degrees, -90..90).
// Shared records: reads model_constants only.
void compute_geomagnetic_latitude(const float& lat_rad, const float& long_rad, float& geomagnetic_lat_deg);

// compute_field_intensity: the total intensity sqrt(X^2 + Y^2 + Z^2) of the
// same field model, gauss, at height_km above the place (lat_deg north,
// long_deg east, degrees), from the components the modified dip is made of
// (geomagnetic_intensity.cpp). Touches no shared record.
float compute_field_intensity(float height_km, float lat_deg, float long_deg);
