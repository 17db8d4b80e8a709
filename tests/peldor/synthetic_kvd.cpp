// Writes a synthetic set of monthly coefficient files, DISKBJAN.KVD ...
// DISKBDEC.KVD, whose maps are chosen so that every printed value of the
// peldor test cases can be worked out by hand (see cases/README.md).
//
//   synthetic_kvd OUT_DIR [SKIPPED_MONTH]
//
// SKIPPED_MONTH (1-12) leaves that month's file out, for the failure cases.
// The files are framed by kvdtool's writer, the normal way. Nothing here is
// taken from a real coefficient set.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "framing.h"

namespace {

struct Shape {
    int terms;      // N1 = 2 NH + 1
    int functions;  // N2
    int header[10]; // last function (from 0) of longitude orders 0..8, then NH
};

// Orders beyond a map's highest order repeat its last function; entry 9 + 1
// is N2, as real coefficient files have it.
const Shape SHAPES[9] = {
    {5, 55, {0, 2, 4, 6, 54, 54, 54, 54, 54, 2}},        // 1 upper decile foEs
    {7, 61, {0, 2, 4, 6, 60, 60, 60, 60, 60, 3}},        // 2 median foEs
    {5, 55, {0, 2, 4, 6, 54, 54, 54, 54, 54, 2}},        // 3 lower decile foEs
    {13, 76, {1, 3, 5, 7, 9, 11, 13, 15, 75, 6}},        // 4 foF2
    {9, 49, {0, 2, 4, 6, 8, 10, 48, 48, 48, 4}},         // 5 M(3000)F2
    {9, 22, {1, 3, 5, 7, 21, 21, 21, 21, 21, 4}},        // 6 (no characteristic)
    {13, 29, {0, 2, 4, 6, 28, 28, 28, 28, 28, 6}},       // 7 characteristic 4
    {9, 37, {0, 2, 4, 6, 36, 36, 36, 36, 36, 4}},        // 8 h'F2
    {9, 55, {0, 2, 4, 6, 54, 54, 54, 54, 54, 4}},        // 9 h'F,F2
};

// One non-zero coefficient: Fourier term (1 constant, 2i sin iT, 2i+1 cos iT)
// of geographic function `function` (1 is G = 1; 2 is cos(lat) cos(long) in
// every map here), at activity levels 1 and 2. Level values may grow with
// the month: value + per_month * month.
struct Coefficient {
    int record;
    int term;
    int function;
    float level1;
    float level2;
    float level1_per_month;
    float level2_per_month;
};

const Coefficient COEFFICIENTS[] = {
    // UD foEs = 10000 cos(lat) cos(long): shows which latitude the map sees.
    {1, 1, 2, 10000.0f, 10000.0f, 0.0f, 0.0f},
    // foEs median = month + (R - 10) / 10 (levels R = 10 and 150).
    {2, 1, 1, 0.0f, 14.0f, 1.0f, 1.0f},
    // LD foEs = 2.5.
    {3, 1, 1, 2.5f, 2.5f, 0.0f, 0.0f},
    // foF2 = R / 10 (levels R = 0 and 100).
    {4, 1, 1, 0.0f, 10.0f, 0.0f, 0.0f},
    // M(3000)F2 = 3.125 + 0.005 cos T (3.13 at 12 UT, 3.12 at 0 UT).
    {5, 1, 1, 3.125f, 3.125f, 0.0f, 0.0f},
    {5, 3, 1, 0.005f, 0.005f, 0.0f, 0.0f},
    // Characteristic 4 = 15.5 + 16 cos T (31.5 at 12 UT, -0.5 at 0 UT).
    {7, 1, 1, 15.5f, 15.5f, 0.0f, 0.0f},
    {7, 3, 1, 16.0f, 16.0f, 0.0f, 0.0f},
    // h'F2 = 15.5 + 12 cos T + 4 cos 3T (the same at 0 and 12 UT).
    {8, 1, 1, 15.5f, 15.5f, 0.0f, 0.0f},
    {8, 3, 1, 12.0f, 12.0f, 0.0f, 0.0f},
    {8, 7, 1, 4.0f, 4.0f, 0.0f, 0.0f},
    // h'F,F2 = 15.5 + 4 cos T + 12 cos 3T.
    {9, 1, 1, 15.5f, 15.5f, 0.0f, 0.0f},
    {9, 3, 1, 4.0f, 4.0f, 0.0f, 0.0f},
    {9, 7, 1, 12.0f, 12.0f, 0.0f, 0.0f},
};

// The record's bytes through the coefficient-file writer of kvdtool.
kvd::Bytes map_record(int record, int month) {
    const Shape& shape = SHAPES[record - 1];
    kvd::MapRecord map;
    for (int i = 0; i < 10; ++i) map.header[static_cast<size_t>(i)] = shape.header[i];
    map.fourier_terms = shape.terms;
    map.geo_functions = shape.functions;
    map.values.assign(static_cast<size_t>(2 * shape.functions * shape.terms), 0.0f);
    for (const Coefficient& c : COEFFICIENTS) {
        if (c.record != record) continue;
        size_t at = static_cast<size_t>((c.function - 1) * shape.terms + (c.term - 1));
        map.values[at] = c.level1 + c.level1_per_month * static_cast<float>(month);
        map.values[at + static_cast<size_t>(shape.functions * shape.terms)] =
            c.level2 + c.level2_per_month * static_cast<float>(month);
    }
    return kvd::encode_map_record(map);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: synthetic_kvd OUT_DIR [SKIPPED_MONTH]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int skipped = argc == 3 ? std::atoi(argv[2]) : 0;
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    std::vector<kvd::PendingFile> files;
    for (int month = 1; month <= 12; ++month) {
        const std::string path = dir + "/" + kvd::coefficient_file_name(month);
        if (month == skipped) {
            std::remove(path.c_str());
            continue;
        }
        std::vector<kvd::Bytes> records;
        for (int record = 1; record <= 9; ++record) records.push_back(map_record(record, month));
        files.push_back({path, kvd::frame_file(records)});
    }
    try {
        kvd::write_files_atomically(files, "writing synthetic coefficient files");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "synthetic_kvd: %s\n", error.what());
        return 1;
    }
    return 0;
}
