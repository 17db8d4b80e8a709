// model/crmath against MPFR: every result must be the correctly rounded float
// (zero tolerance). Per function 10^6 random arguments with a fixed seed over
// the function's stated range (sin, cos, tan, atan: random bit patterns, so
// every exponent up to the largest floats) plus the edges: +-0, subnormals,
// the floats nearest multiples of pi/2, the angles the model's series and
// solar geometry form, asin/acos at and next to +-1, pow with integer and
// half-integer exponents and the model's bases and exponents, exp overflow
// and underflow, NaN and infinities; atan2 over pairs (every sign and
// special, ratios from subnormal to overflowing results, the path geometry's
// arguments), cbrt at exact cubes and next to cubes of midpoints; and the
// arguments that reach each function's double-double fallback. The
// hand-picked and the fallback arguments are data files beside this test
// (tests/crmath/cases/).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/crmath.h"
#include "tests/crmath/case_file.h"
#include "tests/crmath/mpfr_reference.h"

namespace {

constexpr int RANDOM_COUNT = 1000000;

const CaseFile& edges() {
    static const CaseFile file(CRMATH_CASES_DIR "/edges.txt");
    return file;
}
const CaseFile& fallbacks() {
    static const CaseFile file(CRMATH_CASES_DIR "/fallback.txt");
    return file;
}

// Checks every argument (pairs for pow) and reports the first mismatches.
class Checker {
public:
    explicit Checker(CrFunction f) : f_(f) {}
    void operator()(float x, float y = 0.0f) {
        ++count_;
        const float want = reference_(f_, x, y);
        const float got = cr_evaluate(f_, x, y);
        bool ok = same_float(got, want);
        if (f_ == CrFunction::Sin || f_ == CrFunction::Cos) {
            float s, c;
            cr_sincosf(x, s, c);
            ok = ok && same_float(f_ == CrFunction::Sin ? s : c, want);
        }
        if (!ok && ++mismatches_ <= 10) {
            std::ostringstream text;
            text << std::hexfloat << cr_function_name(f_) << "(" << x;
            if (f_ == CrFunction::Pow || f_ == CrFunction::PowUnitBase || f_ == CrFunction::Atan2) text << ", " << y;
            text << ") = " << got << ", correctly rounded " << want;
            ADD_FAILURE() << text.str();
        }
    }
    ~Checker() {
        EXPECT_EQ(mismatches_, 0u) << "of " << count_ << " arguments";
        EXPECT_GE(count_, static_cast<uint64_t>(RANDOM_COUNT)) << "fewer arguments than intended";
    }

private:
    CrFunction f_;
    MpfrReference reference_;
    uint64_t count_ = 0;
    uint64_t mismatches_ = 0;
};

// The specials every one-argument function sees.
std::vector<float> common_edges() {
    std::vector<float> v;
    for (float x : edges().values("one_argument")) {
        v.push_back(x);
        v.push_back(-x);
    }
    for (uint32_t b = 1; b < 0x00800000u; b = b * 3 + 1) v.push_back(float_of(b));  // subnormals
    return v;
}

// Appends the float nearest pi * multiple (t: scratch) and its three
// neighbours either side, and their negatives; nothing where it overflows.
void add_near_pi_multiple(std::vector<float>& v, const mpfr_t pi, mpfr_t t, double multiple) {
    mpfr_mul_d(t, pi, multiple, MPFR_RNDN);
    const float f = mpfr_get_flt(t, MPFR_RNDN);
    if (!std::isfinite(f)) return;
    const uint32_t b = bits_of(f);
    for (int d = -3; d <= 3; ++d) {
        v.push_back(float_of(b + d));
        v.push_back(-float_of(b + d));
    }
}

// Floats nearest k pi/2 and their neighbours, for k small and large.
std::vector<float> near_multiples_of_half_pi() {
    std::vector<float> v;
    mpfr_t pi, t;
    mpfr_init2(pi, 300);
    mpfr_init2(t, 300);
    mpfr_const_pi(pi, MPFR_RNDN);
    auto add_near = [&](double k) { add_near_pi_multiple(v, pi, t, k * 0.5); };
    for (int k = 1; k <= 20000; ++k) add_near(k);
    for (double k = 20000; k < 1e38; k *= 1.37) add_near(std::floor(k));
    mpfr_clear(pi);
    mpfr_clear(t);
    return v;
}

// Floats nearest odd multiples of pi/128 (where the reduction below 2^20
// passes from one table angle to the next and the table's terms cancel
// most), for small and large multiples, and the neighbours of 2^20, where
// the reduction changes.
std::vector<float> near_table_cell_edges() {
    std::vector<float> v;
    mpfr_t pi, t;
    mpfr_init2(pi, 300);
    mpfr_init2(t, 300);
    mpfr_const_pi(pi, MPFR_RNDN);
    auto add_near = [&](double k) { add_near_pi_multiple(v, pi, t, k / 128.0); };
    for (int k = 1; k <= 40001; k += 2) add_near(k);
    for (double k = 40001; k < 0x1p20 * 128 / 3.15; k = 2 * std::floor(k * 0.6) + 1) add_near(k);
    for (int d = -3; d <= 3; ++d) {
        v.push_back(float_of(bits_of(0x1p20f) + d));
        v.push_back(-float_of(bits_of(0x1p20f) + d));
    }
    mpfr_clear(pi);
    mpfr_clear(t);
    return v;
}

// The angles the model forms: multiples of 15 degrees (as DEG_TO_RAD
// products and as nearest floats), i*T of the time series for every quarter
// hour, and the hour angle of the solar geometry.
std::vector<float> model_angles() {
    constexpr float DEG_TO_RAD = 0.017453292f;
    std::vector<float> v;
    for (int d = -720; d <= 720; d += 15) {
        v.push_back(static_cast<float>(d) * DEG_TO_RAD);
        v.push_back(static_cast<float>(d * 3.14159265358979323846 / 180.0));
    }
    for (int q = 0; q <= 96; ++q) {
        const float ut = static_cast<float>(q) * 0.25f;
        const float t = (15.0f * ut - 180.0f) * DEG_TO_RAD;
        for (int i = 1; i <= 10; ++i) v.push_back(static_cast<float>(i) * t);
        for (int h = 0; h < 24; ++h) v.push_back(static_cast<float>(h) * 6.2831855f / 24.0f);
        for (int lon = -180; lon <= 360; lon += 30) {
            const float long_deg = static_cast<float>(lon);
            v.push_back(((long_deg / 15.0f + ut - 12.0f) * 15.0f + 3.7f) * DEG_TO_RAD);
        }
    }
    return v;
}

void check_one_argument(CrFunction f, const std::vector<float>& extra, float lo, float hi, bool random_bits) {
    Checker check(f);
    for (float x : common_edges()) check(x);
    if (fallbacks().has(cr_function_name(f))) {  // the cube root has none: its exact test is in place
        for (float x : fallbacks().values(cr_function_name(f))) check(x);
    }
    for (float x : extra) check(x);
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<float> uniform(lo, hi);
    for (int i = 0; i < RANDOM_COUNT; ++i) {
        if (random_bits && (i & 1)) {
            check(float_of(static_cast<uint32_t>(rng())));
        } else {
            check(uniform(rng));
        }
    }
}

TEST(CrMathMpfr, Sin) {
    std::vector<float> extra = near_multiples_of_half_pi();
    for (float x : near_table_cell_edges()) extra.push_back(x);
    for (float x : model_angles()) extra.push_back(x);
    check_one_argument(CrFunction::Sin, extra, -7.0f, 7.0f, true);
}

TEST(CrMathMpfr, Cos) {
    std::vector<float> extra = near_multiples_of_half_pi();
    for (float x : near_table_cell_edges()) extra.push_back(x);
    for (float x : model_angles()) extra.push_back(x);
    check_one_argument(CrFunction::Cos, extra, -7.0f, 7.0f, true);
}

TEST(CrMathMpfr, Tan) {
    std::vector<float> extra = near_multiples_of_half_pi();
    for (float x : near_table_cell_edges()) extra.push_back(x);
    for (float x : model_angles()) extra.push_back(x);
    for (float x = -1.57f; x <= 1.57f; x += 0.01f) extra.push_back(x);  // latitudes
    check_one_argument(CrFunction::Tan, extra, -1.6f, 1.6f, true);
}

std::vector<float> near_unit() {
    std::vector<float> v;
    for (float end : {1.0f, -1.0f, 0.5f, -0.5f}) {
        const uint32_t b = bits_of(end);
        for (int d = -64; d <= 64; ++d) v.push_back(float_of(b + d));
    }
    for (int d = 0; d < 200000; ++d) {  // the last 2^17.6 floats below 1
        v.push_back(float_of(0x3f800000u - d));
        v.push_back(-float_of(0x3f800000u - d));
    }
    return v;
}

TEST(CrMathMpfr, Asin) { check_one_argument(CrFunction::Asin, near_unit(), -1.0f, 1.0f, false); }

TEST(CrMathMpfr, Acos) { check_one_argument(CrFunction::Acos, near_unit(), -1.0f, 1.0f, false); }

// The floats next to the edges of the arctangent's cells (the float's
// exponent and first four fraction bits pick a cell from 2^-6 to 2^11, 16 a
// binade: bit patterns a multiple of 2^19 apart), where a cell's series is
// farthest from its midpoint, and next to 2^-6 and 2^11, where the method
// changes; both signs.
std::vector<float> atan_cell_edges() {
    std::vector<float> v;
    const uint32_t first = bits_of(0x1p-6f);
    const uint32_t last = bits_of(0x1p11f);
    for (uint32_t edge = first; edge <= last; edge += 1u << 19) {
        for (int d = -3; d <= 3; ++d) {
            v.push_back(float_of(edge + static_cast<uint32_t>(d)));
            v.push_back(-float_of(edge + static_cast<uint32_t>(d)));
        }
    }
    return v;
}

TEST(CrMathMpfr, Atan) {
    std::vector<float> extra = atan_cell_edges();
    for (int i = 0; i <= 64; ++i) {  // the table points i/8 and their reciprocals
        const float c = static_cast<float>(i) / 8.0f;
        for (int d = -2; d <= 2; ++d) {
            extra.push_back(float_of(bits_of(c) + d));
            if (c != 0.0f) extra.push_back(float_of(bits_of(1.0f / c) + d));
        }
    }
    check_one_argument(CrFunction::Atan, extra, -1600.0f, 1600.0f, true);
}

TEST(CrMathMpfr, Exp) {
    std::vector<float> extra;
    // Overflow (88.72284), the subnormal range from -87.33655, zero from -103.97208.
    for (float edge : edges().values("exp_edges")) {
        const uint32_t b = bits_of(edge);
        for (int d = -2000; d <= 2000; ++d) extra.push_back(float_of(b + d));
    }
    for (float x = -104.5f; x < -87.0f; x += 0.001f) extra.push_back(x);  // subnormal results
    for (int d = 0; d < 20000; ++d) {  // next to 0: results next to 1
        extra.push_back(float_of(0x33000000u + d * 64));
        extra.push_back(-float_of(0x33000000u + d * 64));
    }
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<float> model_range(-34.0f, 1.0f);
    for (int i = 0; i < 200000; ++i) extra.push_back(model_range(rng));
    check_one_argument(CrFunction::Exp, extra, -105.0f, 90.0f, true);
}

// The pow cases, for cr_powf and for cr_powf_unit_base (which hands every
// argument outside its range to cr_powf, so all of them apply).
void check_pow(CrFunction f) {
    Checker check(f);
    const std::vector<float>& specials = edges().values("pow_specials");
    for (float x : specials) {
        for (float y : specials) check(x, y);
    }
    for (const auto& [x, y] : fallbacks().pairs(cr_function_name(f))) check(x, y);
    // Integer and half-integer exponents with the model's bases and exact cases.
    std::vector<float> bases = edges().values("pow_integer_bases");
    std::mt19937_64 rng(1994);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) bases.push_back(unit(rng));
    for (float x : bases) {
        for (int n = -40; n <= 40; ++n) {
            check(x, static_cast<float>(n));
            check(x, static_cast<float>(n) + 0.5f);
            check(-x, static_cast<float>(n));
            check(x, static_cast<float>(n) * 0.25f);
        }
    }
    // Exact midpoints: t^2 raised to 1.5 and t^4 to 0.75, 1.25 (t^3, t^5 with 25 bits).
    for (float t = 257.0f; t <= 322.0f; t += 1.0f) {
        check(t * t, 1.5f);
        check(t * t, -1.5f);
    }
    for (float t = 3.0f; t <= 31.0f; t += 2.0f) {
        check(t * t * t * t, 0.75f);
        check(t * t * t * t, 1.25f);
        check(t * t * t * t, 0.25f);
    }
    // The model's exponents: 1.2 and 1.31 (time of day), the seasonal
    // exponent, the foF1 exponent for R12 0..300, on cosines in (0, 1].
    for (int i = 0; i < RANDOM_COUNT / 2; ++i) {
        const float x = (i & 1) ? unit(rng) : float_of(static_cast<uint32_t>(rng() % 0x3f800001u));
        float y;
        switch (i % 5) {
            case 0: y = 1.2f; break;
            case 1: y = 1.31f; break;
            case 2: y = std::uniform_real_distribution<float>(-0.31f, 0.11f)(rng); break;
            case 3: y = std::uniform_real_distribution<float>(-0.03f, 0.2f)(rng); break;
            default: y = std::uniform_real_distribution<float>(-1.0f, 2.0f)(rng); break;
        }
        check(x, y);
    }
    // Everything else: any positive x, any y (mostly results in range).
    for (int i = 0; i < RANDOM_COUNT / 2; ++i) {
        const float x = float_of(static_cast<uint32_t>(rng()) & 0x7fffffffu);
        const float y = (i & 1) ? std::uniform_real_distribution<float>(-8.0f, 8.0f)(rng)
                                : float_of(static_cast<uint32_t>(rng()));
        check((i & 2) ? x : -x, y);
    }
    // Results next to the ends of the float range and of the normal floats
    // (t = y ln x near 88.72, -87.34, -103.97), from bases next to 1 (large
    // y), subnormal bases and bases in between.
    std::vector<float> ends_bases = edges().values("pow_range_end_bases");
    for (int i = 0; i < 200; ++i) ends_bases.push_back(unit(rng));
    for (float x : ends_bases) {
        const double ln_x = std::log(static_cast<double>(x));
        for (double t : {88.72, 88.7228, 88.73, 89.6, -87.33, -87.34, -87.35, -100.0, -103.97, -103.98, -104.6}) {
            const float y = static_cast<float>(t / ln_x);
            for (int step = -3; step <= 3; ++step) check(x, float_of(bits_of(y) + static_cast<uint32_t>(step)));
        }
    }
}

