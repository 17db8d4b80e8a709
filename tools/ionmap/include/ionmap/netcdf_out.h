// The gridded files: netCDF following the CF conventions (coordinate
// variables with units, the value with units and long_name, global
// attributes saying how the file was made), and CSV rows.
//
// World grid:   value(lat, lon) for one month at one hour, with month and
//               ut as scalar coordinates; value(month, ut, lat, lon) for a
//               list of months or hours (a single one of them then is a
//               dimension of length 1), so that one file holds the list.
// Station table: value(ut, month), months 1..12 across, UT down.
// The value is compressed (deflate level 4, shuffle) and carries its
// actual_range; history starts with the time of the run (UTC).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ionmap/request.h"

namespace ionoplan::ionmap {

// What the global attributes say, shared by both layouts.
struct GridProvenance {
    Quantity quantity;
    std::string characteristic_text;           // "2", "muf"
    std::string coefficient_set;               // the set's description or folder name
    std::vector<std::string> coefficient_files;  // the files read, as opened
    std::vector<std::string> coefficient_sha256;  // their SHA-256, one per file
    std::vector<int> months;                   // the months of the values
    std::vector<float> hours;                  // the UT hours of the values
    std::vector<float> r12;                    // one per month: R12 in effect
    std::vector<float> flux;                   // one per month: FLUX in effect
    std::vector<float> sunspot_number;         // one per month: the R the quantity used
    std::string index_given;                   // "R12" or "FLUX"
    SunspotScale sunspot_scale;                // a version 2 R12 given, and its ratio
    std::string history;                       // the command line
};

struct WorldGrid {
    std::vector<int> months;
    std::vector<float> hours;
    std::vector<float> lat_deg;  // south to north
    std::vector<float> lon_deg;  // west to east
    std::vector<float> values;   // [month][ut][lat][lon]
};

struct StationTable {
    float lat_deg = 0.0f;
    float lon_deg = 0.0f;
    std::vector<float> hours;   // rows
    std::vector<int> months;    // columns, 1..12
    std::vector<float> values;  // [ut][month]
};

// Write the whole file to `path` (a temporary name; the caller renames).
// `shown_name` is the name given in failure messages. Throws ionoplan::Error.
void write_world_netcdf(const std::filesystem::path& path, const std::string& shown_name, const WorldGrid& grid,
                        const GridProvenance& provenance);
void write_station_netcdf(const std::filesystem::path& path, const std::string& shown_name, const StationTable& table,
                          const GridProvenance& provenance);

// CSV: "longitude,latitude,NAME" then one row per node (latitude by
// latitude, south first), the values of one month and hour; or for a
// station "month,ut,NAME" rows. Numbers with nine significant digits, which
// give back the same float. When R12 was given on the version 2 scale, each
// row also carries "r12,r12_v2,v2_ratio": the version 1 R12 used, the
// version 2 R12 given and the ratio between them.
void write_world_csv(const std::filesystem::path& path, const std::string& shown_name, const WorldGrid& grid,
                     std::size_t month_index, std::size_t hour_index, const Quantity& quantity,
                     const GridProvenance& provenance);
void write_station_csv(const std::filesystem::path& path, const std::string& shown_name, const StationTable& table,
                       const Quantity& quantity, const GridProvenance& provenance);

}  // namespace ionoplan::ionmap
