// The constants and tables of model/crmath/*.h, computed with MPFR: one
// definition of each, used by crmath_gen_tables (which prints them, to paste
// into the model when a table must change) and by crmath_tables_test (which
// holds the committed tables to them bit for bit, so that the two cannot
// drift apart).
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ionoplan::crmath_tables {

// One table as the doubles of its initialiser, in the order they are written
// (a double-double table: hi, lo of entry 0, then of entry 1, ...).
struct Table {
    std::string name;
    std::vector<double> values;
};

class Generator {
public:
    Generator() {
        mpfr_inits2(1000, pi_, v_, t_, (mpfr_ptr)0);
        mpfr_const_pi(pi_, MPFR_RNDN);
    }
    ~Generator() { mpfr_clears(pi_, v_, t_, (mpfr_ptr)0); }
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    // Fraction bits of 2/pi, 64 at a time, after 64 zero bits (the bits b_i,
    // i <= 0, of the Payne-Hanek window).
    std::vector<uint64_t> two_over_pi_bits() {
        std::vector<uint64_t> words{0};
        mpfr_ui_div(v_, 2, pi_, MPFR_RNDN);
        for (int i = 0; i < 8; ++i) {
            mpfr_mul_2ui(v_, v_, 64, MPFR_RNDN);
            mpfr_floor(t_, v_);
            words.push_back(static_cast<uint64_t>(mpfr_get_ui(t_, MPFR_RNDZ)));
            mpfr_sub(v_, v_, t_, MPFR_RNDN);
        }
        return words;
    }

    std::vector<Table> tables() {
        std::vector<Table> all;
        mpfr_ui_div(v_, 2, pi_, MPFR_RNDN);
        all.push_back({"TWO_OVER_PI", {nearest()}});
        // pi/2 in four parts: two of 33 bits (k * part exact), then 53 and 53.
        mpfr_div_2ui(v_, pi_, 1, MPFR_RNDN);
        all.push_back({"PIO2_1..PIO2_4", parts(4, 2, 33)});
        mpfr_div_2ui(v_, pi_, 1, MPFR_RNDN);
        all.push_back({"PIO2", dd()});
        mpfr_set(v_, pi_, MPFR_RNDN);
        all.push_back({"PI", dd()});
        // ln2/32 in three parts: a head of 29 bits (n * head exact), then two.
        mpfr_const_log2(v_, MPFR_RNDN);
        mpfr_div_2ui(v_, v_, 5, MPFR_RNDN);
        all.push_back({"LN2_32_1..LN2_32_3", parts(3, 1, 29)});
        mpfr_const_log2(v_, MPFR_RNDN);
        mpfr_ui_div(v_, 32, v_, MPFR_RNDN);
        all.push_back({"INV_LN2_32", {nearest()}});
        mpfr_const_log2(v_, MPFR_RNDN);
        all.push_back({"LN2", dd()});
        Table exp2{"EXP2_TABLE", {}};
        for (int j = 0; j < 32; ++j) {  // 2^(j/32)
            mpfr_set_ui(v_, j, MPFR_RNDN);
            mpfr_div_ui(v_, v_, 32, MPFR_RNDN);
            mpfr_exp2(v_, v_, MPFR_RNDN);
            append(exp2, dd());
        }
        all.push_back(exp2);
        Table atan{"ATAN_TABLE", {}};
        for (int i = 0; i <= 64; ++i) {  // atan(i/64)
            mpfr_set_ui(v_, i, MPFR_RNDN);
            mpfr_div_ui(v_, v_, 64, MPFR_RNDN);
            mpfr_atan(v_, v_, MPFR_RNDN);
            append(atan, dd());
        }
        all.push_back(atan);
        all.push_back(atan_cells());
        all.push_back(log_table());
        // pi/64 in three parts, 28 + 28 + 53 bits (n * part exact for n < 2^25).
        mpfr_ui_div(v_, 64, pi_, MPFR_RNDN);
        all.push_back({"SIXTY_FOUR_OVER_PI", {nearest()}});
        mpfr_div_2ui(v_, pi_, 6, MPFR_RNDN);
        all.push_back({"PIO64_1..PIO64_3", parts(3, 2, 28)});
        Table sincos{"SINCOS_TABLE", {}};
        for (int j = 0; j < 32; ++j) {  // sin and cos of j pi/64
            mpfr_mul_ui(v_, pi_, j, MPFR_RNDN);
            mpfr_div_2ui(v_, v_, 6, MPFR_RNDN);
            mpfr_t s, c;
            mpfr_inits2(1000, s, c, (mpfr_ptr)0);
            mpfr_sin_cos(s, c, v_, MPFR_RNDN);
            mpfr_set(v_, s, MPFR_RNDN);
            append(sincos, dd());
            mpfr_set(v_, c, MPFR_RNDN);
            append(sincos, dd());
            mpfr_clears(s, c, (mpfr_ptr)0);
        }
        all.push_back(sincos);
        return all;
    }

private:
    // The arctangent of a float by cells: for 2^-6 <= a < 2^11, 16 cells a
    // binade (a's exponent and first 4 fraction bits), each with its
    // midpoint m (a float), atan m as hi + lo and the Taylor coefficients
    // c_k = (-1)^(k-1) Im((m - i)^-k) / k, k = 1..9, of atan(m + d) - atan m
    // (from atan' x = Im(1/(x - i))), each rounded to double.
    Table atan_cells() {
        Table cells{"ATAN_CELLS", {}};
        mpfr_t re, im, wr, wi, n, u;
        mpfr_inits2(1000, re, im, wr, wi, n, u, (mpfr_ptr)0);
        for (uint32_t bits = 0x3c800000u; bits < 0x45000000u; bits += 0x80000u) {
            const uint32_t mid_bits = bits | 0x40000u;
            float mid_float;
            std::memcpy(&mid_float, &mid_bits, sizeof mid_float);
            const double mid = mid_float;
            cells.values.push_back(mid);
            mpfr_set_d(v_, mid, MPFR_RNDN);
            mpfr_atan(v_, v_, MPFR_RNDN);
            append(cells, dd());
            // w = 1/(m - i) = (m + i)/(m^2 + 1); (re, im) = w^k.
            mpfr_set_d(n, mid, MPFR_RNDN);
            mpfr_sqr(n, n, MPFR_RNDN);
            mpfr_add_ui(n, n, 1, MPFR_RNDN);
            mpfr_set_d(wr, mid, MPFR_RNDN);
            mpfr_div(wr, wr, n, MPFR_RNDN);
            mpfr_ui_div(wi, 1, n, MPFR_RNDN);
            mpfr_set(re, wr, MPFR_RNDN);
            mpfr_set(im, wi, MPFR_RNDN);
            for (int k = 1; k <= 9; ++k) {
                if (k > 1) {  // (re + i im)(wr + i wi)
                    mpfr_mul(u, re, wr, MPFR_RNDN);
                    mpfr_mul(v_, im, wi, MPFR_RNDN);
                    mpfr_sub(u, u, v_, MPFR_RNDN);
                    mpfr_mul(v_, re, wi, MPFR_RNDN);
                    mpfr_mul(t_, im, wr, MPFR_RNDN);
                    mpfr_add(im, v_, t_, MPFR_RNDN);
                    mpfr_set(re, u, MPFR_RNDN);
                }
                mpfr_div_ui(v_, im, k, MPFR_RNDN);
                if (k % 2 == 0) mpfr_neg(v_, v_, MPFR_RNDN);
                cells.values.push_back(nearest());
            }
        }
        mpfr_clears(re, im, wr, wi, n, u, (mpfr_ptr)0);
        return cells;
    }

    // ln x: x = 2^e m, m in [1 + i/64, 1 + (i+1)/64): inv_i = 1/(1 + (i + 1/2)/64)
    // rounded to 20 bits (so that m * inv_i is exact), and -ln(inv_i). Entries 0
    // and 63 take inv = 1 and 1/2 instead: -ln is then 0 and ln 2 exactly
    // (as double-doubles), so that ln x keeps its relative accuracy next to 1
    // from both sides (below 1, the entry 63 of the binade below: e ln2 cancels
    // against ln 2).
    Table log_table() {
        Table log{"LOG_TABLE", {}};
        for (int i = 0; i < 64; ++i) {
            double inv;
            if (i == 0) {
                inv = 1.0;
            } else if (i == 63) {
                inv = 0.5;
            } else {
                mpfr_t p;
                mpfr_init2(p, 20);
                mpfr_set_d(v_, 1.0 + (i + 0.5) / 64.0, MPFR_RNDN);
                mpfr_ui_div(p, 1, v_, MPFR_RNDN);
                inv = mpfr_get_d(p, MPFR_RNDN);
                mpfr_clear(p);
            }
            mpfr_set_d(v_, inv, MPFR_RNDN);
            mpfr_log(v_, v_, MPFR_RNDN);
            mpfr_neg(v_, v_, MPFR_RNDN);
            if (mpfr_zero_p(v_)) mpfr_set_zero(v_, 1);  // -ln 1 is written +0
            log.values.push_back(inv);
            append(log, dd());
        }
        return log;
    }

    double nearest() { return mpfr_get_d(v_, MPFR_RNDN); }
    // v as hi + lo.
    std::vector<double> dd() {
        const double hi = mpfr_get_d(v_, MPFR_RNDN);
        mpfr_sub_d(t_, v_, hi, MPFR_RNDN);
        return {hi, mpfr_get_d(t_, MPFR_RNDN)};
    }
    // v split into `count` doubles: the first head_parts rounded to head_bits
    // bits, the others to 53.
    std::vector<double> parts(int count, int head_parts, int head_bits) {
        std::vector<double> out;
        for (int i = 0; i < count; ++i) {
            mpfr_t p;
            mpfr_init2(p, i < head_parts ? head_bits : 53);
            mpfr_set(p, v_, MPFR_RNDN);
            out.push_back(mpfr_get_d(p, MPFR_RNDN));
            mpfr_sub(v_, v_, p, MPFR_RNDN);
            mpfr_clear(p);
        }
        return out;
    }
    static void append(Table& table, const std::vector<double>& values) {
        table.values.insert(table.values.end(), values.begin(), values.end());
    }

    mpfr_t pi_, v_, t_;
};

}  // namespace ionoplan::crmath_tables
