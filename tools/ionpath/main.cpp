// ionpath: the frequencies an HF circuit supports, hour by hour, by ITU-R
// P.533's method, through the ionoplan library.
//
//   ionpath FROM TO --month M (--r12 R | --flux F) [--ut LIST] [--long-path]
//           [--months LIST [--show Q]] [--freq LIST | --bands ham|broadcast]
//           [--detail] [--csv FILE] [--json FILE] [--coeff-dir DIR]
//
// Exit status: 0 done, 2 a wrong command line (a usage message on standard
// error), 255 a data or file failure (operation, file and condition).
#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/coefficient_options.h"
#include "ionoplan/coefficient_folder.h"
#include "ionoplan/error.h"
#include "ionpath/ionpath_help.h"
#include "ionpath/path_run.h"
#include "platform/run_failure.h"
#include "platform/staged_file.h"
#include "platform/version.h"

namespace ionoplan {

namespace {

// Turns the command line into a Request, has compute() work it out, and delivers the results as
// files and standard output. The stages run strictly in turn: words are parsed, checked and
// stored, the hours are computed, all the texts are built, the files are staged and then named,
// and the readable table comes last. A wrong command line travels as a UsageError to one handler
// in main, which prints the condition and the synopsis. Failures of data or of writing go to
// end_run_on_failure instead, so the two kinds of trouble leave with different exit statuses.
constexpr const char* SYNOPSIS =
    "ionpath FROM TO (--month M | --months LIST) (--r12 R | --r12-v2 R | --flux F) [--ut LIST] [--long-path] [options]";

// The options ionpath takes (--list-options prints them; the manual page
// describes each one).
constexpr const char* OPTIONS[] = {"--month", "--months", "--show", "--r12", "--r12-v2", "--v2-ratio", "--flux",
                                   "--ut", "--long-path", "--freq", "--bands", "--detail", "--csv", "--json",
                                   "--power", "--min-elevation", "--dmax-unlimited", "--beyond-dmax-at-dmax",
                                   "--coeff-dir", "--set", "-h", "--help", "--version", "--list-options"};


// Standard output is flushed first so that text already printed there comes before the message
// when both streams share a terminal. The function does not return, so code after a call may rely
// on the checks having passed.
[[noreturn]] void usage_error(const std::string& condition) {
    std::fflush(stdout);
    std::fprintf(stderr, "ionpath: reading the command line: %s\nusage: %s\n(see ionpath --help)\n", condition.c_str(),
                 SYNOPSIS);
    std::exit(USAGE_STATUS);
}

// The text on standard output.
void write_standard_output(const std::string& text) {
    // A short fwrite count or a failed flush both mean lost output. The flush matters because
    // stdout is buffered: a full disk may first show there, after fwrite has reported success.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        end_run_on_failure("writing", "standard output", std::strerror(errno));
    }
}

// The text into FILE as a staged file: nameless in FILE's folder until
// complete (see platform/staged_file.h); a failed run keeps FILE.partial.
std::unique_ptr<StagedFile> stage_output(const std::string& target, const std::string& text) {
    std::string error;
    std::unique_ptr<StagedFile> file = StagedFile::open(target, error);
    // A null file is the failure signal, and the condition then stands in error. errno is not used
    // here, unlike for the write below.
    if (!file) end_run_on_failure("writing", target, error);
    // strerror(errno) has to be taken straight after the failed write, before another call can
    // change errno.
    if (!write_all(file->fd(), text)) end_run_on_failure("writing", target, std::strerror(errno));
    // The caller owns the staged file and has to keep it until put_in_place, since the target name
    // is not taken yet at this point.
    return file;
}

// Separate from stage_output so that main can stage several outputs before it names the first of
// them.
void put_in_place(StagedFile& file) {
    std::string error;
    if (!file.put_in_place(error)) end_run_on_failure("writing", file.name(), error);
}

}  // namespace

}  // namespace ionoplan

