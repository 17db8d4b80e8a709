// ionpoint: one ionospheric characteristic at one place and time, computed
// through the ionoplan library, whose values are those of the report
// programs.
//
//   ionpoint [--coeff-dir DIR] CHAR MONTH UT LAT LON R12 FLUX
//   ionpoint [--coeff-dir DIR] -        (the seven fields per line on stdin)
//
// Notation: CHAR the characteristic number; MONTH 1..12; UT universal time,
// hours (0..24); LAT, LON geographic latitude and longitude, degrees (north
// and east positive); R12 the twelve-month smoothed sunspot number; FLUX the
// 10.7 cm solar radio flux. The solar index is settled as the world-map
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
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ionpoint/point_query.h"
#include "platform/run_failure.h"
#include "platform/version.h"

namespace ionoplan {

namespace {

constexpr int USAGE_STATUS = 2;
constexpr int BAD_INPUT_STATUS = 1;

constexpr const char* HELP_TEXT = R"(Usage:
  ionpoint [--coeff-dir DIR] CHAR MONTH UT LAT LON R12 FLUX
  ionpoint [--coeff-dir DIR] -
  ionpoint --help | --version

Computes one ionospheric characteristic at one place and time:
  CHAR   characteristic number, or muf:
           1 median foF2, MHz            7 foEs median, MHz
           2 foF2 median and deciles     9 foEs lower decile, MHz
           3 M(3000)F2 (to 0.05)        11 foEs upper decile, MHz
           4 the map of record 7        15 foE (Muggleton), MHz
           5 h'F2, km                   17 foF1, MHz
           6 h'F,F2, km                muf MUF(3000)F2, MHz, derived:
                                            foF2 x M(3000)F2 before its
                                            rounding (as ionmap's muf)
  MONTH  1..12
  UT     universal time, hours, 0..24
  LAT    geographic latitude, degrees, -90..90, north positive
  LON    geographic longitude, degrees, east positive
  R12    twelve-month smoothed sunspot number (0 or more)
  FLUX   10.7 cm solar radio flux (0 or more)
The solar index is settled as korva settles a month record: R12 when it is
not 0, else FLUX when it is not 0 (R12 derived from it), else R12 = 0. For
characteristics 1 and 2 the sunspot number is limited to 150.

With "-" the seven fields are read from standard input, one point a line;
blank lines and lines starting with # are skipped. Fields are separated by
blanks or commas, on the command line too ("1,1,12,45,10,100,0").

Output: one line per point, the value printed with %.9g; for characteristic 2
three values: median, lower decile, upper decile. A bad point prints
"ERROR: " and the reason (with its line number on standard input) in its
place, the other points go on, and the exit status is 1 at the end.

--coeff-dir DIR  where the monthly files DISKBJAN.KVD .. DISKBDEC.KVD are
                 (default: the current directory); kvdtool build makes them.
Exit status: 0 all points computed, 1 a point failed, 2 wrong command line.
)";

void write_line(const std::string& line) {
    if (std::fputs(line.c_str(), stdout) == EOF || std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0) {
        set_failure_hook(nullptr);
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
            std::fputs(HELP_TEXT, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("ionpoint %s\n", IONOPLAN_VERSION);
            return 0;
        }
    }
    std::vector<std::string> rest;
    static std::string directory;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        if (argument == "--coeff-dir" || argument.rfind("--coeff-dir=", 0) == 0) {
            if (argument == "--coeff-dir") {
                if (k + 1 >= arguments.size()) usage_error("--coeff-dir needs a folder");
                directory = arguments[++k];
            } else {
                directory = argument.substr(std::strlen("--coeff-dir="));
            }
            if (directory.empty()) usage_error("--coeff-dir needs a folder");
        } else if (argument.size() > 1 && argument[0] == '-' && argument[1] == '-') {
            usage_error("unknown option " + argument);
        } else {
            rest.push_back(argument);
        }
    }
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
    std::string why;
    if (!set_point_coefficient_folder(directory, why)) usage_error(why);
    install_point_failure_hook();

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
