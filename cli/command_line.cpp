// Command-line parsing with CLI11 (Debian libcli11-dev). CLI11's own help and
// error formatting are not used: the help text is the program's manual text,
// and errors follow the suite's "program: operation: condition" form.
#include "cli/command_line.h"

// <iostream> would give this file a static std::ios_base::Init, and with it
// the construction of the standard streams and their locale in every run
// (a sixth of a small run's instructions, and the pages they touch), though
// the programs print through the C library alone. CLI11 includes it for
// std::cout, which it writes to only for options this suite never declares:
// with libstdc++ the streams are declared here instead, without the static
// object, and parse() constructs a std::ios_base::Init before CLI11 runs.
#if defined(__GLIBCXX__) && !defined(_GLIBCXX_IOSTREAM)
#include <istream>
#include <ostream>
#define _GLIBCXX_IOSTREAM 1
namespace std {
extern istream cin;
extern ostream cout;
extern ostream cerr;
extern ostream clog;
extern wistream wcin;
extern wostream wcout;
extern wostream wcerr;
extern wostream wclog;
}  // namespace std
#endif
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>

#include "cli/coefficient_options.h"
#include "ionoplan/coefficient_folder.h"
#include "platform/run_failure.h"
#include "platform/version.h"

namespace ionoplan {

namespace {

PresetAnswers& preset_storage() {
    static PresetAnswers answers;
    return answers;
}

std::string& places_searched_storage() {
    static std::string text;
    return text;
}

[[noreturn]] void usage_error(const ProgramText& program, const std::string& condition) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: reading the command line: %s\nusage: %s\n(see %s --help)\n", program.name,
                 condition.c_str(), program.synopsis, program.name);
    std::fflush(stderr);
    std::exit(USAGE_STATUS);
}

[[noreturn]] void print_and_exit(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    std::exit(0);
}

// Every option the parser takes, one a line ("-i", "--input", ...), for
// shell completion and for the check that the manual page names each one.
[[noreturn]] void list_options_and_exit(const CLI::App& app) {
    std::string text;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_snames()) text += "-" + name + "\n";
        for (const std::string& name : option->get_lnames()) text += "--" + name + "\n";
    }
    print_and_exit(text);
}

// The common flags; parses and handles --help, --version and --list-options.
void parse(CLI::App& app, int argc, char** argv, const ProgramText& program) {
    static const std::ios_base::Init streams;  // see the top of this file
    bool help = false;
    bool version = false;
    bool list_options = false;
    app.set_help_flag();
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    app.add_flag("--list-options", list_options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        usage_error(program, error.what());
    }
    if (help) print_and_exit(program.help_text);
    if (version) print_and_exit(version_line(program.name) + "\n");
    if (list_options) list_options_and_exit(app);
}

// An option value may not be empty: "" names no file.
void require_value(const ProgramText& program, const std::optional<std::string>& value, const char* option) {
    if (value && value->empty()) usage_error(program, std::string(option) + " needs a non-empty value");
}

}  // namespace

std::string version_line(std::string_view program) {
    return std::string(program) + " (ionoplan) " + IONOPLAN_VERSION;
}

ReportOptions parse_report_command_line(int argc, char** argv, const ProgramText& program) {
    ReportOptions options;
    // A run with no arguments (the dialogue answers everything) has nothing
    // to parse: the parser's set-up alone is a fifth of a small run's
    // instructions.
    if (argc <= 1) return options;
    CLI::App app{"", program.name};
    app.add_option("-i,--input", options.input);
    app.add_option("-o,--output", options.output);
    app.add_option("--coeff-dir", options.coeff_dir);
    app.add_option("--set", options.set);
    app.add_option("--csv", options.csv);
    app.add_flag("--check", options.check);
    parse(app, argc, argv, program);
    require_value(program, options.input, "-i/--input");
    require_value(program, options.output, "-o/--output");
    require_value(program, options.coeff_dir, "--coeff-dir");
    if (options.set && !is_coefficient_set_name(*options.set)) usage_error(program, unknown_set_message(*options.set));
    if (options.set && options.coeff_dir) usage_error(program, COEFF_DIR_AND_SET);
    require_value(program, options.csv, "--csv");
    // "-" is standard output for the CSV as for the report: both cannot be.
    if (options.csv && *options.csv == "-" && options.output &&
        (*options.output == "-" || *options.output == "CON" || *options.output == "con")) {
        usage_error(program, "--csv - and the report on the console (-o " + *options.output +
                                 ") would both write to standard output; give --csv a file name");
    }
    return options;
}

void parse_plain_command_line(int argc, char** argv, const ProgramText& program) {
    CLI::App app{"", program.name};
    parse(app, argc, argv, program);
}

std::string coefficient_directory_for(const ReportOptions& options, const ProgramText& program) {
    const CoefficientFolderChoice choice = find_program_coefficient_folder(options.coeff_dir, options.set);
    places_searched_storage().clear();
    if (choice.folder) return choice.folder->string();
    if (options.set) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: finding the coefficient set %s: %s\n", program.name, options.set->c_str(),
                     coefficient_folder_not_found(choice).c_str());
        std::fflush(stderr);
        std::exit(IO_FAILURE_STATUS);
    }
    // The run goes on as it always has, with the current directory: what
    // it reports before a month is needed stays the same, and the missing
    // file's note then lists every place searched.
    places_searched_storage() = coefficient_folder_not_found(choice);
    return {};
}

const std::string& coefficient_places_searched() { return places_searched_storage(); }

void preset_dialogue_answers(const ReportOptions& options) {
    PresetAnswers& answers = preset_storage();
    answers.input = options.input;
    // "-" is the console, as "CON" is in the dialogue.
    if (options.output) answers.output = *options.output == "-" ? std::string("CON") : *options.output;
}

const PresetAnswers& preset_answers() { return preset_storage(); }

}  // namespace ionoplan
