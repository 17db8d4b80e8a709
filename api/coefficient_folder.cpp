/*
 * Finds the folder that the monthly coefficient files are read from. A folder given by the caller
 * wins, then a set asked for by name; otherwise the environment variable, the current folder, the
 * installed default set and the build tree's are tried in that order, and the first that serves
 * ends the search. Candidates passed over leave a line in the choice's searched list, which
 * coefficient_folder_not_found turns into the message for the user. Filesystem queries take an
 * error_code, so a failed query counts as "not there" and the search goes on.
 */
#include "ionoplan/coefficient_folder.h"

#include <array>
#include <cstdlib>
#include <system_error>

namespace ionoplan {

namespace {

namespace fs = std::filesystem;

// The twelve monthly file names (as model/coefficient_format.h makes them;
// written out here so that this module needs nothing of the model).
constexpr std::array<const char*, 12> MONTH_FILES = {"DISKBJAN.KVD", "DISKBFEB.KVD", "DISKBMAR.KVD", "DISKBAPR.KVD",
                                                     "DISKBMAY.KVD", "DISKBJUN.KVD", "DISKBJUL.KVD", "DISKBAUG.KVD",
                                                     "DISKBSEP.KVD", "DISKBOCT.KVD", "DISKBNOV.KVD", "DISKBDEC.KVD"};

bool is_folder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The path made absolute and free of symbolic links where it exists.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path result = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : result;
}

// Both paths are resolved first, so a link into the folder counts as lying under it. The test goes
// by whole components: /a/build/bin/x gives bin/x and passes, /a/build2/x gives ../build2/x and
// does not.
bool lies_under(const fs::path& file, const fs::path& folder) {
    if (file.empty() || folder.empty()) return false;
    const fs::path relative = resolved(file).lexically_relative(resolved(folder));
    // Empty when no relative path exists, as between an absolute and a relative one.
    return !relative.empty() && *relative.begin() != "..";
}

// A candidate of places 3 to 5, described for the "none found" list.
bool try_folder(const fs::path& folder, const std::string& what, std::vector<std::string>& searched) {
    if (holds_monthly_file(folder)) return true;
    // An empty path means the current folder, but is_directory needs a name to query, hence ".".
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    searched.push_back(what + " " + (folder.empty() ? resolved(where).string() : folder.string()) +
                       (is_folder(where) ? " (no DISKBxxx.KVD in it)" : " (no such folder)"));
    return false;
}

fs::path build_tree() { return fs::path(IONOPLAN_BUILD_TREE); }

}  // namespace

bool is_coefficient_set_name(const std::string& name) {
    for (const char* known : COEFFICIENT_SET_NAMES) {
        if (name == known) return true;
    }
    return false;
}

// One file of the twelve is enough, and only its existence is tested: a missing or malformed month
// shows up later, when that month is read.
bool holds_monthly_file(const fs::path& folder) {
    std::error_code error;
    for (const char* name : MONTH_FILES) {
        if (fs::exists(folder.empty() ? fs::path(name) : folder / name, error)) return true;
    }
    return false;
}

fs::path running_program() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : program;
}

// Links are resolved before the parent is taken, so a program started through a link finds the
// sets beside its real file. With /opt/p/bin/tool and ../share/sets the result is
// /opt/p/share/sets.
fs::path installed_sets_beside(const fs::path& file, const fs::path& relative) {
    if (file.empty()) return {};
    return (resolved(file).parent_path() / relative).lexically_normal();
}

fs::path installed_sets_beside_program() {
    return installed_sets_beside(running_program(), IONOPLAN_PROGRAM_TO_SETS);
}

fs::path installed_sets_of_prefix() { return fs::path(IONOPLAN_INSTALLED_SETS); }

fs::path build_tree_sets() { return fs::path(IONOPLAN_BUILD_TREE_SETS); }

CoefficientFolderChoice find_coefficient_folder(const CoefficientLookup& lookup) {
    CoefficientFolderChoice choice;
    auto found = [&choice](const fs::path& folder, CoefficientPlace place) {
        choice.folder = folder;
        choice.place = place;
        return choice;
    };
    // Whether the running file lies in the build tree: its path is resolved
    // (a system call a component) only when the build tree's set is reached.
    auto in_build_tree = [&lookup] { return lies_under(lookup.running_file, build_tree()); };
    const std::string set = lookup.set_name.value_or(DEFAULT_COEFFICIENT_SET);
    // Places 4 and 5 for a set name; true when one holds it.
    auto installed_or_built = [&](CoefficientPlace& place, fs::path& folder) {
        // Without an installed folder this place is skipped and leaves no line in the list.
        if (!lookup.installed_sets.empty()) {
            folder = lookup.installed_sets / set;
            place = CoefficientPlace::Installed;
            if (try_folder(folder, "the installed set", choice.searched)) return true;
        }
        folder = build_tree_sets() / set;
        place = CoefficientPlace::BuildTree;
        // The build tree serves only programs that run from it.
        if (in_build_tree()) return try_folder(folder, "the build tree's set", choice.searched);
        choice.searched.push_back("the build tree's set " + folder.string() + " (not used: " +
                                  (lookup.running_file.empty() ? std::string("the running file is unknown")
                                                               : lookup.running_file.string() + " is not in " +
                                                                     build_tree().string()) +
                                  ")");
        return false;
    };

    // Taken unchecked: a wrong folder fails when it is opened instead of giving way to another
    // place's files.
    if (lookup.folder) return found(*lookup.folder, CoefficientPlace::Chosen);
    // A named set is looked for only among the installed and built sets, so the environment or
    // current folder cannot substitute a different one.
    if (lookup.set_name) {
        // Tested before the name becomes part of a path.
        if (!is_coefficient_set_name(set)) {
            choice.searched.push_back("the set " + set + " (unknown: the sets are its, itu and ursi)");
            return choice;
        }
        CoefficientPlace place;
        fs::path folder;
        if (installed_or_built(place, folder)) return found(folder, place);
        return choice;
    }
    const char* environment = std::getenv("IONOPLAN_COEFF_DIR");
    // An empty variable counts as unset; any other value is final, unchecked like a chosen folder.
    if (environment != nullptr && *environment != '\0') return found(environment, CoefficientPlace::Environment);
    choice.searched.push_back(std::string("the environment variable IONOPLAN_COEFF_DIR (") +
                              (environment == nullptr ? "not set" : "empty") + ")");
    // Success here gives a folder that is present but empty, so callers must test whether there is
    // a folder, not whether its path is empty.
    if (try_folder(fs::path(), "the current folder", choice.searched)) return found(fs::path(), CoefficientPlace::CurrentFolder);
    CoefficientPlace place;
    fs::path folder;
    if (installed_or_built(place, folder)) return found(folder, place);
    return choice;
}

std::string coefficient_folder_not_found(const CoefficientFolderChoice& choice) {
    std::string text = "no monthly coefficient files DISKBJAN.KVD .. DISKBDEC.KVD were found; looked in:\n";
    for (const std::string& place : choice.searched) text += "  " + place + "\n";
    text += "make a set with \"kvdtool build --from-its data/its-monthly --out COEFF\" (or install the its, itu and "
            "ursi sets with \"make install\"), then give --coeff-dir COEFF or set IONOPLAN_COEFF_DIR=COEFF";
    return text;
}

}  // namespace ionoplan
