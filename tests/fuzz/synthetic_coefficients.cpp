#include "synthetic_coefficients.h"

#include <array>
#include <cstdint>
#include <vector>

#include "coefficient_file.h"
#include "framing.h"
#include "fuzz_support.h"

namespace fuzz {

namespace {

// Header entries 1..9 (last function of longitude order 0..8, counted from
// 0) for each record shape, and the harmonic count (N1 - 1) / 2: order 0
// holds the first functions, each order up to the map's highest adds an even
// number, the entries above repeat the last.
constexpr std::array<std::array<std::int32_t, 9>, MAP_RECORD_COUNT> ORDER_LIMITS = {{
    {14, 24, 34, 44, 54, 54, 54, 54, 54},  // 5 x 55
    {20, 30, 40, 50, 60, 60, 60, 60, 60},  // 7 x 61
    {14, 24, 34, 44, 54, 54, 54, 54, 54},  // 5 x 55
    {11, 19, 27, 35, 43, 51, 59, 67, 75},  // 13 x 76
    {12, 18, 24, 30, 36, 42, 48, 48, 48},  // 9 x 49
    {1, 5, 9, 13, 17, 21, 21, 21, 21},     // 9 x 22
    {4, 10, 16, 22, 28, 28, 28, 28, 28},   // 13 x 29
    {4, 12, 20, 28, 36, 36, 36, 36, 36},   // 9 x 37
    {14, 24, 34, 44, 54, 54, 54, 54, 54},  // 9 x 55
}};

kvd::Bytes map_record(int record, int month) {
    const MapRecordShape& shape = MAP_RECORD_SHAPE[record - 1];
    kvd::MapRecord map;
    for (int k = 0; k < 9; ++k) map.header[static_cast<std::size_t>(k)] = ORDER_LIMITS[record - 1][k];
    map.header[9] = (shape.fourier_term_count - 1) / 2;
    map.fourier_terms = shape.fourier_term_count;
    map.geo_functions = shape.geo_function_count;
    for (int level = 0; level < 2; ++level) {
        for (int j = 0; j < shape.geo_function_count; ++j) {
            for (int i = 0; i < shape.fourier_term_count; ++i) {
                float value = 0.01f * static_cast<float>((i + 2 * j + month) % 7 - 3);
                if (i == 0 && j == 0) value = 5.0f + static_cast<float>(level) + 0.1f * static_cast<float>(record);
                map.values.push_back(value);
            }
        }
    }
    return kvd::encode_map_record(map);
}

}  // namespace

void write_synthetic_coefficient_files() {
    for (int month = 1; month <= 12; ++month) {
        std::vector<kvd::Bytes> records;
        for (int record = 1; record <= MAP_RECORD_COUNT; ++record) records.push_back(map_record(record, month));
        const kvd::Bytes file = kvd::frame_file(records);
        (void)write_work_file(coefficient_file_name(month), file.data(), file.size());
    }
}

}  // namespace fuzz
