// Readers of the public numerical-map coefficient sets in their published
// ASCII forms:
//   ITS monthly set:  COEFFmm.ASC (labelled arrays, 15-character fields, six
//                     a line; IKIM holds the order limits of six maps) and
//                     FOF2CCIR.ASC (foF2 of all twelve months);
//   ITU-R P.1239:     ccirNN.asc, NN = month + 10 (foF2 then M(3000)F2,
//                     a blank column, then four 15-character fields a line);
//   URSI 1988:        ursiNN.asc (foF2 only, same text form).
// Values are read by field width, never by blanks, because neighbouring
// fields may touch. Every array is in Fortran order (first index fastest),
// the order in which a map record stores its coefficients.
// Bad input throws KvdError naming the file, the line and the columns.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/coefficient_format.h"

namespace ionoplan::kvd {

// Sizes of the arrays (N1 Fourier terms x N2 geographic functions x 2
// levels): those of the map records 4 (foF2) and 5 (M(3000)F2).
inline constexpr int FOF2_TERMS = MAP_RECORD_SHAPE[3].fourier_term_count;
inline constexpr int FOF2_FUNCTIONS = MAP_RECORD_SHAPE[3].geo_function_count;
inline constexpr int M3000_TERMS = MAP_RECORD_SHAPE[4].fourier_term_count;
inline constexpr int M3000_FUNCTIONS = MAP_RECORD_SHAPE[4].geo_function_count;
inline constexpr int FOF2_VALUES = FOF2_TERMS * FOF2_FUNCTIONS * 2;     // 1976
inline constexpr int M3000_VALUES = M3000_TERMS * M3000_FUNCTIONS * 2;  // 882

// The order limits of the ITU-R and URSI maps, which carry no header of their
// own: the same as the foF2 and M(3000)F2 lines of every ITS IKIM table.
inline constexpr std::array<std::int32_t, MAP_HEADER_USED_ENTRIES> FOF2_ORDER_HEADER = {11, 35, 53, 63, 67, 69, 71, 73, 75, 6};
inline constexpr std::array<std::int32_t, MAP_HEADER_USED_ENTRIES> M3000_ORDER_HEADER = {6, 22, 34, 40, 44, 46, 48, 48, 48, 4};

// IKIM lines, in file order.
enum IkimLine { IKIM_FOES_UPPER = 0, IKIM_FOES_MEDIAN, IKIM_FOES_LOWER, IKIM_FOF2, IKIM_M3000, IKIM_FOE };

struct ItsMonth {
    int month = 0;
    std::array<std::array<std::int32_t, 10>, 6> ikim{};
    std::vector<float> xeslcf;  // 5 x 55 x 2: foEs UPPER decile, whatever the name says
    std::vector<float> xesmcf;  // 7 x 61 x 2: foEs median
    std::vector<float> xesucf;  // 5 x 55 x 2: foEs LOWER decile
    std::vector<float> xfm3cf;  // 9 x 49 x 2: M(3000)F2
    std::vector<float> xercof;  // 9 x 22 x 2: foE
};

struct ItuMonth {
    std::vector<float> fof2;   // 13 x 76 x 2
    std::vector<float> m3000;  // 9 x 49 x 2
};

// its_month_file_name, itu_month_file_name, ursi_month_file_name
//   given:    month, 1..12
//   returns:  the month's file within its set's folder: COEFF01.ASC,
//             ccir11.asc, ursi11.asc (January)
std::string its_month_file_name(int month);
inline constexpr const char* ITS_FOF2_FILE_NAME = "FOF2CCIR.ASC";
std::string itu_month_file_name(int month);
std::string ursi_month_file_name(int month);

// read_its_month, read_its_fof2, read_itu_month, read_ursi_month
//   given:    file, one file of a set; for read_its_month the month it is
//             meant to hold (its "month=" line must agree)
//   returns:  the arrays read: an ITS month's IKIM table and five maps; all
//             twelve months of FOF2CCIR.ASC (index 0 January); an ITU-R
//             month's foF2 and M(3000)F2; a URSI month's foF2
//   notes:    a file that cannot be read, or text that is not of the form,
//             throws KvdError naming the file, the line and the columns.
ItsMonth read_its_month(const std::filesystem::path& file, int month);
std::array<std::vector<float>, 12> read_its_fof2(const std::filesystem::path& file);
ItuMonth read_itu_month(const std::filesystem::path& file);
std::vector<float> read_ursi_month(const std::filesystem::path& file);

// parse_its_month, parse_its_fof2, parse_itu_month, parse_ursi_month
//   given:    text, a whole file already in memory; name, the file for the
//             messages; month as for read_its_month
//   returns:  as the readers above, which call these
ItsMonth parse_its_month(const std::string& text, const std::string& name, int month);
std::array<std::vector<float>, 12> parse_its_fof2(const std::string& text, const std::string& name);
ItuMonth parse_itu_month(const std::string& text, const std::string& name);
std::vector<float> parse_ursi_month(const std::string& text, const std::string& name);

}  // namespace ionoplan::kvd
