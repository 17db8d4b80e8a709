// exp of a double-double argument, in double and in double-double: the
// kernel of exp and pow (model/crmath/exp.cpp, pow.cpp). Constants and the
// table computed with MPFR (tests/crmath/crmath_table_values.h).
#pragma once

#include "common.h"

namespace {

// ln2/32 = LN2_32_1 + LN2_32_2 + LN2_32_3 (29, 53, 53 bits).
constexpr double LN2_32_1 = 0x1.62e42ffp-6;
constexpr double LN2_32_2 = -0x1.718432a1b0e26p-40;
constexpr double LN2_32_3 = -0x1.9ff0342542fc3p-95;
constexpr double INV_LN2_32 = 0x1.71547652b82fep+5;
// 2^(j/32), j = 0..31.
constexpr DD EXP2_TABLE[32] = {
    {0x1p+0, 0x0p+0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80dp-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f09p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e454p+0, 0x1.9d3e12dd8a18bp-54},
};

// exp(th + tl), |th| < 110: th + tl = (32k + j) ln2/32 + r, |r| <= 0.0109,
// exp = 2^k 2^(j/32) exp(r). r: th - n*LN2_32_1 is exact (Sterbenz, n*LN2_32_1
// exact for |n| < 2^24), then two roundings below 2^-59 absolute; the series
// to r^6 leaves out below 2^-58 relative; the table is good to 2^-106.
inline double exp_core(double th, double tl) {
    const double n = nearest_int(th * INV_LN2_32);
    const double r = ((th - n * LN2_32_1) - n * LN2_32_2) + tl;
    const int64_t ni = static_cast<int64_t>(n);
    const int j = static_cast<int>(ni & 31);
    const int k = static_cast<int>(ni >> 5);
    const double q =
        r * (1.0 + r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0 + r * (1.0 / 720.0))))));
    const DD t = EXP2_TABLE[j];
    return (t.hi + (t.lo + t.hi * q)) * power_of_two(k);
}

// exp_core with its series grouped as in Estrin's scheme (the same terms,
// three products deep instead of six): the roundings of q stay below 2^-58
// of the result (|q| <= 0.011), as in exp_core.
inline double exp_core_short_chain(double th, double tl) {
    const double n = nearest_int(th * INV_LN2_32);
    const double r = ((th - n * LN2_32_1) - n * LN2_32_2) + tl;
    const int64_t ni = static_cast<int64_t>(n);
    const int j = static_cast<int>(ni & 31);
    const int k = static_cast<int>(ni >> 5);
    const double r2 = r * r;
    const double q = r * ((1.0 + r * 0.5) + r2 * ((1.0 / 6.0 + r * (1.0 / 24.0)) + r2 * (1.0 / 120.0 + r * (1.0 / 720.0))));
    const DD t = EXP2_TABLE[j];
    return (t.hi + (t.lo + t.hi * q)) * power_of_two(k);
}

// exp(t), |t.hi| < 110, relative error below 2^-100 (series to r^13: 2^-117).
[[maybe_unused]] DD dd_exp(DD t) {
    const double n = nearest_int(t.hi * INV_LN2_32);
    DD r = two_sum(t.hi - n * LN2_32_1, t.lo);
    r = dd_sub(r, two_prod(n, LN2_32_2));
    r = dd_add_d(r, -(n * LN2_32_3));
    DD p = {1.0, 0.0};
    for (int i = 13; i >= 1; --i) p = dd_add_d(dd_div_d(dd_mul(r, p), static_cast<double>(i)), 1.0);
    const int64_t ni = static_cast<int64_t>(n);
    p = dd_mul(p, EXP2_TABLE[ni & 31]);
    const double scale = power_of_two(static_cast<int>(ni >> 5));
    return {p.hi * scale, p.lo * scale};
}

}  // namespace
