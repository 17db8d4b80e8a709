// Cost of the correctly rounded functions of model/crmath against the C
// library's float functions (sinf, cosf, ...), ns per call. Each iteration
// evaluates one argument of a fixed table of 4096 arguments in the range the
// model gives the function (sin/cos also on huge arguments, where the
// Payne-Hanek reduction runs); pow also through cr_powf_unit_base, and the
// latency of the field step's chain atan, atan, sin and of the whole field
// step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "model/crmath.h"
#include "model/geomagnetic.h"
#include "model/lanes/place_lanes.h"
#include "model/maps.h"

namespace {

constexpr size_t COUNT = 4096;

std::vector<float> uniform(float lo, float hi, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(COUNT);
    for (float& x : v) x = d(rng);
    return v;
}

const std::vector<float>& angles() {
    static const std::vector<float> v = uniform(-6.3f, 6.3f, 1);
    return v;
}
const std::vector<float>& huge_angles() {
    static const std::vector<float> v = uniform(1e6f, 1e30f, 2);
    return v;
}
const std::vector<float>& latitudes() {
    static const std::vector<float> v = uniform(-1.57f, 1.57f, 3);
    return v;
}
const std::vector<float>& unit() {
    static const std::vector<float> v = uniform(-1.0f, 1.0f, 4);
    return v;
}
const std::vector<float>& ratios() {
    static const std::vector<float> v = uniform(-20.0f, 20.0f, 5);
    return v;
}
const std::vector<float>& exponents() {
    static const std::vector<float> v = uniform(-34.0f, 0.5f, 6);
    return v;
}
const std::vector<float>& bases() {
    static const std::vector<float> v = uniform(0.0f, 1.0f, 7);
    return v;
}
const std::vector<float>& powers() {
    static const std::vector<float> v = uniform(-0.31f, 1.31f, 8);
    return v;
}

void one(benchmark::State& state, float (*f)(float), const std::vector<float>& (*args)()) {
    const std::vector<float>& v = args();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(v[i]));
        i = (i + 1) & (COUNT - 1);
    }
}

float libm_sin(float x) { return sinf(x); }
float libm_cos(float x) { return cosf(x); }
float libm_tan(float x) { return tanf(x); }
float libm_asin(float x) { return asinf(x); }
float libm_acos(float x) { return acosf(x); }
float libm_atan(float x) { return atanf(x); }
float libm_exp(float x) { return expf(x); }

