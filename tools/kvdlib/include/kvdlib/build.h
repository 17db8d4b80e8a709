// Assembling the twelve monthly coefficient files from the public sets.
//
// From the ITS set (optionally with the foF2 of the ITU-R or URSI set) a file
// holds records 1-6:
//   1 foEs upper decile  XESLCF, IKIM line 1   (the array names of the two
//   2 foEs median        XESMCF, IKIM line 2    foEs deciles are the reverse
//   3 foEs lower decile  XESUCF, IKIM line 3    of their contents)
//   4 foF2               FOF2CCIR.ASC / ccirNN.asc / ursiNN.asc, IKIM line 4
//   5 M(3000)F2          XFM3CF, IKIM line 5
//   6 foE map            XERCOF, IKIM line 6
// and ends with the end-of-file mark: no public set holds records 7-9, so a
// request for them meets the end of the file.
//
// From the ITU-R set alone a file holds:
//   1-3 four-byte placeholder records (skipping them works; reading one as a
//       map fails with the record-too-short report),
//   4 foF2, 5 M(3000)F2 (with the fixed order limits of these two maps),
// and then the end-of-file mark, so records 6-9 meet the end of the file.
// Each header is the ten order-limit entries followed by ten zeros.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kvdlib/framing.h"
#include "kvdlib/public_sets.h"

namespace ionoplan::kvd {

enum class Fof2Source { Its, Itu, Ursi };

struct BuildRequest {
    bool itu_only = false;               // --from-itu
    std::filesystem::path its_dir;       // --from-its
    std::filesystem::path itu_dir;       // --itu, or --from-itu
    std::filesystem::path ursi_dir;      // --ursi
    Fof2Source fof2 = Fof2Source::Its;   // --fof2
    std::filesystem::path out_dir;       // --out
};

// map_record_bytes_from
//   given:    order_header, header entries 1..10 (order limits, harmonics);
//             values, both levels in file order
//   returns:  the record's data: the ten entries, ten zeros (entries 11..20),
//             the values
Bytes map_record_bytes_from(const std::array<std::int32_t, MAP_HEADER_USED_ENTRIES>& order_header,
                            const std::vector<float>& values);

// build_month_records
//   given:    request; month, 1..12; its_fof2, the twelve months of
//             FOF2CCIR.ASC when request takes foF2 from it (read once by the
//             caller), else unused
//   returns:  the records of the month's file in file order, not yet framed
//   notes:    reads the month's input files; bad input throws KvdError.
std::vector<Bytes> build_month_records(const BuildRequest& request, int month,
                                       const std::array<std::vector<float>, 12>* its_fof2);

// build_coefficient_files
//   given:    request
//   returns:  the paths written, January first
//   notes:    reads every input before anything is written, then writes the
//             twelve files and the set description together (see
//             write_files_atomically).
std::vector<std::filesystem::path> build_coefficient_files(const BuildRequest& request);

// The small text file written beside the twelve files, saying which public
// set and options made them.
inline constexpr const char* SET_DESCRIPTION_FILE_NAME = "COEFFSET.TXT";

// set_description
//   given:    request
//   returns:  the text of SET_DESCRIPTION_FILE_NAME: a first line naming the
//             set for titles (the picture tool shows it), a second with the
//             build command as given
std::string set_description(const BuildRequest& request);

// build_limitations
//   given:    request
//   returns:  what files built by it cannot serve, one line each for the
//             user (the records no public set holds, the placeholders)
std::vector<std::string> build_limitations(const BuildRequest& request);

}  // namespace ionoplan::kvd
