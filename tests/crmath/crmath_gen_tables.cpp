// Prints the constants and tables of model/crmath/*.h, computed with MPFR
// (tests/crmath/crmath_table_values.h), to paste into the model when one must
// change; crmath_tables_test holds the committed ones to the same values.
// Built with the tests: build/tests/crmath/crmath_gen_tables.
#include "tests/crmath/crmath_table_values.h"

#include <cinttypes>
#include <cstdio>

int main() {
    ionoplan::crmath_tables::Generator generator;
    std::printf("// TWO_OVER_PI_BITS\n");
    for (uint64_t word : generator.two_over_pi_bits()) std::printf("0x%016" PRIx64 "ull,\n", word);
    for (const auto& table : generator.tables()) {
        std::printf("// %s\n", table.name.c_str());
        for (double value : table.values) std::printf("%a\n", value);
    }
}
