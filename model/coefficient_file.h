// Monthly coefficient files "DISKB" + month abbreviation + ".KVD": the
// length-framed binary records of the numerical maps, and the loader.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr const char* MONTH_ABBREVIATION[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

struct MapRecordShape {
    int32_t fourier_term_count;  // N1
    int32_t geo_function_count;  // N2
};
inline constexpr MapRecordShape MAP_RECORD_SHAPE[9] = {{5, 55}, {7, 61}, {5, 55}, {13, 76}, {9, 49},
                                                       {9, 22}, {13, 29}, {9, 37}, {9, 55}};

// Framing bytes.
inline constexpr unsigned char FILE_MARK = 0x4B;
inline constexpr unsigned char CONTINUED_BLOCK = 0x81;  // 128 data bytes, record goes on
inline constexpr unsigned char END_OF_FILE_MARK = 0x82;
inline constexpr int FULL_BLOCK_BYTES = 128;

// Loads record `record` (1..9) of the file of month `month` (1..12) into
// month_coefficients: fourier_term_count, geo_function_count, header and
// coefficients of both levels. Every failure ends the run with a message that
// names the file, the record and the condition.
void load_month_coefficients(const int32_t& month, const int32_t& record);

// The directory in which the coefficient files are looked for; the report
// programs keep the default, the current directory. Set once at start-up.
void set_coefficient_directory(std::string_view directory);
