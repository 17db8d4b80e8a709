// kvdtool: builds, converts and checks the monthly coefficient files
// "DISKB" + month + ".KVD" that the report programs read.
//
//   kvdtool build    twelve files from the public coefficient sets
//   kvdtool unpack   a file as editable text
//   kvdtool pack     a file from that text
//   kvdtool check    framing, shapes, headers and values of files
//
// Input/output failures end the run through end_run_on_failure (exit 255);
// a wrong command line exits 2; check exits 1 when it finds a problem.
// The help text and the manual page are docs/man/kvdtool.txt.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kvdlib/build.h"
#include "kvdtool/kvdtool_help.h"
#include "kvdlib/check.h"
#include "kvdlib/framing.h"
#include "kvdlib/kvd_error.h"
#include "kvdlib/text_form.h"
#include "platform/run_failure.h"
#include "platform/version.h"

namespace ionoplan {

namespace {

constexpr int USAGE_STATUS = 2;

// The options of each subcommand, and those of the program itself
// (--list-options prints them all; the manual page names each one).
const std::vector<std::string> BUILD_OPTIONS = {"--from-its", "--from-itu", "--fof2", "--itu", "--ursi", "--out"};
// Each table serves both parse_arguments, which refuses other names, and --list-options. A new
// option must also be read in its run_ function, or it would be accepted and have no effect.
const std::vector<std::string> UNPACK_OPTIONS = {"--record", "--out"};
const std::vector<std::string> PACK_OPTIONS = {"--out"};
// Empty, so check refuses all "--" options except --help.
const std::vector<std::string> CHECK_OPTIONS = {};
// Used for the listing only; main and parse_arguments compare these names as literals, so a change
// here must be made there as well.
const std::vector<std::string> PROGRAM_OPTIONS = {"-h", "--help", "--version", "--list-options"};

// Being noreturn, it lets callers use a value straight after testing for it, with no else branch.
[[noreturn]] void usage_error(const std::string& text) {
    std::fprintf(stderr, "kvdtool: %s\n(kvdtool --help shows the usage)\n", text.c_str());
    std::exit(USAGE_STATUS);
}

[[noreturn]] void fail(const kvd::KvdError& error) {
    end_run_on_failure(error.operation, error.file, error.condition);
}

// Options of one subcommand: "--name value", "--name=value", and positionals.
struct Arguments {
    std::vector<std::string> positional;
    // Kept in command-line order; parse_arguments ensures that a name occurs at most once.
    std::vector<std::pair<std::string, std::string>> options;
};

// Sorts the arguments from argv[first] on into positionals and options. The subcommands pass 2,
// past the program name and the subcommand. Any mistake ends the run here, so a returned result
// holds only known options, each with a value.
Arguments parse_arguments(const std::string& command, int argc, char** argv, int first,
                          const std::vector<std::string>& known) {
    Arguments out;
    for (int k = first; k < argc; ++k) {
        std::string argument = argv[k];
        // Works anywhere after the subcommand, unless an earlier mistake has already ended the run
        // or the word is consumed as the value of the option before it.
        if (argument == "--help" || argument == "-h") {
            std::fputs(KVDTOOL_HELP_TEXT, stdout);
            std::exit(0);
        }
        // One leading dash does not make an option: "-" must come through as a positional because
        // pack reads standard input for it. A bare "--" is a positional too and does not end the
        // options.
        if (argument.rfind("--", 0) != 0 || argument == "--") {
            out.positional.push_back(argument);
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Splits at the first '=' only, so "--out=a=b" gives --out the value "a=b". "--out=" gives
        // an empty value, which still counts as given and does not consume the next argument.
        const std::size_t equals = argument.find('=');
        if (equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        bool found = false;
        for (const std::string& option : known) found = found || option == name;
        if (!found) usage_error(command + ": unknown option " + name);
        if (!value) {
            if (k + 1 >= argc) usage_error(command + ": " + name + " needs a value");
            // Takes the next argument whatever it looks like, even with leading dashes, and moves
            // k so that it is not read again.
            value = argv[++k];
        }
        for (const auto& [seen, ignored] : out.options) {
            if (seen == name) usage_error(command + ": " + name + " given twice");
        }
        out.options.emplace_back(name, *value);
    }
    return out;
}

// nullopt means the option was not given; an option given with an empty value returns an empty
// string.
std::optional<std::string> option(const Arguments& arguments, std::string_view name) {
    for (const auto& [seen, value] : arguments.options) {
        if (seen == name) return value;
    }
    return std::nullopt;
}

// Writes to standard output; a failed write ends the run.
void write_stdout(const std::string& text) {
    // Output is buffered, so a full disk may show only at the flush; testing fwrite alone could
    // report success for text that was never written.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        // Read at once, before another library call can change errno. It may still be 0, hence the
        // general message.
        const int error = errno;
        end_run_on_failure("writing", "standard output", error != 0 ? std::strerror(error) : "write error");
    }
}

// Checks the whole command line first and builds only then, so a usage mistake ends the run before
// build_coefficient_files is called. The two sources exclude each other: --from-itu stands alone,
// while --from-its may take its foF2 part from another folder.
int run_build(int argc, char** argv) {
    const Arguments arguments =
        parse_arguments("build", argc, argv, 2, BUILD_OPTIONS);
    if (!arguments.positional.empty()) usage_error("build: unexpected argument " + arguments.positional[0]);
    kvd::BuildRequest request;
    const auto its = option(arguments, "--from-its");
    const auto itu_only = option(arguments, "--from-itu");
    const auto out = option(arguments, "--out");
    if (!out) usage_error("build: --out DIR is required");
    if (its && itu_only) usage_error("build: give either --from-its or --from-itu, not both");
    if (!its && !itu_only) usage_error("build: --from-its DIR or --from-itu DIR is required");
    request.out_dir = *out;
    if (itu_only) {
        // Refused rather than ignored, so that nobody believes a foF2 choice took effect.
        if (option(arguments, "--fof2") || option(arguments, "--itu") || option(arguments, "--ursi")) {
            usage_error("build: --from-itu takes no --fof2, --itu or --ursi");
        }
        request.itu_only = true;
        request.itu_dir = *itu_only;
    } else {
        request.its_dir = *its;
        // Without --fof2 the value is "its", which needs no second folder.
        const std::string fof2 = option(arguments, "--fof2").value_or("its");
        if (fof2 == "its") {
            request.fof2 = kvd::Fof2Source::Its;
        } else if (fof2 == "itu") {
            request.fof2 = kvd::Fof2Source::Itu;
            const auto dir = option(arguments, "--itu");
            if (!dir) usage_error("build: --fof2 itu needs --itu DIR (the folder of ccir11.asc .. ccir22.asc)");
            request.itu_dir = *dir;
        } else if (fof2 == "ursi") {
            request.fof2 = kvd::Fof2Source::Ursi;
            const auto dir = option(arguments, "--ursi");
            if (!dir) usage_error("build: --fof2 ursi needs --ursi DIR (the folder of ursi11.asc .. ursi22.asc)");
            request.ursi_dir = *dir;
        } else {
            usage_error("build: --fof2 is its, itu or ursi, not '" + fof2 + "'");
        }
        // Catches a folder given for a source that was not chosen, for example --itu together with
        // --fof2 ursi.
        if (option(arguments, "--itu") && request.fof2 != kvd::Fof2Source::Itu) usage_error("build: --itu without --fof2 itu");
        if (option(arguments, "--ursi") && request.fof2 != kvd::Fof2Source::Ursi) usage_error("build: --ursi without --fof2 ursi");
    }
    try {
        const std::vector<std::filesystem::path> paths = kvd::build_coefficient_files(request);
        // Collected and written in one go after the build; if a file size cannot be read, none of
        // the "wrote" lines appear.
        std::string text;
        for (const auto& path : paths) {
            text += "wrote " + path.string() + " (" + std::to_string(std::filesystem::file_size(path)) + " bytes)\n";
        }
        for (const std::string& line : kvd::build_limitations(request)) text += line + "\n";
        write_stdout(text);
    } catch (const kvd::KvdError& error) {
        fail(error);
    } catch (const std::filesystem::filesystem_error& error) {
        end_run_on_failure("building coefficient files in", request.out_dir.string(), error.code().message());
    }
    return 0;
}

int run_unpack(int argc, char** argv) {
    const Arguments arguments = parse_arguments("unpack", argc, argv, 2, UNPACK_OPTIONS);
    if (arguments.positional.size() != 1) usage_error("unpack: one FILE is needed");
    const std::string name = arguments.positional[0];
    std::optional<int> record;
    if (const auto text = option(arguments, "--record")) {
        char* end = nullptr;
        // strtol leaves end at the first character it could not use, so "12x" is refused by the
        // test of *end. A number too large for long comes back as LONG_MAX and falls to the upper
        // limit, which also keeps the cast to int within range.
        const long value = std::strtol(text->c_str(), &end, 10);
        if (text->empty() || *end != '\0' || value < 1 || value > 1000000) {
            usage_error("unpack: --record needs a record number from 1, not '" + *text + "'");
        }
        record = static_cast<int>(value);
    }
    try {
        const kvd::Bytes bytes = kvd::read_binary_file(name, "reading coefficient file");
        const kvd::ScanResult scan = kvd::scan_file(bytes);
        // Thrown, not reported on the spot, so that all failures of this block leave through the
        // one catch below.
        if (!scan.problem.empty()) throw kvd::KvdError("reading coefficient file", name, scan.problem);
        std::string text;
        if (record) {
            // Record numbers start at 1 and the vector at 0: with 9 records, 9 is the last one
            // accepted and reads index 8.
            if (static_cast<std::size_t>(*record) > scan.records.size()) {
                throw kvd::KvdError("reading coefficient file", name,
                                    "record " + std::to_string(*record) + " wanted, the file has " +
                                        std::to_string(scan.records.size()) + " records");
            }
            const kvd::ScannedRecord& wanted = scan.records[static_cast<std::size_t>(*record - 1)];
            // One record comes without the "kvdtext 1" and "end" lines, so pack does not accept
            // this text until they are added.
            text = kvd::record_text(*record, wanted.data, wanted.blocks);
        } else {
            // Only the last part of the path goes into the text, not the folders.
            text = kvd::file_text(scan.records, std::filesystem::path(name).filename().string());
        }
        // The notes go to standard error so that they do not mix with the text on standard output.
        // Neither case is a failure; the exit status stays 0.
        if (!scan.end_mark) {
            std::fprintf(stderr, "kvdtool: note: %s ends without the end-of-file mark; pack will add it\n", name.c_str());
        }
        if (scan.bytes_after_end_mark > 0) {
            std::fprintf(stderr, "kvdtool: note: %s has %zu bytes after the end-of-file mark; they are not kept\n",
                         name.c_str(), scan.bytes_after_end_mark);
        }
        if (const auto out = option(arguments, "--out")) {
            const kvd::PendingFile file{*out, kvd::Bytes(text.begin(), text.end())};
            // A span of one element, since the call takes a list of files; `file` must live until
            // the call returns.
            kvd::write_files_atomically(std::span(&file, 1), "writing coefficient text");
        } else {
            write_stdout(text);
        }
    } catch (const kvd::KvdError& error) {
        fail(error);
    }
    return 0;
}

// Reads the text, parses all of it, frames the whole file in memory and only then writes, so a
// mistake in the text is reported before the output file is touched.
int run_pack(int argc, char** argv) {
    const Arguments arguments = parse_arguments("pack", argc, argv, 2, PACK_OPTIONS);
    if (arguments.positional.size() != 1) usage_error("pack: one TEXT is needed");
    const auto out = option(arguments, "--out");
    if (!out) usage_error("pack: --out FILE is required");
    const std::string name = arguments.positional[0];
    try {
        std::string text;
        if (name == "-") {
            // The stream buffer iterators keep blanks and newlines, which formatted reading with
            // >> would skip.
            text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
            // Tested after the loop because the iterators stop in the same way at the end of input
            // and at an error.
            if (std::cin.bad()) throw kvd::KvdError("reading coefficient text", "standard input", "read error");
        } else {
            text = kvd::read_text_file(name, "reading coefficient text");
        }
        const std::vector<kvd::TextRecord> records =
            kvd::parse_text_form(text, name == "-" ? std::string("standard input") : name);
        std::vector<kvd::Bytes> data;
        std::vector<kvd::BlockPlan> plans;
        // Splits the records into two lists that must stay in step: plans[k] belongs to data[k].
        // An empty plan is passed on as it is and stands for the normal framing.
        for (const kvd::TextRecord& record : records) {
            data.push_back(record.data);
            plans.push_back(record.blocks);
        }
        const kvd::PendingFile file{*out, kvd::frame_file(data, plans)};
        kvd::write_files_atomically(std::span(&file, 1), "writing coefficient file");
        write_stdout("wrote " + *out + " (" + std::to_string(records.size()) + " records, " +
                     std::to_string(file.bytes.size()) + " bytes)\n");
    } catch (const kvd::KvdError& error) {
        fail(error);
    }
    return 0;
}

// Goes through all the named files even when some are bad, so one run reports on each of them.
int run_check(int argc, char** argv) {
    const Arguments arguments = parse_arguments("check", argc, argv, 2, CHECK_OPTIONS);
    if (arguments.positional.empty()) usage_error("check: at least one FILE is needed");
    int problems = 0;
    std::string text;
    for (const std::string& name : arguments.positional) {
        kvd::Bytes bytes;
        try {
            bytes = kvd::read_binary_file(name, "reading coefficient file");
        } catch (const kvd::KvdError& error) {
            // An unreadable file counts as one problem and the loop goes on; calling fail() here
            // would end the run and lose the lines collected so far.
            text += name + ": problem: " + error.condition + "\n";
            ++problems;
            continue;
        }
        const kvd::CheckReport report = kvd::check_file_bytes(bytes, name);
        for (const std::string& line : report.lines) text += line + "\n";
        problems += report.problems;
    }
    write_stdout(text);
    // Reduced to 0 or 1 because systems such as Linux keep only the low 8 bits of an exit status:
    // 256 problems returned as they are would look like success.
    return problems > 0 ? 1 : 0;
}

}  // namespace

}  // namespace ionoplan

int main(int argc, char** argv) {
    using namespace ionoplan;
    set_program_name("kvdtool");
    // Must come before argv[1] is made into a string, since argv[1] is a null pointer when there
    // are no arguments.
    if (argc < 2) usage_error("a subcommand is needed: build, unpack, pack or check");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(KVDTOOL_HELP_TEXT, stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("kvdtool %s\n", IONOPLAN_VERSION);
        return 0;
    }
    if (command == "--list-options") {
        std::vector<std::string> printed;
        // Prints in the order of the tables and each name once: --out stands in three tables but
        // appears only at its first place, among the build options.
        for (const auto* list : {&PROGRAM_OPTIONS, &BUILD_OPTIONS, &UNPACK_OPTIONS, &PACK_OPTIONS, &CHECK_OPTIONS}) {
            for (const std::string& option : *list) {
                if (std::find(printed.begin(), printed.end(), option) != printed.end()) continue;
                printed.push_back(option);
                std::printf("%s\n", option.c_str());
            }
        }
        return 0;
    }
    // The value returned by a run_ function becomes the exit status of the program. A name that
    // matches none of the four falls through to the usage error, which does not return.
    if (command == "build") return run_build(argc, argv);
    if (command == "unpack") return run_unpack(argc, argv);
    if (command == "pack") return run_pack(argc, argv);
    if (command == "check") return run_check(argc, argv);
    usage_error("unknown subcommand '" + command + "'");
}
