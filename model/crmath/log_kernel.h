// ln of a positive float or double as a double-double: the logarithms of
// pow (model/crmath/pow.cpp). Constants and the table computed with MPFR
// (tests/crmath/crmath_table_values.h).
#pragma once

#include "common.h"

namespace {

constexpr DD LN2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
// LN2.hi cut to 45 bits, and the 8 bits it leaves: e times either is exact
// for |e| < 2^8.
constexpr double LN2_HEAD = 0x1.62e42fefa39p-1;
constexpr double LN2_MID = LN2.hi - LN2_HEAD;
// ln x: x = 2^e m, m in [1 + i/64, 1 + (i+1)/64): inv ~ 1/(1 + (i+1/2)/64) of
// 20 bits (m * inv is exact) and -ln(inv) as a double-double. Entries 0 and
// 63 are 1 and 1/2, so that ln x keeps its relative accuracy next to x = 1.
struct LogEntry {
    double inv;
    double neg_log_hi;
    double neg_log_lo;
};
constexpr LogEntry LOG_TABLE[64] = {
    {0x1p+0, 0x0p+0, 0x0p+0},  // exactly 1: ln x keeps its relative accuracy next to 1
    {0x1.f4466p-1, 0x1.7b90e87d5c4a3p-6, -0x1.5c02ed7767837p-60},
    {0x1.ecc08p-1, 0x1.39e82b9fec3ap-5, -0x1.5c243e29b1a65p-59},
    {0x1.e573ap-1, 0x1.b42eab1199da3p-5, -0x1.e5888c4dc1676p-60},
    {0x1.de5d6p-1, 0x1.1653e8ea397f3p-4, -0x1.709ddbaca6cd7p-60},
    {0x1.d77b6p-1, 0x1.51b0a1f061c61p-4, 0x1.a4bde8f74265bp-58},
    {0x1.d0cb6p-1, 0x1.8c341f631a2a3p-4, -0x1.4cd620018bdf8p-61},
    {0x1.ca4b4p-1, 0x1.c5e4bcf5bed8bp-4, 0x1.4f6c94a902b1fp-60},
    {0x1.c3f9p-1, 0x1.fec8831dc133bp-4, -0x1.5b12b97e7a378p-58},
    {0x1.bdd2cp-1, 0x1.1b728b52f6c24p-3, 0x1.47c9c89dc86d9p-58},
    {0x1.b7d6cp-1, 0x1.371fd401e90b8p-3, 0x1.de7be62b0b2bp-58},
    {0x1.b2036p-1, 0x1.526e713a1b5a1p-3, -0x1.74670a4f0b95cp-57},
    {0x1.ac57p-1, 0x1.6d6106719d25dp-3, -0x1.caad7be421ecep-57},
    {0x1.a6d02p-1, 0x1.87f9eb520cbeap-3, -0x1.bf997cf9c7fa2p-57},
    {0x1.a16d4p-1, 0x1.a23bbffe2b567p-3, 0x1.9371105cfef01p-59},
    {0x1.9c2d2p-1, 0x1.bc283042d98a7p-3, 0x1.4e1d2fa680548p-58},
    {0x1.970e4p-1, 0x1.d5c264b4fd355p-3, 0x1.70ae1da98b451p-57},
    {0x1.920fcp-1, 0x1.ef0aa2bdc665ap-3, 0x1.47656c00ec33dp-57},
    {0x1.8d302p-1, 0x1.040246cb4d2edp-2, 0x1.6b68f5189fa7bp-56},
    {0x1.886e6p-1, 0x1.1058bd1ae4ae2p-2, -0x1.9d819228227f2p-56},
    {0x1.83c98p-1, 0x1.1c89761699dc3p-2, -0x1.11d3b7f6fad9ep-60},
    {0x1.7f406p-1, 0x1.2895a0bde86a4p-2, -0x1.0a5b682d74d38p-57},
    {0x1.7ad22p-1, 0x1.347ddb2987d59p-2, 0x1.5915a1bfb7318p-56},
    {0x1.767dcp-1, 0x1.40432f686b3c6p-2, -0x1.0a9ac1ff59ae5p-56},
    {0x1.72428p-1, 0x1.4be60f5777c69p-2, -0x1.252c4b03d3e12p-57},
    {0x1.6e1f8p-1, 0x1.5767577455fb4p-2, 0x1.520f507f49fa1p-56},
    {0x1.6a13cp-1, 0x1.62c8542b9d247p-2, 0x1.7d8a9bce2731ep-57},
    {0x1.661ecp-1, 0x1.6e08fda2ba4b6p-2, -0x1.cf8dfa46cf076p-56},
    {0x1.623fap-1, 0x1.792a6b7dd4b3fp-2, -0x1.ee9a769357a4bp-61},
    {0x1.5e75cp-1, 0x1.842d10a1e8c69p-2, 0x1.24e0e0424af65p-56},
    {0x1.5ac06p-1, 0x1.8f11ccf3668bp-2, -0x1.01d53a5ac1c12p-61},
    {0x1.571eep-1, 0x1.99d933917eaf3p-2, 0x1.2da7778d38ac1p-56},
    {0x1.5390ap-1, 0x1.a483e68e5c457p-2, -0x1.50e3449e5daecp-56},
    {0x1.5015p-1, 0x1.af1297247788bp-2, 0x1.133999f6b417dp-58},
    {0x1.4cab8p-1, 0x1.b985a36931643p-2, 0x1.669a4fea8caafp-56},
    {0x1.4953ap-1, 0x1.c3dd74fcdad8ap-2, -0x1.898ec53b5036ep-59},
    {0x1.460ccp-1, 0x1.ce1ae5b85f4ddp-2, 0x1.ededc08017c81p-56},
    {0x1.42d66p-1, 0x1.d83e79d8a2fafp-2, -0x1.7d70bde8952fdp-57},
    {0x1.3fb02p-1, 0x1.e2485b27c77bbp-2, -0x1.8e32fbb69e9a4p-56},
    {0x1.3c996p-1, 0x1.ec398aa468f6dp-2, -0x1.a2ad40da6af89p-56},
    {0x1.3991cp-1, 0x1.f61248a70294ep-2, 0x1.85197cf2e19c5p-56},
    {0x1.3698ep-1, 0x1.ffd2de057f4a5p-2, -0x1.5341a7f846614p-57},
    {0x1.33ae4p-1, 0x1.04be035a9283bp-1, 0x1.9804e0ad16eacp-55},
    {0x1.30d1ap-1, 0x1.0986da357404fp-1, -0x1.d0f5c870d6p-59},
    {0x1.2e026p-1, 0x1.0e44919d1cd42p-1, 0x1.b74a5e74d521bp-56},
    {0x1.2b404p-1, 0x1.12f72bd93f515p-1, 0x1.4c8875155d0c3p-55},
    {0x1.288bp-1, 0x1.179eadbd899b1p-1, -0x1.00e79b96d340ap-55},
    {0x1.25e22p-1, 0x1.1c3b8e3713e7dp-1, -0x1.b0ba06cf7975bp-60},
    {0x1.23456p-1, 0x1.20cdda592ae2cp-1, -0x1.651d2aad1b146p-56},
    {0x1.20b48p-1, 0x1.2555a1e99032fp-1, 0x1.dcedb6f6f7e11p-56},
    {0x1.1e2fp-1, 0x1.29d369ec2b81bp-1, -0x1.bed4f43f30035p-56},
    {0x1.1bb4ap-1, 0x1.2e474aae4033bp-1, -0x1.fea7897af739p-55},
    {0x1.19454p-1, 0x1.32b12511220bap-1, 0x1.8fabaf0be1203p-56},
    {0x1.16e06p-1, 0x1.37118b1474b96p-1, 0x1.7c56e62f435f2p-59},
    {0x1.1486p-1, 0x1.3b6828a000863p-1, -0x1.438dda3c7d089p-55},
    {0x1.12358p-1, 0x1.3fb5d34d17aa6p-1, 0x1.6ed48551aa91ap-55},
    {0x1.0fefp-1, 0x1.43fa002f9ce77p-1, 0x1.e9ca19182e831p-55},
    {0x1.0db2p-1, 0x1.4835511ea8f1fp-1, 0x1.cffe4d9c4d2a1p-55},
    {0x1.0b7e6p-1, 0x1.4c67b73ccfab2p-1, -0x1.c434d868fb481p-58},
    {0x1.0954p-1, 0x1.509124c01716bp-1, 0x1.2e0ce9764d5abp-55},
    {0x1.07326p-1, 0x1.54b247b99949ep-1, -0x1.6eabada117beep-57},
    {0x1.05198p-1, 0x1.58cada5cd798dp-1, 0x1.84978841ed9eep-56},
    {0x1.03092p-1, 0x1.5cdb1486c18bbp-1, -0x1.9869dbfb80056p-56},
    {0x1p-1, 0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56},  // exactly 1/2: ln2, cancels e*ln2 next to 1
};

// ln x as a double-double for a positive finite float x, relative error below
// 2^-59: x = 2^e m, m = (1 + i/64 + ...) , u = m inv_i - 1 exact, |u| < 1/64,
// ln(1 + u) = u + u^2 p(u) with the series to u^12 (left out below 2^-66 u).
[[maybe_unused]] DD log_fast(float x) {
    uint32_t bits = float_bits(x);
    int e = 0;
    if (bits < 0x00800000u) {  // subnormal: scale by 2^23
        bits = float_bits(x * 0x1p23f);
        e = -23;
    }
    e += static_cast<int>(bits >> 23) - 127;
    const uint32_t mant = bits & 0x7fffffu;
    const double m = float_from_bits(mant | 0x3f800000u);
    const LogEntry& entry = LOG_TABLE[mant >> 17];
    const double u = m * entry.inv - 1.0;  // exact
    const double tail =
        u * u *
        (-0.5 +
         u * (1.0 / 3.0 +
              u * (-0.25 +
                   u * (0.2 +
                        u * (-1.0 / 6.0 +
                             u * (1.0 / 7.0 +
                                  u * (-0.125 +
                                       u * (1.0 / 9.0 + u * (-0.1 + u * (1.0 / 11.0 + u * (-1.0 / 12.0)))))))))));
    DD s = dd_add(two_prod(static_cast<double>(e), LN2.hi), DD{entry.neg_log_hi, entry.neg_log_lo});
    s = dd_add_d(s, u);
    s.lo += tail + static_cast<double>(e) * LN2.lo;
    return fast_two_sum(s.hi, s.lo);
}

// LOG_TABLE with -ln(inv) cut at 2^-45: head a multiple of 2^-45 (below it,
// as LN2_HEAD is of ln 2), rest = the bits below plus the low part, one
// rounding of 2^-99 at most. Formed at compile time from LOG_TABLE.
struct AlignedLogEntry {
    double inv;
    double neg_log_head;
    double neg_log_rest;
};
struct AlignedLogTable {
    AlignedLogEntry entry[64];
    constexpr AlignedLogTable() : entry() {
        for (int i = 0; i < 64; ++i) {
            const LogEntry& e = LOG_TABLE[i];
            const double head = static_cast<double>(static_cast<int64_t>(e.neg_log_hi * 0x1p45)) * 0x1p-45;
            entry[i] = {e.inv, head, (e.neg_log_hi - head) + e.neg_log_lo};
        }
    }
};
constexpr AlignedLogTable ALIGNED_LOG_TABLE;
static_assert(ALIGNED_LOG_TABLE.entry[63].neg_log_head == LN2_HEAD, "next to 1 the heads of ln 2 cancel exactly");

// ln x for x in (0, 1] (bits 1 .. 0x3f800000) as a double-double: the
// reduction of log_fast, with the sums made exact by alignment and the
// series in Estrin's scheme (the same terms, four products and additions
// deep instead of twelve). x = 2^e m, u = m inv - 1 as in log_fast:
//   ln x = (e LN2_HEAD + head + u) + (tail + rest + e LN2_MID + e LN2.lo).
// The first sum is exact: each term is a multiple of 2^-45 (u one of 2^-43:
// m has 23 fraction bits, inv 20 bits) and the sum is below 2^7 in
// magnitude. The second rounds a few times; its terms are below 2^-15
// (tail), 2^-37 and 2^-48, so its roundings are below 2^-66 absolute and
// 2^-52 |tail| plus 2^-53 |ln x|. The series' own roundings are below 3.5
// units of 2^-53 |tail| (u^2, the sum of the groups and the last product;
// the groups' own roundings are scaled by |u| <= 2^-7), and |tail| <=
// u^2/2 (1 + 2^-6) is at most 2^-8 |ln x| (next to 1, u = x - 1 and ln x ~
// u; elsewhere |ln x| >= 2^-7 and |tail| <= 2^-15). Relative error below
// 2^-58.5. Measured against MPFR over every 97th float in (0, 1], every
// 13th in [0.5, 1] and every float in [0.99, 1]: 2^-59.37 at most (at x =
// 0x1.fc005cp-1, where u = -2^-7; log_fast's largest there is 2^-60.4).
[[maybe_unused]] DD log_unit_base(uint32_t bits) {
    const float x = float_from_bits(bits);
    int e = 0;
    if (bits < 0x00800000u) {  // subnormal: scale by 2^23
        bits = float_bits(x * 0x1p23f);
        e = -23;
    }
    e += static_cast<int>(bits >> 23) - 127;
    const uint32_t mant = bits & 0x7fffffu;
    const double m = float_from_bits(mant | 0x3f800000u);
    const AlignedLogEntry& entry = ALIGNED_LOG_TABLE.entry[mant >> 17];
    const double u = m * entry.inv - 1.0;  // exact
    const double u2 = u * u;
    const double u4 = u2 * u2;
    const double a0 = -0.5 + u * (1.0 / 3.0);
    const double a1 = -0.25 + u * 0.2;
    const double a2 = -1.0 / 6.0 + u * (1.0 / 7.0);
    const double a3 = -0.125 + u * (1.0 / 9.0);
    const double a4 = -0.1 + u * (1.0 / 11.0);
    const double b0 = a0 + u2 * a1;
    const double b1 = a2 + u2 * a3;
    const double b2 = a4 + u2 * (-1.0 / 12.0);
    const double tail = u2 * ((b0 + u4 * b1) + (u4 * u4) * b2);
    const double ed = e;
    const double head = (ed * LN2_HEAD + entry.neg_log_head) + u;  // exact
    const double rest = tail + ((entry.neg_log_rest + ed * LN2_MID) + ed * LN2.lo);
    return fast_two_sum(head, rest);
}

// ln x for a positive finite double x: x = 2^e m, m in [0.707, 1.414],
// ln m = 2 atanh(s), s = (m - 1)/(m + 1), |s| <= 0.172; series to s^45
// (left out below 2^-112); relative error below 2^-100.
[[maybe_unused]] DD dd_log(double x) {
    uint64_t bits = double_bits(x);
    int e = static_cast<int>(bits >> 52) - 1023;
    double m = double_from_bits((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++e;
    }
    const double u = m - 1.0;  // exact
    const DD s = dd_div(DD{u, 0.0}, DD{2.0 + u, 0.0});
    const DD s2 = dd_mul(s, s);
    DD p = dd_div_d(DD{1.0, 0.0}, 45.0);
    for (int n = 21; n >= 0; --n) p = dd_add(dd_div_d(DD{1.0, 0.0}, 2.0 * n + 1.0), dd_mul(s2, p));
    const DD ln_m = dd_mul_d(dd_mul(s, p), 2.0);
    return dd_add(dd_mul_d(LN2, static_cast<double>(e)), ln_m);
}

}  // namespace
