// ionpoint: one ionospheric characteristic at one place and time, computed
// through the ionoplan library, whose values are those of the report
// programs.
//
//   ionpoint [--coeff-dir DIR | --set NAME] [--r12-v2 [--v2-ratio K]] CHAR MONTH UT LAT LON R12 FLUX
//   ionpoint [--coeff-dir DIR | --set NAME] [--r12-v2 [--v2-ratio K]] -   (seven fields a line on stdin)
// The help text and the manual page are docs/man/ionpoint.txt.
//
// Notation: CHAR the characteristic, by number or name; MONTH 1..12; UT universal time,
// hours (0..24); LAT, LON geographic latitude and longitude, degrees (north
// and east positive); R12 the twelve-month smoothed sunspot number; FLUX the
// 10.7 cm solar radio flux. R12 is on the version 1 scale of the maps unless
// --r12-v2 says it is a version 2 number (R12(v1) = 0.7 x R12(v2), or the
// ratio of --v2-ratio). The solar index is settled as the world-map
// program settles a month record: R12 if not 0 (FLUX derived from it), else
// FLUX if not 0 (R12 derived from it), else R12 = 0. For characteristics 1
// and 2 the sunspot number of the map is limited to 150.
//
// Output: the value with %.9g (MHz, km, or M(3000)F2 rounded to 0.05); for
// characteristic 2 three values: median, lower decile, upper decile. A bad
// input line, or a coefficient file that fails for it, gives "ERROR: " and the
// reason in its place; the run goes on and exits 1 at the end.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/coefficient_options.h"
#include "ionoplan/coefficient_folder.h"
#include "ionpoint/ionpoint_help.h"
#include "ionpoint/point_query.h"
#include "kvdlib/numbers.h"
#include "platform/run_failure.h"
#include "platform/version.h"
#include "ionoplan/solar_index.h"

namespace ionoplan {

namespace {

constexpr int USAGE_STATUS = 2;
constexpr int BAD_INPUT_STATUS = 1;

// The options ionpoint takes (--list-options prints them; the manual page
// names each one).
constexpr const char* OPTIONS[] = {"--coeff-dir", "--set", "--r12-v2", "--v2-ratio", "-h", "--help", "--version", "--list-options"};

void write_line(const std::string& line) {
    if (std::fputs(line.c_str(), stdout) == EOF || std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0) {
        end_run_on_failure("writing", "standard output", std::strerror(errno));
    }
}

[[noreturn]] void usage_error(const std::string& text) {
    std::fprintf(stderr, "ionpoint: %s\n(ionpoint --help shows the usage)\n", text.c_str());
    std::exit(USAGE_STATUS);
}

}  // namespace

}  // namespace ionoplan

int main(int argc, char** argv) {
    using namespace ionoplan;
    set_program_name("ionpoint");
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::fputs(IONPOINT_HELP_TEXT, stdout);
            return 0;
        }
        if (argument == "--list-options") {
            for (const char* option : OPTIONS) std::printf("%s\n", option);
            return 0;
        }
        if (argument == "--version") {
            std::printf("ionpoint %s\n", IONOPLAN_VERSION);
            return 0;
        }
    }
    std::vector<std::string> rest;
    static std::string directory;
    std::optional<std::string> set_name;
    bool r12_v2 = false;
    std::optional<float> v2_ratio;
    // "--name value" or "--name=value" of an option that takes a value.
    auto value_of = [&](std::size_t& k, const char* name, const char* what) {
        const std::string& argument = arguments[k];
        const std::string prefix = std::string(name) + "=";
        std::string value;
        if (argument == name) {
            if (k + 1 >= arguments.size()) usage_error(std::string(name) + " needs " + what);
            value = arguments[++k];
        } else {
            value = argument.substr(prefix.size());
        }
        if (value.empty()) usage_error(std::string(name) + " needs " + what);
        return value;
    };
    auto is_option = [&](const std::string& argument, const char* name) {
        return argument == name || argument.rfind(std::string(name) + "=", 0) == 0;
    };
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        if (is_option(argument, "--coeff-dir")) {
            directory = value_of(k, "--coeff-dir", "a folder");
        } else if (is_option(argument, "--set")) {
            set_name = value_of(k, "--set", "a name: its, itu or ursi");
            if (!is_coefficient_set_name(*set_name)) usage_error(unknown_set_message(*set_name));
        } else if (argument == "--r12-v2") {
            r12_v2 = true;
        } else if (is_option(argument, "--v2-ratio")) {
            const std::string text = value_of(k, "--v2-ratio", "a ratio");
            float ratio = 0.0f;
            std::string why;
            if (!kvd::parse_decimal_real(text, ratio, why)) usage_error("--v2-ratio: " + why);
            if (!(ratio > 0.0f && ratio <= 1.0f)) usage_error("--v2-ratio " + text + " is not above 0 and at most 1");
            v2_ratio = ratio;
        } else if (argument.size() > 1 && argument[0] == '-' && argument[1] == '-') {
            usage_error("unknown option " + argument);
        } else {
            rest.push_back(argument);
        }
    }
    if (v2_ratio && !r12_v2) usage_error("--v2-ratio needs --r12-v2 (it converts a version 2 R12)");
    // Fields may also come comma-separated: "1,1,12,45,10,100,0".
    const bool from_input = rest.size() == 1 && rest[0] == "-";
    if (!from_input) {
        std::vector<std::string> fields;
        for (const std::string& argument : rest) {
            for (std::string_view field : point_fields(argument)) fields.emplace_back(field);
        }
        rest = fields;
    }
    if (!from_input && rest.size() != 7) {
        usage_error("give CHAR MONTH UT LAT LON R12 FLUX, or - to read points from standard input");
    }
    if (set_name && !directory.empty()) usage_error(COEFF_DIR_AND_SET);
    const CoefficientFolderChoice choice = find_program_coefficient_folder(
        directory.empty() ? std::nullopt : std::optional(directory), set_name);
    if (!choice.folder) {
        std::fprintf(stderr, "ionpoint: finding the coefficient files: %s\n", coefficient_folder_not_found(choice).c_str());
        return BAD_INPUT_STATUS;
    }
    directory = choice.folder->string();
    std::string why;
    if (!set_point_coefficient_folder(directory, why)) usage_error(why);
    set_point_sunspot_scale(r12_v2, v2_ratio.value_or(V2_RATIO));

    bool all_good = true;
    std::string line;
    if (rest.size() == 7) {
        const std::vector<std::string_view> fields(rest.begin(), rest.end());
        all_good = point_line(fields, "", line);
        write_line(line);
        return all_good ? 0 : BAD_INPUT_STATUS;
    }
    std::string input;
    long line_number = 0;
    while (std::getline(std::cin, input)) {
        ++line_number;
        const LineOutcome outcome = query_input_line(input, line_number, line);
        if (outcome == LineOutcome::Skipped) continue;
        all_good = all_good && outcome == LineOutcome::Computed;
        write_line(line);
    }
    return all_good ? 0 : BAD_INPUT_STATUS;
}
