#include "cli/coefficient_options.h"

namespace ionoplan {

std::string unknown_set_message(const std::string& name) {
    return "--set is its, itu or ursi, not '" + name + "'";
}

CoefficientLookup program_coefficient_lookup(const std::optional<std::string>& folder,
                                             const std::optional<std::string>& set_name) {
    CoefficientLookup lookup;
    if (folder) lookup.folder = *folder;
    lookup.set_name = set_name;
    lookup.installed_sets = installed_sets_beside_program();
    lookup.running_file = running_program();
    return lookup;
}

}  // namespace ionoplan
