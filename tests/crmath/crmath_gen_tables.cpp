// Prints the constant tables of model/crmath.cpp, computed with MPFR.
// Not built by CMake; run once by hand when a table must be regenerated:
//   g++ -O2 tests/crmath/crmath_gen_tables.cpp -lmpfr -lgmp && ./a.out
#include <cstdint>
#include <mpfr.h>

#include <cinttypes>
#include <stdint.h>
#include <cmath>
#include <cstdio>

static void print_dd(const char* name, mpfr_t v) {
    mpfr_t t;
    mpfr_init2(t, 400);
    double hi = mpfr_get_d(v, MPFR_RNDN);
    mpfr_sub_d(t, v, hi, MPFR_RNDN);
    double lo = mpfr_get_d(t, MPFR_RNDN);
    std::printf("    {%a, %a},  // %s\n", hi, lo, name);
    mpfr_clear(t);
}

// v split into parts doubles, printed one a line: the first head_parts
// rounded to head_bits bits, the others to 53; v is left as the remainder.
static void print_parts(mpfr_t v, int parts, int head_parts, int head_bits) {
    for (int i = 0; i < parts; ++i) {
        mpfr_t p;
        mpfr_init2(p, i < head_parts ? head_bits : 53);
        mpfr_set(p, v, MPFR_RNDN);
        std::printf("%a\n", mpfr_get_d(p, MPFR_RNDN));
        mpfr_sub(v, v, p, MPFR_RNDN);
        mpfr_clear(p);
    }
}

int main() {
    mpfr_t pi, v, t;
    mpfr_inits2(1000, pi, v, t, (mpfr_ptr)0);
    mpfr_const_pi(pi, MPFR_RNDN);

    // 2/pi fraction bits, 64 per word, most significant first.
    std::printf("// 2/pi, fraction bits 64 at a time\n");
    mpfr_ui_div(v, 2, pi, MPFR_RNDN);
    for (int i = 0; i < 8; ++i) {
        mpfr_mul_2ui(v, v, 64, MPFR_RNDN);
        mpfr_floor(t, v);
        uint64_t w = (uint64_t)mpfr_get_ui(t, MPFR_RNDZ);
        mpfr_sub(v, v, t, MPFR_RNDN);
        std::printf("0x%016" PRIx64 "ull,\n", w);
    }
    // pi/2 in three parts: the first two of 33 bits, then the rest.
    std::printf("// pi/2 parts\n");
    mpfr_div_2ui(v, pi, 1, MPFR_RNDN);
    print_parts(v, 4, 2, 33);
    std::printf("// pi/2 dd\n");
    mpfr_div_2ui(v, pi, 1, MPFR_RNDN);
    print_dd("pi/2", v);
    // ln2/32 in parts: 32-bit head (k*head exact for |k| < 2^21), then two.
    std::printf("// ln2/32 parts\n");
    mpfr_const_log2(v, MPFR_RNDN);
    mpfr_div_2ui(v, v, 5, MPFR_RNDN);
    print_parts(v, 3, 1, 32);
    std::printf("// ln2 dd\n");
    mpfr_const_log2(v, MPFR_RNDN);
    print_dd("ln2", v);
    std::printf("// 32/ln2\n");
    mpfr_const_log2(v, MPFR_RNDN);
    mpfr_ui_div(v, 32, v, MPFR_RNDN);
    std::printf("%a\n", mpfr_get_d(v, MPFR_RNDN));
    std::printf("// 2^(j/32)\n");
    for (int j = 0; j < 32; ++j) {
        mpfr_set_ui(v, j, MPFR_RNDN);
        mpfr_div_ui(v, v, 32, MPFR_RNDN);
        mpfr_exp2(v, v, MPFR_RNDN);
        print_dd("", v);
    }
    std::printf("// atan(i/64)\n");
    for (int i = 0; i <= 64; ++i) {
        mpfr_set_ui(v, i, MPFR_RNDN);
        mpfr_div_ui(v, v, 64, MPFR_RNDN);
        mpfr_atan(v, v, MPFR_RNDN);
        print_dd("", v);
    }
    // log table: m in [1 + i/64, 1 + (i+1)/64); inv_i = 1/(1 + (i + 1/2)/64)
    // rounded to 20 bits (so that m * inv_i is exact), and -ln(inv_i).
    std::printf("// {inv_i, -ln(inv_i) hi, lo}\n");
    for (int i = 0; i < 64; ++i) {
        double c = 1.0 + (i + 0.5) / 64.0;
        mpfr_t p;
        mpfr_init2(p, 20);
        mpfr_set_d(v, c, MPFR_RNDN);
        mpfr_ui_div(p, 1, v, MPFR_RNDN);
        double inv = mpfr_get_d(p, MPFR_RNDN);
        mpfr_set_d(v, inv, MPFR_RNDN);
        mpfr_log(v, v, MPFR_RNDN);
        mpfr_neg(v, v, MPFR_RNDN);
        double hi = mpfr_get_d(v, MPFR_RNDN);
        mpfr_sub_d(t, v, hi, MPFR_RNDN);
        double lo = mpfr_get_d(t, MPFR_RNDN);
        std::printf("    {%a, %a, %a},\n", inv, hi, lo);
        mpfr_clear(p);
    }
    // pi/64 in three parts, 28 + 28 + 53 bits (n * part exact for n < 2^25),
    // 64/pi, and sin, cos of j pi/64, j = 0..31, as double-doubles.
    std::printf("// pi/64 parts\n");
    mpfr_div_2ui(v, pi, 6, MPFR_RNDN);
    print_parts(v, 3, 2, 28);
    std::printf("// 64/pi\n");
    mpfr_ui_div(v, 64, pi, MPFR_RNDN);
    std::printf("%a\n", mpfr_get_d(v, MPFR_RNDN));
    std::printf("// {sin hi, sin lo, cos hi, cos lo} of j pi/64\n");
    for (int j = 0; j < 32; ++j) {
        mpfr_mul_ui(v, pi, j, MPFR_RNDN);
        mpfr_div_2ui(v, v, 6, MPFR_RNDN);
        mpfr_t s, c;
        mpfr_inits2(1000, s, c, (mpfr_ptr)0);
        mpfr_sin_cos(s, c, v, MPFR_RNDN);
        double sh = mpfr_get_d(s, MPFR_RNDN);
        mpfr_sub_d(t, s, sh, MPFR_RNDN);
        double sl = mpfr_get_d(t, MPFR_RNDN);
        double ch = mpfr_get_d(c, MPFR_RNDN);
        mpfr_sub_d(t, c, ch, MPFR_RNDN);
        double cl = mpfr_get_d(t, MPFR_RNDN);
        std::printf("    {%a, %a, %a, %a},\n", sh, sl, ch, cl);
        mpfr_clears(s, c, (mpfr_ptr)0);
    }
    mpfr_clears(pi, v, t, (mpfr_ptr)0);
}
