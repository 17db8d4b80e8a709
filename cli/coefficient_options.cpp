/*
 * Fills one lookup from the two options and searches with it at most twice, the second time with
 * the places that depend on the program's own path.
 */
#include "cli/coefficient_options.h"

namespace ionoplan {

std::string unknown_set_message(const std::string& name) {
    return "--set is its, itu or ursi, not '" + name + "'";
}

CoefficientFolderChoice find_program_coefficient_folder(const std::optional<std::string>& folder,
                                                        const std::optional<std::string>& set_name) {
    CoefficientLookup lookup;
    if (folder) lookup.folder = *folder;
    lookup.set_name = set_name;
    if (!set_name) {
        const CoefficientFolderChoice choice = find_coefficient_folder(lookup);
        // Relies on the declared order of CoefficientPlace: a hit ranked at Installed or later is
        // dropped and searched again, because installed_sets was not yet filled in.
        if (choice.folder && static_cast<int>(choice.place) < static_cast<int>(CoefficientPlace::Installed)) {
            return choice;
        }
    }
    lookup.installed_sets = installed_sets_beside_program();
    lookup.running_file = running_program();
    return find_coefficient_folder(lookup);
}

}  // namespace ionoplan