TEST(CrMathMpfr, Pow) { check_pow(CrFunction::Pow); }
TEST(CrMathMpfr, PowOfUnitBase) { check_pow(CrFunction::PowUnitBase); }
TEST(CrMathMpfr, Atan2) {
    Checker check(CrFunction::Atan2);
    const std::vector<float>& specials = edges().values("atan2_specials");
    for (float y : specials) {
        for (float x : specials) check(y, x);
    }
    for (const auto& [y, x] : fallbacks().pairs("atan2")) check(y, x);
    std::mt19937_64 rng(1979);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> angle(-3.1415927f, 3.1415927f);
    for (int i = 0; i < RANDOM_COUNT; ++i) {
        switch (i % 4) {
            case 0:  // any two floats
                check(float_of(static_cast<uint32_t>(rng())), float_of(static_cast<uint32_t>(rng())));
                break;
            case 1:  // the unit-sphere arguments of the path geometry: (z, sqrt(x^2 + y^2)) and (y, x)
            {
                const float lat = angle(rng) * 0.5f;
                const float lon = angle(rng);
                check(cr_sinf(lat), cr_cosf(lat));
                check(cr_cosf(lat) * cr_sinf(lon), cr_cosf(lat) * cr_cosf(lon));
                break;
            }
            case 2:  // plain values of similar size
                check(unit(rng), unit(rng));
                break;
            default:  // ratios from 2^-60 to 2^60 (results near 0, pi/2 and pi)
            {
                const float scale = std::ldexp(1.0f, static_cast<int>(rng() % 121) - 60);
                check(unit(rng) * scale, unit(rng));
                break;
            }
        }
    }
    // Ratios next to the arctangent table's points i/64 and their reciprocals.
    for (int i = 1; i <= 64; ++i) {
        for (int d = -3; d <= 3; ++d) {
            const float c = float_of(bits_of(static_cast<float>(i) / 64.0f) + d);
            check(c, 1.0f);
            check(1.0f, c);
            check(-c, -1.0f);
            check(c * 3.0f, 3.0f);
        }
    }
    // Results in and below the subnormal range.
    for (int e = -149; e <= -100; ++e) {
        for (float x : {1.0f, 2.0f, 0.75f, -1.0f}) check(std::ldexp(1.3f, e), x * 0x1p20f);
    }
}

