// The two subcommands once their command line is read: compute, write the
// grids, draw the pictures.
#pragma once

#include <filesystem>
#include <string>

#include "ionmap/request.h"

namespace ionoplan::ionmap {

// Name of the small text file that `kvdtool build` writes beside the twelve
// coefficient files: its first line says which public set and options made
// them.
inline constexpr const char* SET_DESCRIPTION_FILE = "COEFFSET.TXT";
// The most bytes a COEFFSET.TXT may hold: kvdtool writes a name and its
// command line, which names at most three folders of PATH_MAX (4096).
inline constexpr std::size_t MAX_SET_DESCRIPTION_BYTES = 16384;

// The coefficient set as titles and files name it: the first line of the
// description file when present, else UNNAMED_SET.
inline constexpr const char* UNNAMED_SET = "unnamed set";
std::string coefficient_set_name(const std::filesystem::path& folder);

// Each returns the exit status; failures throw ionoplan::Error (status 255
// in main).
void run_world(const WorldRequest& request);
void run_station(const StationRequest& request);

}  // namespace ionoplan::ionmap