// Each check throws UsageError at the first condition that fails, so one message is printed per
// run. Request fields are filled as the checks pass, and the request is used after the whole block
// has succeeded.
int main(int argc, char** argv) {
    using namespace ionoplan;
    using namespace ionoplan::ionpath;
    set_program_name("ionpath");

    CLI::App app{"", "ionpath"};
    // Called without arguments this removes CLI11's built-in help flag. The names -h and --help
    // are then free for the plain flag below, which main answers itself with its own text.
    app.set_help_flag();
    bool help = false;
    bool version = false;
    bool list_options = false;
    // The default "0-23" goes through the same list parser as a typed --ut, so a run without the
    // option covers all 24 hours.
    std::string from_text, to_text, month_text, months_text, ut_text = "0-23", show_text, freq_text, bands_text;
    std::string power_text = "low";
    double r12 = 0.0, flux = 0.0, r12_v2 = 0.0, v2_ratio = ionoplan::V2_RATIO, min_elevation = 3.0;
    bool long_path = false, detail = false, dmax_unlimited = false, at_dmax = false;
    // Optional rather than plain strings, because "not given" and "given but empty" are treated
    // differently below: the first is allowed, the second is refused with a message.
    std::optional<std::string> csv, json, coeff_dir, set_name;
    app.add_flag("-h,--help", help);
    app.add_flag("--version", version);
    app.add_flag("--list-options", list_options);
    app.add_option("FROM", from_text);
    app.add_option("TO", to_text);
    CLI::Option* month_option = app.add_option("--month", month_text);
    // The list may be left out. A bare --months still counts as given but leaves months_text
    // empty, which is read as 1-12 below.
    CLI::Option* months_option = app.add_option("--months", months_text)->expected(0, 1);
    CLI::Option* show_option = app.add_option("--show", show_text);
    CLI::Option* r12_option = app.add_option("--r12", r12);
    CLI::Option* flux_option = app.add_option("--flux", flux);
    CLI::Option* r12_v2_option = app.add_option("--r12-v2", r12_v2);
    CLI::Option* ratio_option = app.add_option("--v2-ratio", v2_ratio);
    app.add_option("--ut", ut_text);
    app.add_flag("--long-path", long_path);
    CLI::Option* freq_option = app.add_option("--freq", freq_text);
    CLI::Option* bands_option = app.add_option("--bands", bands_text);
    app.add_flag("--detail", detail);
    app.add_option("--csv", csv);
    app.add_option("--json", json);
    app.add_option("--power", power_text);
    app.add_option("--min-elevation", min_elevation);
    app.add_flag("--dmax-unlimited", dmax_unlimited);
    app.add_flag("--beyond-dmax-at-dmax", at_dmax);
    app.add_option("--coeff-dir", coeff_dir);
    app.add_option("--set", set_name);

    // A position with a southern latitude (-33.87,151.21) would read as an
    // option: such words are held back from the parser and put back as the
    // positions they are.
    std::vector<std::string> words(argv + 1, argv + argc);
    std::vector<std::string> held;
    for (std::string& word : words) {
        // The test asks for a minus, then a digit or a point, and a comma somewhere. So
        // -33.87,151.21 and -.5,10 are held back, while --ut and -h, or a single number such as
        // -5, reach the parser unchanged.
        if (word.size() > 1 && word[0] == '-' && (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.') &&
            word.find(',') != std::string::npos) {
            held.push_back(word);
            word = "\x01" + std::to_string(held.size() - 1);
        }
    }
    // Words without the marker byte are left alone, so this may be called on a position whether or
    // not it was held back.
    auto restore = [&](std::string& word) {
        if (!word.empty() && word[0] == '\x01') word = held[std::stoul(word.substr(1))];
    };
    // CLI11 expects the program name first, as in argv.
    std::vector<char*> parse_argv = {argv[0]};
    // The pointers are taken after the replacements above, since assigning to a string may move
    // its characters. words must stay unchanged from here until the parse is done.
    for (std::string& word : words) parse_argv.push_back(word.data());

    Request request;
    try {
        // The inner try turns CLI11's own exception into a UsageError, so parser errors and the
        // checks below share one handler and one form of message.
        try {
            // The whole line is parsed before --help, --version or --list-options is looked at, so
            // an unknown option beside --help is still an error.
            app.parse(static_cast<int>(parse_argv.size()), parse_argv.data());
            restore(from_text);
            restore(to_text);
        } catch (const CLI::ParseError& error) {
            throw UsageError(error.what());
        }
        // These three answers come before the checks for positions, month and index, so they work
        // on a line that has nothing else. That is also why FROM and TO are not marked as required
        // in the parser.
        if (help) {
            std::fputs(IONPATH_HELP_TEXT, stdout);
            return 0;
        }
        if (version) {
            std::printf("%s\n", version_line("ionpath").c_str());
            return 0;
        }
        if (list_options) {
            for (const char* option : OPTIONS) std::printf("%s\n", option);
            return 0;
        }
        if (from_text.empty() || to_text.empty()) throw UsageError("give FROM and TO (LAT,LON or a Maidenhead locator)");
        request.from = parse_position(from_text, "FROM");
        request.to = parse_position(to_text, "TO");
        request.from_text = from_text;
        request.to_text = to_text;
        request.long_path = long_path;
        if (month_option->count() > 0 && months_option->count() > 0) throw UsageError("give --month or --months, not both");
        // The month goes through the list parser and the size is checked afterwards. "7" passes,
        // "3-5" is refused, and "7,7" passes as well because repeats are dropped.
        if (month_option->count() > 0) {
            request.months = parse_int_list(month_text, 1, 12, "--month");
            if (request.months.size() != 1) throw UsageError("--month takes one month; --months a list");
        } else if (months_option->count() > 0) {
            request.months = parse_int_list(months_text.empty() ? "1-12" : months_text, 1, 12, "--months");
            request.months_table = true;
        } else {
            throw UsageError("give --month M (1..12) or --months LIST");
        }
        // Without --show the request keeps its default, Quantity::Bmuf.
        if (show_option->count() > 0) {
            if (!request.months_table) throw UsageError("--show goes with --months");
            if (!parse_quantity(show_text, request.show)) {
                throw UsageError("--show '" + shown_text(show_text) + "' is not one of bmuf, opmuf, fot, hpf, muf90, muf10");
            }
        }
        // Occurrences are counted instead of looking at the values, because 0 is a valid R12 and
        // also the initial value of the variables. "--r12 0" gives a count of 1 and is accepted.
        const std::size_t given = r12_option->count() + flux_option->count() + r12_v2_option->count();
        if (given > 1) throw UsageError("give one of --r12, --r12-v2 and --flux");
        if (given == 0) throw UsageError("give --r12 R, --r12-v2 R or --flux F");
        if (ratio_option->count() > 0 && r12_v2_option->count() == 0) {
            throw UsageError("--v2-ratio needs --r12-v2 (it converts a version 2 R12)");
        }
        // Written as the negation of the accepted range so that a NaN, for which both comparisons
        // are false, is refused too. The same form is used for --min-elevation below.
        if (!(v2_ratio > 0.0 && v2_ratio <= 1.0)) throw UsageError("--v2-ratio must be above 0 and at most 1");
        request.by_flux = flux_option->count() > 0;
        // The chosen name and the chosen value must follow the same order of tests, or the message
        // would blame another option than the one given.
        const char* index_name = request.by_flux ? "--flux" : r12_v2_option->count() > 0 ? "--r12-v2" : "--r12";
        const double index = request.by_flux ? flux : r12_v2_option->count() > 0 ? r12_v2 : r12;
        if (!std::isfinite(index) || index < 0.0) throw UsageError(std::string(index_name) + " must be 0 or more");
        request.index_value = static_cast<float>(index);
        // Setting v2_ratio is what marks index_value as a version 2 number: compute() chooses its
        // conversion by it, and the texts choose their labels.
        if (r12_v2_option->count() > 0) request.v2_ratio = static_cast<float>(v2_ratio);
        request.hours = parse_int_list(ut_text, 0, 23, "--ut");
        if (freq_option->count() > 0 && bands_option->count() > 0) throw UsageError("give --freq or --bands, not both");
        if (freq_option->count() > 0) {
            // Typed frequencies get an empty name. The frequency table prints the number itself as
            // the heading for such a band.
            for (float f : parse_frequencies(freq_text)) request.bands.push_back({"", f});
        }
        if (bands_option->count() > 0) {
            request.bands = named_bands(bands_text);
            // An empty list stands for an unknown name, since both known names give bands.
            if (request.bands.empty()) throw UsageError("--bands '" + shown_text(bands_text) + "' is not ham or broadcast");
        }
        // The frequency table reads the first month alone, so a list of months would be dropped
        // without notice if this were let through.
        if (!request.bands.empty() && request.months_table) throw UsageError("--freq and --bands go with --month, not --months");
        request.detail = detail;
        if (power_text == "low") {
            request.options.power = PowerClass::UpTo30dBW;
        } else if (power_text == "high") {
            request.options.power = PowerClass::Above30dBW;
        } else {
            throw UsageError("--power '" + shown_text(power_text) + "' is not low or high");
        }
        if (!(min_elevation >= 0.0 && min_elevation < 45.0)) throw UsageError("--min-elevation must be at least 0 and below 45 degrees");
        request.options.min_elevation_deg = static_cast<float>(min_elevation);
        // The option says "unlimited" while the field says "limit", hence the negation; the limit
        // holds unless the flag is given.
        request.options.limit_dmax = !dmax_unlimited;
        request.options.beyond_dmax = at_dmax ? BeyondDmax::AtDmax : BeyondDmax::HopLength;
        // The loop goes over pointers so that one check serves both options without copying them.
        // An option that was not given is passed over.
        for (const auto* file : {&csv, &json}) {
            if (*file && (*file)->empty()) throw UsageError("--csv and --json need a file name (- for standard output)");
        }
        // This also refuses "-" for both, which would run the CSV and the JSON together on
        // standard output.
        if (csv && json && *csv == *json) throw UsageError("--csv and --json name the same file");
        request.csv = csv;
        request.json = json;
        ReportOptions lookup;
        lookup.coeff_dir = coeff_dir;
        lookup.set = set_name;
        if (coeff_dir && coeff_dir->empty()) throw UsageError("--coeff-dir needs a folder");
        // The set name is tested before the clash with --coeff-dir, so an unknown name is reported
        // first when both are given.
        if (set_name && !is_coefficient_set_name(*set_name)) throw UsageError(unknown_set_message(*set_name));
        if (set_name && coeff_dir) throw UsageError(COEFF_DIR_AND_SET);
        request.coeff_dir = coefficient_directory_for(lookup, ProgramText{"ionpath", SYNOPSIS, ""});
        // None found: the places searched, before anything is computed.
        if (!coefficient_places_searched().empty()) {
            std::fprintf(stderr, "ionpath: finding the coefficient files: %s\n", coefficient_places_searched().c_str());
            // The command line itself was right, so the run ends with the status for file failures
            // and without a usage message.
            std::exit(IO_FAILURE_STATUS);
        }
    } catch (const UsageError& error) {
        usage_error(error.what());
    }

    // A lambda called on the spot lets run be initialised from inside a try block. Both error
    // branches end the process, so the code after it has a complete Run.
    Run run = [&]() {
        try {
            return compute(request);
        } catch (const Error& error) {
            // Positions can each be well formed and still give no path between them. The cause
            // then lies in what was typed, so this one error gets the usage status; the other
            // library errors count as data or file failures.
            if (error.kind() == ErrorKind::Argument && error.operation() == "making a path") {
                std::fprintf(stderr, "ionpath: %s: %s\nusage: %s\n(see ionpath --help)\n", error.operation().c_str(),
                             error.condition().c_str(), SYNOPSIS);
                std::exit(USAGE_STATUS);
            }
            end_run_on_failure(error.operation(), error.file(), error.condition());
        }
    }();

    // Everything is computed before anything is written.
    std::string table;
    // The order of tests settles the table: --months first, then bands, else the hours of one
    // month. Months and bands together have been refused above.
    if (request.months_table) {
        table = months_table(run);
    } else if (!request.bands.empty()) {
        table = frequency_table(run);
    } else {
        table = hour_table(run);
    }
    // The detail is appended to whichever table was chosen, so it leaves standard output with it.
    if (request.detail) table += detail_text(run);
    // An output that was not asked for stays an empty string and is skipped below because its
    // target is unset.
    const std::string csv_output = request.csv ? csv_text(run) : std::string();
    const std::string json_output = request.json ? json_text(run) : std::string();
    // Both files are complete before either is put in place, the CSV first.
    std::vector<std::unique_ptr<StagedFile>> staged;
    // Each target is paired with a pointer to its text. The pointers stay good because both
    // strings live until main returns.
    for (const auto& [target, text] : {std::pair{request.csv, &csv_output}, std::pair{request.json, &json_output}}) {
        if (!target) continue;
        // "-" writes at once, ahead of the renaming below; it needs no staging because standard
        // output has no name to protect.
        if (*target == "-") {
            write_standard_output(*text);
        } else {
            staged.push_back(stage_output(*target, *text));
        }
    }
    for (const auto& file : staged) put_in_place(*file);
    // When the CSV or the JSON went to standard output the readable table is left out, so a
    // program reading the pipe gets one format. Otherwise the table comes last, after the files
    // have their names.
    const bool stdout_taken = (request.csv && *request.csv == "-") || (request.json && *request.json == "-");
    if (!stdout_taken) write_standard_output(table);
    return 0;
}