void BM_cr_sincosf(benchmark::State& state) {
    const std::vector<float>& v = angles();
    size_t i = 0;
    for (auto _ : state) {
        float s, c;
        cr_sincosf(v[i], s, c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        i = (i + 1) & (COUNT - 1);
    }
}
// The six harmonics' angles of the map series at one UT (T the time angle,
// the UT walking the quarter hours): cr_sincosf of each static_cast<float>(i)
// * T, one call an angle or all from cr_sincosf_multiples.
constexpr int SERIES_HARMONICS = 6;
float time_angle(int quarter) { return (15.0f * (0.25f * static_cast<float>(quarter)) - 180.0f) * 0.017453292f; }
// One body for the three: `angles` makes the SERIES_HARMONICS sines and
// cosines of the multiples of t (a lambda, so that the call is inlined as a
// direct call would be).
template <typename Angles>
void series_angles(benchmark::State& state, Angles angles) {
    int quarter = 0;
    for (auto _ : state) {
        const float t = time_angle(quarter);
        float s[SERIES_HARMONICS], c[SERIES_HARMONICS];
        angles(t, s, c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        quarter = quarter == 95 ? 0 : quarter + 1;
    }
}
void BM_series_angles_each(benchmark::State& state) {
    series_angles(state, [](float t, float* s, float* c) {
        for (int i = 1; i <= SERIES_HARMONICS; ++i) cr_sincosf(static_cast<float>(i) * t, s[i - 1], c[i - 1]);
    });
}
void BM_series_angles_multiples(benchmark::State& state) {
    series_angles(state, [](float t, float* s, float* c) { cr_sincosf_multiples(t, SERIES_HARMONICS, s, c); });
}
// The same through lane_sincosf_multiples, as compute_series_angles makes
// them: the multiples side by side in vector lanes on the AVX-512 path.
void BM_series_angles_lanes(benchmark::State& state) {
    series_angles(state, [](float t, float* s, float* c) { lane_sincosf_multiples(t, SERIES_HARMONICS, s, c); });
}
void BM_libm_sincosf(benchmark::State& state) {
    const std::vector<float>& v = angles();
    size_t i = 0;
    for (auto _ : state) {
        float s, c;
        sincosf(v[i], &s, &c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        i = (i + 1) & (COUNT - 1);
    }
}
float libm_pow(float x, float y) { return powf(x, y); }
void pow_bench(benchmark::State& state, float (*f)(float, float)) {
    const std::vector<float>& x = bases();
    const std::vector<float>& y = powers();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(x[i], y[i]));
        i = (i + 1) & (COUNT - 1);
    }
}

// The field step's dependent chain, latency rather than throughput: the dip
// atan(Z/H), the modified dip atan(dip/sqrt(s)), then its sine, each call
// waiting for the one before (the next ratio is made to depend on the
// sine). Ratios and s as the field gives them: Z/H any of -20..20, s the
// sine of a colatitude in 0.05..1.
void BM_dip_chain(benchmark::State& state) {
    const std::vector<float>& r = ratios();
    std::vector<float> s = uniform(0.05f, 1.0f, 9);
    float carry = 0.0f;
    size_t i = 0;
    for (auto _ : state) {
        const float dip = cr_atanf(r[i] + carry);
        const float modip = cr_atanf(dip / std::sqrt(s[i]));
        const float sine = cr_sinf(modip);
        carry = sine * 0.0f;  // 0, but only once the sine is known
        i = (i + 1) & (COUNT - 1);
    }
    benchmark::DoNotOptimize(carry);
}
// The same chain as the field step makes it: the modified dip and its sine
// from one cr_atan_sinf (the same floats as cr_atanf then cr_sinf).
void BM_dip_chain_fused(benchmark::State& state) {
    const std::vector<float>& r = ratios();
    std::vector<float> s = uniform(0.05f, 1.0f, 9);
    float carry = 0.0f;
    size_t i = 0;
    for (auto _ : state) {
        const float dip = cr_atanf(r[i] + carry);
        float modip, sine;
        cr_atan_sinf(dip / std::sqrt(s[i]), modip, sine);
        carry = sine * 0.0f;
        i = (i + 1) & (COUNT - 1);
    }
    benchmark::DoNotOptimize(carry);
}

// The whole field step of one place (compute_field_modip: the sines and
// cosines of latitude and longitude, the degree-6 sums, then the chain
// above), each place waiting for the one before; the places of a 5 degree
// world grid in turn.
void BM_field_modip(benchmark::State& state) {
    float carry = 0.0f;
    int lat_step = 0, lon_step = 0;
    FieldAngles angles{};
    for (auto _ : state) {
        const float lat_deg = static_cast<float>(-90 + 5 * lat_step) + carry;
        const float long_deg = static_cast<float>(-180 + 5 * lon_step);
        compute_field_modip(FIELD_HEIGHT_KM, lat_deg, long_deg, angles);
        carry = angles.sin_modip * 0.0f;
        if (++lon_step == 72) {
            lon_step = 0;
            if (++lat_step == 37) lat_step = 0;
        }
    }
    benchmark::DoNotOptimize(carry);
}

}  // namespace

int main(int argc, char** argv) {
    struct Entry {
        const char* name;
        float (*f)(float);
        const std::vector<float>& (*args)();
    };
    const Entry entries[] = {
        {"cr_sinf", cr_sinf, angles},       {"libm_sinf", libm_sin, angles},
        {"cr_sinf_huge", cr_sinf, huge_angles}, {"libm_sinf_huge", libm_sin, huge_angles},
        {"cr_cosf", cr_cosf, angles},       {"libm_cosf", libm_cos, angles},
        {"cr_tanf", cr_tanf, latitudes},    {"libm_tanf", libm_tan, latitudes},
        {"cr_asinf", cr_asinf, unit},       {"libm_asinf", libm_asin, unit},
        {"cr_acosf", cr_acosf, unit},       {"libm_acosf", libm_acos, unit},
        {"cr_atanf", cr_atanf, ratios},     {"libm_atanf", libm_atan, ratios},
        {"cr_expf", cr_expf, exponents},    {"libm_expf", libm_exp, exponents},
    };
    for (const Entry& e : entries) benchmark::RegisterBenchmark(e.name, one, e.f, e.args);
    benchmark::RegisterBenchmark("cr_sincosf", BM_cr_sincosf);
    benchmark::RegisterBenchmark("series_angles_each", BM_series_angles_each);
    benchmark::RegisterBenchmark("series_angles_multiples", BM_series_angles_multiples);
    benchmark::RegisterBenchmark("series_angles_lanes", BM_series_angles_lanes);
    benchmark::RegisterBenchmark("dip_chain_latency", BM_dip_chain);
    benchmark::RegisterBenchmark("dip_chain_fused_latency", BM_dip_chain_fused);
    benchmark::RegisterBenchmark("field_modip_latency", BM_field_modip);
    benchmark::RegisterBenchmark("libm_sincosf", BM_libm_sincosf);
    benchmark::RegisterBenchmark("cr_powf", pow_bench, cr_powf);
    benchmark::RegisterBenchmark("cr_powf_unit_base", pow_bench, cr_powf_unit_base);
    benchmark::RegisterBenchmark("libm_powf", pow_bench, libm_pow);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