// cr_atan_sinf: the arctangent and the sine of that float, both correctly
// rounded, for the specials, the ratios next to i/64 and their reciprocals,
// next to the edges of the arctangent's cells, arguments that reach the
// arctangent's fallback, and random ratios (bit patterns and the modified
// dip's range).
TEST(CrMathMpfr, AtanSine) {
    MpfrReference reference;
    uint64_t mismatches = 0;
    uint64_t count = 0;
    auto check = [&](float w) {
        ++count;
        float angle;
        float sine;
        cr_atan_sinf(w, angle, sine);
        const float want_angle = reference(CrFunction::Atan, w);
        const float want_sine = reference(CrFunction::Sin, want_angle);
        if ((!same_float(angle, want_angle) || !same_float(sine, want_sine)) && ++mismatches <= 10) {
            ADD_FAILURE() << std::hexfloat << "atan_sin(" << w << ") = " << angle << ", " << sine << ", correctly rounded "
                          << want_angle << ", " << want_sine;
        }
    };
    for (float x : common_edges()) check(x);
    for (int i = 1; i <= 64; ++i) {
        const float c = static_cast<float>(i) / 64.0f;
        for (int d = -2; d <= 2; ++d) {
            check(float_of(bits_of(c) + d));
            check(float_of(bits_of(1.0f / c) + d));
        }
    }
    for (float x : atan_cell_edges()) check(x);
    for (float x : fallbacks().values("atan")) check(x);
    std::mt19937_64 rng(1606);
    std::uniform_real_distribution<float> modip_ratio(-1600.0f, 1600.0f);
    for (int i = 0; i < RANDOM_COUNT / 2; ++i) check((i & 1) ? float_of(static_cast<uint32_t>(rng())) : modip_ratio(rng));
    EXPECT_EQ(mismatches, 0u) << "of " << count << " arguments";
}

