// Which folder of monthly coefficient files a run uses. The one lookup of
// the suite: korva, peldor, ionpoint, ionmap, the library's
// CoefficientSet::default_folder() and the Python module's
// ionoplan.CoefficientSet() all choose their folder here, once, at the
// start, from the first place that applies:
//
//   1. the explicit choice: a folder (--coeff-dir DIR, the folder given to
//      CoefficientSet) or a named set (--set its|itu|ursi), which is looked
//      for in places 4 and 5;
//   2. the environment variable IONOPLAN_COEFF_DIR, when set and not empty
//      (a relative path is taken from the current folder);
//   3. the current folder, when it holds at least one DISKBxxx.KVD;
//   4. the installed set PREFIX/share/ionoplan/its, where PREFIX is found
//      from the running file: a program's own path (/proc/self/exe, then
//      ../share/ionoplan), the Python module's own file, or, for the library
//      linked into another program, the prefix it was built for;
//   5. the build tree's its set (BUILD/coeff/its), for a program whose own
//      file lies in the build tree it was built in.
//
// An explicit folder and the environment's are taken as given: a month
// missing from them is the error of that folder's file, never a reason to
// look further. Places 3 to 5 count only when they hold at least one
// monthly file.
//
// Nothing here depends on the command-line parser or on the model, so that
// every program and the library can share it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ionoplan {

// The names of the sets the build makes and installs: "its" (the ITS
// monthly set), "itu" (with ITU-R P.1239's foF2), "ursi" (with the URSI-88
// foF2). "its" is the default.
inline constexpr const char* COEFFICIENT_SET_NAMES[] = {"its", "itu", "ursi"};
inline constexpr const char* DEFAULT_COEFFICIENT_SET = "its";

// Where a folder was found (the numbers of the list above).
enum class CoefficientPlace { Chosen = 1, Environment = 2, CurrentFolder = 3, Installed = 4, BuildTree = 5 };

// What a lookup is given.
struct CoefficientLookup {
    // Place 1: a folder, or a set name (at most one of the two).
    std::optional<std::filesystem::path> folder;
    std::optional<std::string> set_name;
    // Place 4: the folder that holds the installed sets (PREFIX/share/ionoplan);
    // empty leaves place 4 out. See installed_sets_beside_program() and friends.
    std::filesystem::path installed_sets;
    // Place 5: the running file (the program, or the Python module); it
    // counts when it lies in the build tree this code was built in.
    std::filesystem::path running_file;
};

// The outcome: the folder (empty path: the current folder), or none, with
// every place that was searched.
struct CoefficientFolderChoice {
    std::optional<std::filesystem::path> folder;
    CoefficientPlace place = CoefficientPlace::Chosen;
    std::vector<std::string> searched;  // "the environment variable IONOPLAN_COEFF_DIR (not set)", ...
};

// find_coefficient_folder
// Given: the lookup. Returns: the choice; reads only the environment and
// the folders' listings (no coefficient file is opened).
CoefficientFolderChoice find_coefficient_folder(const CoefficientLookup& lookup);

// coefficient_folder_not_found
// Given: a choice without a folder. Returns: the condition of the "none
// found" failure, one line per place searched, then how to make or name a
// set, e.g. "no monthly coefficient files were found; looked for them in:
//   --set itu: ...".
std::string coefficient_folder_not_found(const CoefficientFolderChoice& choice);

// is_coefficient_set_name
// Returns: whether name is one of COEFFICIENT_SET_NAMES.
bool is_coefficient_set_name(const std::string& name);

// holds_monthly_file
// Returns: whether folder (empty: the current folder) holds at least one of
// DISKBJAN.KVD .. DISKBDEC.KVD.
bool holds_monthly_file(const std::filesystem::path& folder);

// running_program
// Returns: the running program's own file (/proc/self/exe); empty when it
// cannot be read.
std::filesystem::path running_program();

// installed_sets_beside_program
// Returns: the installed sets' folder of a program installed in PREFIX/bin:
// PREFIX/share/ionoplan, from the running program's own path.
std::filesystem::path installed_sets_beside_program();

// installed_sets_beside
// Given: an installed file and the path from its folder to PREFIX's
// share/ionoplan (e.g. "../../../share/ionoplan" for a Python module in
// PREFIX/lib/python3/dist-packages). Returns: that folder.
std::filesystem::path installed_sets_beside(const std::filesystem::path& file, const std::filesystem::path& relative);

// installed_sets_of_prefix
// Returns: PREFIX/share/ionoplan for the install prefix the library was
// built for (the library linked into another program).
std::filesystem::path installed_sets_of_prefix();

// build_tree_sets
// Returns: the folder of the build tree's sets (BUILD/coeff), compiled in.
std::filesystem::path build_tree_sets();

}  // namespace ionoplan
