// Coefficient files whose every value comes from a formula: the synthetic
// maps of the tests (tests/maps/kvd_fixture.h), of the benchmarks
// (bench/synthetic_coefficients.h) and of the fuzz targets' set
// (tests/fuzz/make_fuzz_coefficients.cpp), made when they are needed rather
// than kept as files. The nine map records have the shapes of the monthly files;
// the caller gives each record's header and its formula.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kvdlib/framing.h"
#include "model/coefficient_format.h"

namespace ionoplan::kvd {

using MapHeader = std::array<std::int32_t, MAP_HEADER_ENTRIES>;

// header_of
//   given:    entries, the first header entries (1..10, the ones the model
//             reads; any number up to 20)
//   returns:  the 20 entries, those not given zero
inline MapHeader header_of(std::span<const std::int32_t> entries) {
    MapHeader header{};
    for (std::size_t k = 0; k < entries.size() && k < header.size(); ++k) header[k] = entries[k];
    return header;
}

// formula_map
//   given:    record, 1..9, whose shape N1 x N2 the map takes; header, its
//             20 entries; value(i, j, level), the coefficient of Fourier
//             term i (1..N1) of geographic function j (1..N2) at activity
//             level 1 or 2
//   returns:  the map, its values in file order (level, function, term)
template <class Formula>
MapRecord formula_map(int record, const MapHeader& header, Formula&& value) {
    const MapRecordShape shape = MAP_RECORD_SHAPE[record - 1];
    MapRecord map;
    map.header = header;
    map.fourier_terms = shape.fourier_term_count;
    map.geo_functions = shape.geo_function_count;
    map.values.reserve(2u * static_cast<std::size_t>(shape.fourier_term_count * shape.geo_function_count));
    for (int level = 1; level <= 2; ++level)
        for (int j = 1; j <= shape.geo_function_count; ++j)
            for (int i = 1; i <= shape.fourier_term_count; ++i) map.values.push_back(value(i, j, level));
    return map;
}

// formula_file
//   given:    map_of(record), the map of each record 1..9
//   returns:  the whole file: file mark, the nine records framed the normal
//             way, end-of-file mark
template <class MapOf>
Bytes formula_file(MapOf&& map_of) {
    std::vector<Bytes> records;
    for (int record = 1; record <= MAP_RECORD_COUNT; ++record) records.push_back(encode_map_record(map_of(record)));
    return frame_file(records);
}

}  // namespace ionoplan::kvd
