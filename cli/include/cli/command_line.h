// The command line of the report programs (korva, peldor) and the rules every
// program of the suite follows: -h/--help and --version exit 0, an unknown
// option or a missing value prints a usage message on standard error and
// exits with USAGE_STATUS.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ionoplan {

inline constexpr int USAGE_STATUS = 2;

// What a report program was told on its command line. An answer given here
// replaces the dialogue question for it; the other question is still asked.
struct ReportOptions {
    std::optional<std::string> input;      // -i/--input FILE
    std::optional<std::string> output;     // -o/--output FILE ("-" or CON the console, PRN the printer)
    std::optional<std::string> coeff_dir;  // --coeff-dir DIR
    std::optional<std::string> set;        // --set NAME (its, itu, ursi)
    std::optional<std::string> csv;        // --csv FILE ("-" standard output)
    bool check = false;                    // --check
};

// The program's identity for --help, --version and the usage message.
struct ProgramText {
    const char* name;       // "korva"
    const char* synopsis;   // "korva [-i FILE] [-o FILE] ..." (one line)
    const char* help_text;  // the whole --help text (also the manual page)
};

// parse_report_command_line
// Given: main's arguments and the program's text. Returns: the options of a
// report program.
// Notes: --help and --version print and exit 0; a wrong command line exits
// with USAGE_STATUS.
ReportOptions parse_report_command_line(int argc, char** argv, const ProgramText& program);

// parse_plain_command_line
// Given: main's arguments of a program with no options of its own
// (tarvonel). Notes: only --help and --version; anything else is a usage
// error.
void parse_plain_command_line(int argc, char** argv, const ProgramText& program);

// version_line
// Given: the program's name. Returns: "korva (ionoplan) 0.1.0".
std::string version_line(std::string_view program);

// coefficient_directory_for
// Given: the options and the program's text. Returns: the coefficient
// directory for the run, chosen once by the suite's lookup
// (ionoplan/coefficient_folder.h): --coeff-dir or --set, else
// IONOPLAN_COEFF_DIR, else the current directory when it holds a monthly
// file (empty), else the installed its set beside the program, else the build
// tree's. When none applies, the current directory (empty), and
// coefficient_places_searched() says where the files were looked for.
// Notes: a --set found nowhere ends the run with IO_FAILURE_STATUS and a
// message listing the places searched, before anything is read or written.
std::string coefficient_directory_for(const ReportOptions& options, const ProgramText& program);

// coefficient_places_searched
// Returns: the "none found" text of the last coefficient_directory_for that
// found no folder (every place searched and how to make a set); empty when
// it found one.
const std::string& coefficient_places_searched();

// preset_dialogue_answers
// Given: the options. Does: installs the dialogue answers given on the
// command line (see preset_answers); "-" for the output becomes the console.
void preset_dialogue_answers(const ReportOptions& options);

// Dialogue answers given on the command line; empty when none.
struct PresetAnswers {
    std::optional<std::string> input;
    std::optional<std::string> output;
};

// preset_answers
// Returns: the answers preset_dialogue_answers installed.
const PresetAnswers& preset_answers();

}  // namespace ionoplan
