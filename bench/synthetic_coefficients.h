// Synthetic monthly coefficient files for the benchmarks: nine map records
// of the real shapes with realistic headers and small smooth values, made
// from their formula by kvdlib/formula_maps.h. The values are synthetic;
// only their layout is that of a real file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "kvdlib/formula_maps.h"
#include "kvdlib/framing.h"
#include "model/coefficient_format.h"

namespace ionoplan::bench_support {

// Headers of realistic layout for each record (entries 1..9: last function
// of longitude order 0..8 counted from 0; entry 10: harmonics).
inline constexpr int32_t SYNTHETIC_HEADERS[MAP_RECORD_COUNT][MAP_HEADER_USED_ENTRIES] = {
    {10, 34, 46, 52, 54, 54, 54, 54, 54, 2},  // 1: foEs upper decile, 5 x 55
    {10, 36, 50, 56, 58, 60, 60, 60, 60, 3},  // 2: foEs median, 7 x 61 (order-5 pair)
    {10, 36, 50, 52, 54, 54, 54, 54, 54, 2},  // 3: foEs lower decile, 5 x 55
    {11, 35, 53, 63, 67, 69, 71, 73, 75, 6},  // 4: foF2, 13 x 76
    {6, 22, 34, 40, 44, 46, 48, 48, 48, 4},   // 5: M(3000)F2, 9 x 49
    {5, 11, 21, 21, 21, 21, 21, 21, 21, 4},   // 6: 9 x 22
    {12, 16, 20, 24, 28, 28, 28, 28, 28, 6},  // 7: 13 x 29
    {12, 20, 28, 32, 36, 36, 36, 36, 36, 4},  // 8: h'F2, 9 x 37
    {10, 34, 46, 52, 54, 54, 54, 54, 54, 4},  // 9: h'F,F2, 9 x 55
};

// write_synthetic_month
//   given:    dir, an existing folder; month, 1..12; value_shift, moves the
//             pattern of the values so that months can differ
//   returns:  nothing; dir holds the month's file of nine records, the
//             constant term of function 1 being 5 at level 1 and 10 at
//             level 2, every other value within +-0.08
//   notes:    a failure to write throws kvd::KvdError.
inline void write_synthetic_month(const std::filesystem::path& dir, int month, int value_shift) {
    const kvd::Bytes bytes = kvd::formula_file([&](int record) {
        return kvd::formula_map(record, kvd::header_of(SYNTHETIC_HEADERS[record - 1]), [&](int i, int j, int l) {
            return (j == 1 && i == 1) ? 5.0f * static_cast<float>(l)
                                      : 0.01f * static_cast<float>((i * 7 + j * 3 + l + value_shift) % 17 - 8);
        });
    });
    const kvd::PendingFile file{dir / coefficient_file_name(month), bytes};
    kvd::write_files_atomically({&file, 1}, "writing a benchmark coefficient file");
}

}  // namespace ionoplan::bench_support
