// Coefficient files for the tests, made with kvdlib's writer: pattern maps
// of every record shape, records framed the normal way or with an empty
// final block, and raw bytes where a test damages the framing on purpose.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "kvdlib/formula_maps.h"
#include "kvdlib/framing.h"
#include "model/coefficient_file.h"
#include "tests/support/failure_capture.h"
#include "tests/support/files.h"

namespace ionoplan::kvd_test {

using Bytes = kvd::Bytes;

inline uint32_t float_bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The coefficient of term i, function j, level l (all from 1) that the
// synthetic maps hold unless a test says otherwise: distinct for every element,
// both signs, bytes that differ under any byte-order mistake.
inline float pattern_value(int i, int j, int l) {
    float magnitude = static_cast<float>(j * 16 + i) + 0.0078125f * static_cast<float>(l);
    return (i + j) % 2 == 0 ? magnitude : -magnitude;
}

// Data of one map record: the 20 header entries, then levels 1 and 2, N1
// values per function; `extra` bytes (0x5A, ignored by the loader) after them.
struct MapData {
    int32_t n1;
    int32_t n2;
    int32_t header[20];
    std::vector<float> values;  // (i, j, l) at ((l-1)*n2 + (j-1))*n1 + (i-1)

    float& at(int i, int j, int l) { return values[static_cast<size_t>(((l - 1) * n2 + (j - 1)) * n1 + (i - 1))]; }
    float at(int i, int j, int l) const {
        return values[static_cast<size_t>(((l - 1) * n2 + (j - 1)) * n1 + (i - 1))];
    }

    Bytes bytes(size_t extra = 0) const {
        kvd::MapRecord map;
        std::copy(std::begin(header), std::end(header), map.header.begin());
        map.fourier_terms = n1;
        map.geo_functions = n2;
        map.values = values;
        map.extra.assign(extra, 0x5A);
        return kvd::encode_map_record(map);
    }
};

// A consistent header for a record's shape: order 0 gets the first
// functions, then one cosine/sine pair per order up to `max_order`, the rest
// going to order 0 or 1 as needed, entry 9 + 1 = N2, entry 10 = (N1 - 1)/2.
inline kvd::MapHeader pattern_header(int record) {
    const MapRecordShape shape = MAP_RECORD_SHAPE[record - 1];
    kvd::MapHeader header{};
    // Order 0 takes what is left after eight pairs of orders 1..8 (or fewer
    // pairs for small maps), keeping every order count even.
    const int n2 = shape.geo_function_count;
    int orders = 8;
    while (orders > 0 && n2 - 2 * orders < 1) --orders;
    int last = n2 - 2 * orders - 1;  // entry 1, counted from 0
    header[0] = last;
    for (int entry = 2; entry <= 9; ++entry) {
        if (entry - 1 <= orders) last += 2;
        header[static_cast<size_t>(entry - 1)] = last;
    }
    header[9] = (shape.fourier_term_count - 1) / 2;
    for (int entry = 11; entry <= 20; ++entry) header[static_cast<size_t>(entry - 1)] = 1000 + entry;
    return header;
}

// The pattern map of a record: pattern_header and pattern_value.
inline MapData pattern_map(int record) {
    const kvd::MapRecord made = kvd::formula_map(record, pattern_header(record), pattern_value);
    MapData map{made.fourier_terms, made.geo_functions, {}, made.values};
    std::copy(made.header.begin(), made.header.end(), std::begin(map.header));
    return map;
}

// How a record's data is cut into blocks.
enum class Ending {
    Normal,      // full 0x81 blocks while more than 128 bytes remain, last 0..128
    EmptyFinal,  // the same, but 128 bytes left at the end go into a 0x81 block
                 // followed by the empty final block 0 0
};

class FileBuilder {
public:
    FileBuilder() { bytes_.push_back(COEFFICIENT_FILE_MARK); }

    FileBuilder& record(const Bytes& data, Ending ending = Ending::Normal) {
        const bool empty_final = ending == Ending::EmptyFinal && !data.empty() && data.size() % FULL_BLOCK_BYTES == 0;
        kvd::append_framed_record(bytes_, data,
                                  empty_final ? kvd::empty_final_block_plan(data.size()) : kvd::BlockPlan{});
        return *this;
    }
    // Bytes as they stand (damaged framing, garbage, marks).
    FileBuilder& raw(const Bytes& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    FileBuilder& end_mark() {
        bytes_.push_back(COEFFICIENT_END_MARK);
        return *this;
    }
    // A short record of `count` bytes of `fill`, normally framed.
    FileBuilder& filler(size_t count, uint8_t fill = 0xEE) { return record(Bytes(count, fill)); }

    Bytes& bytes() { return bytes_; }
    size_t size() const { return bytes_.size(); }

private:
    Bytes bytes_;
};

using test_support::failure_of;

// A fresh directory per test, made the coefficient directory; a run-ending
// failure throws so that a failing load can be checked and the test goes on.
class CoefficientDirectory : public ::testing::Test {
protected:
    void SetUp() override { set_coefficient_directory(dir_.string()); }
    void TearDown() override { set_coefficient_directory(""); }

    void write(int month, const Bytes& bytes) const {
        std::ofstream out(dir_ / std::string(coefficient_file_name(month)), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }
    std::string path(int month) const { return (dir_ / std::string(coefficient_file_name(month))).string(); }

    test_support::FailureCapture capture_;
    const test_support::TempDir scratch_;
    const std::filesystem::path dir_ = scratch_.path();
};

// A file of nine records built from the pattern maps, normally framed.
inline FileBuilder pattern_file() {
    FileBuilder file;
    for (int record = 1; record <= 9; ++record) file.record(pattern_map(record).bytes());
    file.end_mark();
    return file;
}

}  // namespace ionoplan::kvd_test
