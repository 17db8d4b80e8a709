// Writes one month's file of the synthetic coefficient set the fuzz targets
// of the report programs' readers run on (so that the values those readers
// take reach the maps):
//
//   make_fuzz_coefficients MONTH FILE [SHA256]
//
// With SHA256 (tests/fuzz/coefficients.sha256, the set the committed seeds
// and crash inputs were found with) the file is written only when its bytes
// have that digest, so that a change to the formula or to kvdlib's writer
// cannot change the set unnoticed.
//
// The maps are made up and hold no published data. At both levels the
// constant term of function 1 is 5 + 0.1 x record (+1 at level 2); every
// other coefficient (term i, function j, both counted from 0) is
// 0.01 ((i + 2j + month) mod 7 - 3), each value the single-precision number
// nearest to that decimal. Header entries 1-9: order 0 holds the first
// functions, each order up to the map's highest adds an even number, the
// entries above repeat the last; entry 10 the harmonics.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvdlib/formula_maps.h"
#include "kvdlib/kvd_error.h"
#include "model/coefficient_format.h"
#include "model/sha256.h"

namespace {

constexpr std::int32_t FUZZ_HEADERS[MAP_RECORD_COUNT][MAP_HEADER_USED_ENTRIES] = {
    {14, 24, 34, 44, 54, 54, 54, 54, 54, 2},  // 1: 5 x 55
    {20, 30, 40, 50, 60, 60, 60, 60, 60, 3},  // 2: 7 x 61
    {14, 24, 34, 44, 54, 54, 54, 54, 54, 2},  // 3: 5 x 55
    {11, 19, 27, 35, 43, 51, 59, 67, 75, 6},  // 4: 13 x 76
    {12, 18, 24, 30, 36, 42, 48, 48, 48, 4},  // 5: 9 x 49
    {1, 5, 9, 13, 17, 21, 21, 21, 21, 4},     // 6: 9 x 22
    {4, 10, 16, 22, 28, 28, 28, 28, 28, 6},   // 7: 13 x 29
    {4, 12, 20, 28, 36, 36, 36, 36, 36, 4},   // 8: 9 x 37
    {14, 24, 34, 44, 54, 54, 54, 54, 54, 4},  // 9: 9 x 55
};

// The value of term i, function j (from 1) at level l of `record` in `month`.
float fuzz_value(int month, int record, int i, int j, int l) {
    // Integer tenths and hundredths, divided in double: the nearest float of
    // the decimal, as a text of these decimals packs to.
    if (i == 1 && j == 1) return static_cast<float>((50 + record + 10 * (l - 1)) / 10.0);
    return static_cast<float>(((i - 1 + 2 * (j - 1) + month) % 7 - 3) / 100.0);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ionoplan;
    const int month = argc == 3 || argc == 4 ? std::atoi(argv[1]) : 0;
    if (month < 1 || month > 12) {
        std::fprintf(stderr, "make_fuzz_coefficients: usage: make_fuzz_coefficients MONTH(1..12) FILE [SHA256]\n");
        return 2;
    }
    const std::string path = argv[2];
    const kvd::Bytes file = kvd::formula_file([&](int record) {
        return kvd::formula_map(record, kvd::header_of(FUZZ_HEADERS[record - 1]),
                                [&](int i, int j, int l) { return fuzz_value(month, record, i, j, l); });
    });
    if (argc == 4) {
        const std::string digest = sha256_hex({reinterpret_cast<const char*>(file.data()), file.size()});
        if (digest != argv[3]) {
            std::fprintf(stderr,
                         "make_fuzz_coefficients: making %s: its SHA-256 is %s, the set's is %s "
                         "(the formula or the writer changed the fuzz targets' set)\n",
                         path.c_str(), digest.c_str(), argv[3]);
            return 1;
        }
    }
    try {
        const kvd::PendingFile pending{path, file};
        kvd::write_files_atomically({&pending, 1}, "writing the fuzz targets' coefficient file");
    } catch (const kvd::KvdError& error) {
        std::fprintf(stderr, "make_fuzz_coefficients: %s %s: %s\n", error.operation.c_str(), error.file.c_str(),
                     error.condition.c_str());
        return 1;
    }
    std::printf("wrote %s (%zu bytes)\n", path.c_str(), file.size());
    return 0;
}
