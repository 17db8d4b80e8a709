/*
 * Assembles the twelve monthly coefficient files, plus a short description of the set, from ITS,
 * ITU-R and URSI source tables. build_coefficient_files drives the work: for each month
 * build_month_records reads the tables and returns the records in file order, frame_file turns
 * them into bytes, and the results wait in memory until write_files_atomically puts them out as
 * one batch. set_description and build_limitations see only the request and branch on the same
 * itu_only choice, so a change in which records are built must be carried into their wording.
 */
#include "kvdlib/build.h"

#include <algorithm>
#include <system_error>

#include "kvdlib/kvd_error.h"

namespace kvd {

namespace {

constexpr const char* BUILD_OPERATION = "building coefficient files in";

std::array<std::int32_t, 10> ikim_line(const ItsMonth& its, IkimLine line) {
    return its.ikim[static_cast<std::size_t>(line)];
}

}  // namespace

// The map's term and function counts stay 0 because encode_map_record does not use them. The ten
// order entries fill header entries 1-10, and 11-20 keep the zeros MapRecord starts with.
Bytes map_record_bytes_from(const std::array<std::int32_t, 10>& order_header, const std::vector<float>& values) {
    MapRecord map;
    std::copy(order_header.begin(), order_header.end(), map.header.begin());
    map.values = values;
    return encode_map_record(map);
}

// A record's number is its position in the returned vector, so the push order is the file layout.
// its_fof2 may be null unless foF2 comes from ITS; it is indexed by month - 1, so month must be
// 1..12.
std::vector<Bytes> build_month_records(const BuildRequest& request, int month,
                                       const std::array<std::vector<float>, 12>* its_fof2) {
    std::vector<Bytes> records;
    if (request.itu_only) {
        const ItuMonth itu = read_itu_month(request.itu_dir / itu_month_file_name(month));
        // Three placeholders hold positions 1-3, so that foF2 lands as record 4 and M(3000)F2 as
        // record 5.
        for (int r = 1; r <= 3; ++r) records.emplace_back(PLACEHOLDER_RECORD_BYTES, std::uint8_t{0});
        records.push_back(map_record_bytes_from(FOF2_ORDER_HEADER, itu.fof2));
        records.push_back(map_record_bytes_from(M3000_ORDER_HEADER, itu.m3000));
        return records;
    }
    const ItsMonth its = read_its_month(request.its_dir / its_month_file_name(month), month);
    std::vector<float> fof2;
    switch (request.fof2) {
        case Fof2Source::Its:
            if (its_fof2 == nullptr) throw KvdError(BUILD_OPERATION, request.out_dir.string(), "ITS foF2 values not read");
            fof2 = (*its_fof2)[static_cast<std::size_t>(month - 1)];
            break;
        case Fof2Source::Itu:
            fof2 = read_itu_month(request.itu_dir / itu_month_file_name(month)).fof2;
            break;
        case Fof2Source::Ursi:
            fof2 = read_ursi_month(request.ursi_dir / ursi_month_file_name(month));
            break;
    }
    records.push_back(map_record_bytes_from(ikim_line(its, IKIM_FOES_UPPER), its.xeslcf));
    records.push_back(map_record_bytes_from(ikim_line(its, IKIM_FOES_MEDIAN), its.xesmcf));
    records.push_back(map_record_bytes_from(ikim_line(its, IKIM_FOES_LOWER), its.xesucf));
    // The header is the ITS month's whichever source gave the values, so ITU and URSI coefficients
    // go out under the ITS function order.
    records.push_back(map_record_bytes_from(ikim_line(its, IKIM_FOF2), fof2));
    records.push_back(map_record_bytes_from(ikim_line(its, IKIM_M3000), its.xfm3cf));
    records.push_back(map_record_bytes_from(ikim_line(its, IKIM_FOE), its.xercof));
    return records;
}

std::vector<std::filesystem::path> build_coefficient_files(const BuildRequest& request) {
    std::array<std::vector<float>, 12> its_fof2;
    // One ITS file covers foF2 for all twelve months, so it is read once here and not in each
    // month's pass.
    const bool need_its_fof2 = !request.itu_only && request.fof2 == Fof2Source::Its;
    if (need_its_fof2) its_fof2 = read_its_fof2(request.its_dir / ITS_FOF2_FILE_NAME);

    // Everything is read and framed before anything is written.
    std::vector<PendingFile> files;
    for (int month = 1; month <= 12; ++month) {
        const std::vector<Bytes> records = build_month_records(request, month, need_its_fof2 ? &its_fof2 : nullptr);
        files.push_back({request.out_dir / coefficient_file_name(month), frame_file(records)});
    }
    const std::string description = set_description(request);
    files.push_back({request.out_dir / SET_DESCRIPTION_FILE_NAME, Bytes(description.begin(), description.end())});
    // The folder is made only after the sources have been read, so a failed read leaves no empty
    // output folder behind.
    std::error_code error;
    std::filesystem::create_directories(request.out_dir, error);
    if (error) throw KvdError(BUILD_OPERATION, request.out_dir.string(), "cannot create the folder: " + error.message());
    write_files_atomically(files, "writing coefficient file");

    std::vector<std::filesystem::path> paths;
    for (const PendingFile& file : files) paths.push_back(file.path);
    return paths;
}

// Gives two lines: what the set is, then a kvdtool command matching the request. With foF2 from
// URSI the command gains --fof2 ursi --ursi and the folder; foF2 from ITS adds nothing to either
// line.
std::string set_description(const BuildRequest& request) {
    std::string name;
    std::string command = "kvdtool build";
    if (request.itu_only) {
        name = "ITU-R P.1239 foF2 and M(3000)F2";
        command += " --from-itu " + request.itu_dir.string();
    } else {
        name = "ITS monthly set";
        command += " --from-its " + request.its_dir.string();
        if (request.fof2 == Fof2Source::Itu) {
            name += ", foF2 of ITU-R P.1239";
            command += " --fof2 itu --itu " + request.itu_dir.string();
        } else if (request.fof2 == Fof2Source::Ursi) {
            name += ", foF2 of URSI 1988";
            command += " --fof2 ursi --ursi " + request.ursi_dir.string();
        }
    }
    return name + "\n" + command + " --out " + request.out_dir.string() + "\n";
}

// The two kinds of ending follow from the layout: placeholders are present but too short for a
// map, while records past the last one are not in the file at all.
std::vector<std::string> build_limitations(const BuildRequest& request) {
    std::vector<std::string> lines;
    if (request.itu_only) {
        lines.push_back("these files hold foF2 (record 4) and M(3000)F2 (record 5) only; they cannot serve:");
        lines.push_back("  characteristics 7, 9 and 11 (foEs median, lower and upper decile; records 2, 3, 1):"
                        " record too short");
        lines.push_back("  characteristics 4, 5 and 6 (records 7, 8, 9): end of file");
        lines.push_back("  (record 6, the foE map, serves no characteristic; foE 15 and foF1 17 need no file)");
    } else {
        lines.push_back("these files hold records 1-6; no public set holds records 7-9, so characteristics"
                        " 4, 5 and 6 (records 7, 8, 9) end with the end-of-file report");
    }
    return lines;
}

}  // namespace kvd