// cr_sincosf_multiples: the sine and cosine of every static_cast<float>(i) * t
// correctly rounded, for the time angles of every quarter hour, random angles
// in and beyond its fast range (|t| < 8, the first ten multiples), the ends of
// that range, the floats next to multiples of pi/2 and pi/128 (where the
// results are smallest or the table cells change), and the specials.
TEST(CrMathMpfr, SinCosMultiples) {
    MpfrReference reference;
    constexpr int COUNT = 12;
    uint64_t mismatches = 0;
    auto check = [&](float t) {
        float s[COUNT];
        float c[COUNT];
        cr_sincosf_multiples(t, COUNT, s, c);
        for (int i = 1; i <= COUNT; ++i) {
            const float a = static_cast<float>(i) * t;
            const float want_s = reference(CrFunction::Sin, a);
            const float want_c = reference(CrFunction::Cos, a);
            if ((!same_float(s[i - 1], want_s) || !same_float(c[i - 1], want_c)) && ++mismatches <= 10) {
                ADD_FAILURE() << std::hexfloat << "multiple " << i << " of " << t << ": " << s[i - 1] << ", " << c[i - 1]
                              << ", correctly rounded " << want_s << ", " << want_c;
            }
        }
    };
    constexpr float DEG_TO_RAD = 0.017453292f;
    for (int q = 0; q <= 96; ++q) check((15.0f * (0.25f * static_cast<float>(q)) - 180.0f) * DEG_TO_RAD);
    for (float x : common_edges()) check(x);
    for (float end : {0x1p-12f, 8.0f}) {
        for (int d = -3; d <= 3; ++d) {
            check(float_of(bits_of(end) + d));
            check(-float_of(bits_of(end) + d));
        }
    }
    for (float x : near_multiples_of_half_pi()) {
        if (std::fabs(x) < 64.0f) check(x);
    }
    for (float x : near_table_cell_edges()) {
        if (std::fabs(x) < 64.0f) check(x);
    }
    std::mt19937_64 rng(2412);
    std::uniform_real_distribution<float> fast(-8.0f, 8.0f);
    for (int i = 0; i < 100000; ++i) check(i % 10 == 0 ? float_of(static_cast<uint32_t>(rng())) : fast(rng));
    EXPECT_EQ(mismatches, 0u);
}

TEST(CrMathMpfr, Cbrt) {
    std::vector<float> extra;
    for (int n = 1; n <= 256; ++n) {  // exact cubes (n^3 < 2^24) and their neighbours, at several scales
        const float cube = static_cast<float>(n * n * n);
        for (float scale : {1.0f, 0x1p-30f, 0x1p60f, 0x1p-141f}) {
            for (int d = -2; d <= 2; ++d) extra.push_back(float_of(bits_of(cube * scale) + d));
        }
    }
    // Floats next to the cube of a midpoint of two floats (where the exact test decides).
    std::mt19937_64 rng(1811);
    for (int i = 0; i < 200000; ++i) {
        const double mid = (static_cast<double>(0x800000u + rng() % 0x800000u) + 0.5) * 0x1p-23;  // in [1, 2)
        const float near = static_cast<float>(mid * mid * mid * std::ldexp(1.0, 3 * static_cast<int>(rng() % 40) - 60));
        for (int d = -1; d <= 1; ++d) extra.push_back(float_of(bits_of(near) + d));
    }
    check_one_argument(CrFunction::Cbrt, extra, -1e6f, 1e6f, true);
}

}  // namespace
