// The coefficient options every program of the suite takes, --coeff-dir DIR
// and --set NAME: their usage words and the lookup they start
// (ionoplan/coefficient_folder.h). korva, peldor, ionpath, ionpoint and
// ionmap parse their command lines each their own way; what the options mean
// is said once here. No command-line parser is needed to use it.
#pragma once

#include <optional>
#include <string>

#include "ionoplan/coefficient_folder.h"

namespace ionoplan {

// The usage message of a command line that gives both options.
inline constexpr const char* COEFF_DIR_AND_SET = "give --coeff-dir DIR or --set NAME, not both";

// unknown_set_message
// Given: the value of --set. Returns: the usage message for a name that is
// none of COEFFICIENT_SET_NAMES: "--set is its, itu or ursi, not 'NAME'".
std::string unknown_set_message(const std::string& name);

// find_program_coefficient_folder
// Given: the --coeff-dir folder and the --set name of the run (each absent
// when not given). Returns: the choice of the suite's lookup for a program
// started from its own file, which also knows the installed sets beside it
// (PREFIX/share/ionoplan for PREFIX/bin/PROGRAM) and the running program
// (it counts for the build tree's set when it lies in that tree). The
// program's own path (read from /proc and resolved a component at a time)
// matters only to those last places: without a set name the places before
// them are tried first alone, so that a run with the set in its folder or
// in IONOPLAN_COEFF_DIR makes none of those system calls.
CoefficientFolderChoice find_program_coefficient_folder(const std::optional<std::string>& folder,
                                                        const std::optional<std::string>& set_name);

}  // namespace ionoplan
