// Geomagnetic field model (modified dip) and centred-dipole latitude.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>

#include "model/geomagnetic.h"
#include "tests/model/model_test_support.h"

namespace {

constexpr float FIELD_HEIGHT = 300.0f;

float modip_at(float lat_deg, float long_deg) {
    float modip_rad = 0.0f;
    compute_geomagnetic_field(FIELD_HEIGHT, lat_deg, long_deg, modip_rad);
    return modip_rad;
}

// The dip I undone from the modified dip: modip = atan(I / sqrt(s)).
float dip_deg_from_modip(float modip_rad, float lat_deg) {
    const float sin_colat = std::fmax(std::cos(lat_deg * DEG), MIN_SIN_COLATITUDE);
    return std::tan(modip_rad) * std::sqrt(sin_colat) * RAD;
}

float geomagnetic_lat_at(float lat_rad, float long_rad) {
    float result = 0.0f;
    compute_geomagnetic_latitude(lat_rad, long_rad, result);
    return result;
}

// Row checks of the coefficient tables in millionths of a gauss, summed by
// hand from the published rows: plain sum and sum weighted by M + 1 (which
// also catches two values exchanged within a row).
struct FieldRowSums {
    int32_t degree;
    int64_t g_sum;
    int64_t g_weighted;
    int64_t h_sum;
    int64_t h_weighted;
};

constexpr FieldRowSums FIELD_ROW_SUMS[] = {
    {1, 325586, 347060, -57989, -115978}, {2, -40599, -118614, 31545, 61511},
    {3, -782, -7936, 11005, 18355},       {4, -103923, -179963, -4, 15013},
    {5, -34734, -95274, 3004, 15593},     {6, 2642, 80481, -19458, -60906},
};

int64_t micro_gauss(float value) { return static_cast<int64_t>(std::llround(static_cast<double>(value) * 1e6)); }

TEST(GeomagneticTables, CoefficientRowsMatchTheirHandSums) {
    for (const FieldRowSums& row : FIELD_ROW_SUMS) {
        int64_t g_sum = 0, g_weighted = 0, h_sum = 0, h_weighted = 0;
        for (int32_t m = 0; m <= row.degree; ++m) {
            const int64_t g = micro_gauss(FIELD_COEFF_G[field_coeff_index(row.degree, m)]);
            const int64_t h = micro_gauss(FIELD_COEFF_H[field_coeff_index(row.degree, m)]);
            g_sum += g;
            g_weighted += (m + 1) * g;
            h_sum += h;
            h_weighted += (m + 1) * h;
        }
        EXPECT_EQ(g_sum, row.g_sum) << "g, degree " << row.degree;
        EXPECT_EQ(g_weighted, row.g_weighted) << "g weighted, degree " << row.degree;
        EXPECT_EQ(h_sum, row.h_sum) << "h, degree " << row.degree;
        EXPECT_EQ(h_weighted, row.h_weighted) << "h weighted, degree " << row.degree;
    }
}

TEST(GeomagneticTables, SpotValuesAtTheCornersOfTheTriangle) {
    EXPECT_EQ(FIELD_COEFF_G[field_coeff_index(1, 0)], 0.304112f);
    EXPECT_EQ(FIELD_COEFF_H[field_coeff_index(1, 1)], -0.057989f);
    EXPECT_EQ(FIELD_COEFF_G[field_coeff_index(6, 0)], -0.019523f);
    EXPECT_EQ(FIELD_COEFF_G[field_coeff_index(6, 6)], 0.001115f);
    EXPECT_EQ(FIELD_COEFF_H[field_coeff_index(6, 6)], -0.000325f);
    for (int32_t n = 1; n <= FIELD_MAX_DEGREE; ++n) {
        EXPECT_EQ(FIELD_COEFF_H[field_coeff_index(n, 0)], 0.0f) << "h(" << n << ", 0)";
    }
}

TEST(GeomagneticTables, RecursionConstantsAreTheQuotientWithinOneUlpAndSixAreNotRounded) {
    int32_t not_correctly_rounded = 0;
    for (int32_t n = 2; n <= FIELD_MAX_DEGREE; ++n) {
        for (int32_t m = 0; m <= n - 2; ++m) {
            const double quotient =
                static_cast<double>((n - 1) * (n - 1) - m * m) / static_cast<double>((2 * n - 1) * (2 * n - 3));
            const float rounded = static_cast<float>(quotient);
            const float stored = LEGENDRE_RECURSION[legendre_recursion_index(n, m)];
            const float one_ulp = std::nextafter(rounded, 1.0f) - rounded;
            EXPECT_LE(std::fabs(stored - rounded), one_ulp)
                << "K(" << n << ", " << m << "): want " << rounded << ", got " << stored << ", difference "
                << stored - rounded;
            if (stored != rounded) ++not_correctly_rounded;
        }
    }
    // The stored digits are kept as published, not recomputed.
    EXPECT_EQ(not_correctly_rounded, 6);
}

struct DipCase {
    float lat_deg;
    float long_deg;
    float want_dip_deg;
    float dip_tol_deg;
};

TEST(GeomagneticField, DipAtKnownPlaces) {
    const DipCase cases[] = {
        {50.0f, 0.0f, 65.6f, 0.05f},
        {0.0f, 0.0f, -18.2f, 0.05f},
    };
    for (const DipCase& c : cases) {
        const float modip = modip_at(c.lat_deg, c.long_deg);
        const float dip = dip_deg_from_modip(modip, c.lat_deg);
        EXPECT_NEAR(dip, c.want_dip_deg, c.dip_tol_deg) << "dip at " << c.lat_deg << ", " << c.long_deg;
        EXPECT_EQ(std::signbit(modip), std::signbit(dip)) << "modip has the sign of the dip";
    }
    EXPECT_NEAR(modip_at(0.0f, 0.0f), -0.307f, 0.0005f) << "modified dip at the equator, longitude 0";
}

// Independent reference: the field as the gradient of its internal
// potential, in double precision, with the Legendre functions of the standard
// library (Gauss normalisation P(n, m) = (n - m)! / (2n - 1)!! times the
// standard associated function), the longitude harmonics taken directly and
// the colatitude derivative by central differences.
double gauss_legendre(int n, int m, double colat) {
    double odd_factorial = 1.0;
    for (int k = 2 * n - 1; k > 1; k -= 2) odd_factorial *= k;
    double factorial = 1.0;
    for (int k = 2; k <= n - m; ++k) factorial *= k;
    return factorial / odd_factorial * std::assoc_legendre(n, m, std::cos(colat));
}

double reference_modip_rad(double height_km, double lat_deg, double long_deg) {
    const double pi = 3.14159265358979323846;
    const double earth_radius = 6371.2;
    const double colat = (90.0 - lat_deg) * pi / 180.0;
    const double lon = long_deg * pi / 180.0;
    const double ratio = earth_radius / (earth_radius + height_km);
    const double step = 1e-6;
    // With the table's sign convention (first zonal coefficient positive)
    // the components are Z = sum (n+1) q T P, X = -sum q T dP/dcolat,
    // Y = sum q m (h cos - g sin) P / sin(colat), q = ratio^(n+2).
    double z = 0.0, x = 0.0, y = 0.0;
    for (int n = 1; n <= FIELD_MAX_DEGREE; ++n) {
        const double q = std::pow(ratio, n + 2);
        for (int m = 0; m <= n; ++m) {
            const double g = FIELD_COEFF_G[field_coeff_index(n, m)];
            const double h = FIELD_COEFF_H[field_coeff_index(n, m)];
            const double t = g * std::cos(m * lon) + h * std::sin(m * lon);
            const double p = gauss_legendre(n, m, colat);
            const double dp = (gauss_legendre(n, m, colat + step) - gauss_legendre(n, m, colat - step)) / (2 * step);
            z += (n + 1) * q * t * p;
            x -= q * t * dp;
            y += q * m * (h * std::cos(m * lon) - g * std::sin(m * lon)) * p / std::sin(colat);
        }
    }
    const double dip = std::atan(z / std::hypot(x, y));
    return std::atan(dip / std::sqrt(std::sin(colat)));
}

TEST(GeomagneticField, AgreesWithTheFieldPotentialOverTheGlobe) {
    for (float lat_deg = -80.0f; lat_deg <= 80.0f; lat_deg += 10.0f) {
        for (float long_deg = -180.0f; long_deg <= 360.0f; long_deg += 30.0f) {
            const float want = static_cast<float>(reference_modip_rad(FIELD_HEIGHT, lat_deg, long_deg));
            const float got = modip_at(lat_deg, long_deg);
            EXPECT_NEAR(got, want, 2e-6f) << "modip at " << lat_deg << ", " << long_deg << " (rad)";
        }
    }
}

TEST(GeomagneticField, PolesAreFiniteAndNearlyVertical) {
    const float tol_rad = 0.05f * DEG;
    const float north = modip_at(90.0f, 0.0f);
    const float south = modip_at(-90.0f, 0.0f);
    ASSERT_TRUE(std::isfinite(north));
    ASSERT_TRUE(std::isfinite(south));
    EXPECT_NEAR(north, model_constants.HALF_PI, tol_rad);
    EXPECT_NEAR(south, -model_constants.HALF_PI, tol_rad);
    // Any longitude at the pole.
    for (float long_deg : {-180.0f, 45.0f, 123.0f, 291.0f}) {
        EXPECT_NEAR(modip_at(90.0f, long_deg), model_constants.HALF_PI, tol_rad) << long_deg;
        EXPECT_NEAR(modip_at(-90.0f, long_deg), -model_constants.HALF_PI, tol_rad) << long_deg;
    }
}

TEST(GeomagneticField, WesternLongitudeAsNegativeMatchesEastern) {
    for (float lat_deg : {-60.0f, -20.0f, 0.0f, 35.0f, 70.0f}) {
        const float west = modip_at(lat_deg, -75.0f);
        const float east = modip_at(lat_deg, 285.0f);
        EXPECT_NEAR(west, east, 2e-5f) << "latitude " << lat_deg;
    }
    EXPECT_NEAR(modip_at(40.0f, -180.0f), modip_at(40.0f, 180.0f), 2e-5f);
    EXPECT_NEAR(modip_at(40.0f, 10.0f), modip_at(40.0f, 370.0f), 2e-5f);
}

struct GeomagneticLatCase {
    float lat_deg;
    float long_deg;
    float want_deg;
    float tol_deg;
};

TEST(GeomagneticLatitude, KnownPlaces) {
    const GeomagneticLatCase cases[] = {
        {0.0f, 111.0f, -11.7f, 0.05f},
        {50.0f, 0.0f, 52.8f, 0.05f},
        {0.0f, 0.0f, 4.17f, 0.005f},
        {-78.3f, 111.0f, -90.0f, 0.03f},  // the opposite (southern) dipole pole
    };
    for (const GeomagneticLatCase& c : cases) {
        EXPECT_NEAR(geomagnetic_lat_at(c.lat_deg * DEG, c.long_deg * DEG), c.want_deg, c.tol_deg)
            << "at " << c.lat_deg << ", " << c.long_deg;
    }
}

TEST(GeomagneticLatitude, AtAndAroundTheDipolePoleNeverLeavesTheArcsineDomain) {
    // Near the pole the sine is 1 to within rounding and may come out just
    // above it; the result must stay a number. asin is steep there, so
    // single precision gives 90 degrees only to about 0.03 degree.
    const float pole_lat = DIPOLE_POLE_LAT_DEG * DEG;
    const float pole_long = DIPOLE_POLE_LONG_DEG * DEG;
    float lat = pole_lat;
    for (int i = 0; i < 8; ++i) lat = std::nextafter(lat, 0.0f);
    for (int i = 0; i < 16; ++i, lat = std::nextafter(lat, 2.0f)) {
        float lon = pole_long;
        for (int j = 0; j < 8; ++j) lon = std::nextafter(lon, 0.0f);
        for (int j = 0; j < 16; ++j, lon = std::nextafter(lon, 10.0f)) {
            const float g = geomagnetic_lat_at(lat, lon);
            ASSERT_TRUE(std::isfinite(g)) << "at " << lat << ", " << lon;
            EXPECT_NEAR(g, 90.0f, 0.03f) << "at " << lat << ", " << lon;
        }
    }
    // Same pole with the longitude given west of Greenwich.
    EXPECT_NEAR(geomagnetic_lat_at(pole_lat, -69.0f * DEG), 90.0f, 0.03f);
}

}  // namespace
