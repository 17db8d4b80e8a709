// korva, peldor and tarvonel from their command lines: a run with -i and -o
// writes the same report, the same console bytes after the dialogue and the
// same exit status as the dialogue run with the same answers; one option
// leaves the other question to the dialogue; the coefficient directory comes
// from --coeff-dir or IONOPLAN_COEFF_DIR; wrong command lines give status 2.
#include <gtest/gtest.h>

#include "tests/cli/cli_support.h"

using namespace ionoplan;

namespace {

using namespace cli_test;

const std::string INFO_LINES =
    "ON REQUEST,GIVE INPUT AND OUTPUT FILENAMES\r\n"
    "WITHOUT SPECIFYING DISK UNIT.\r\n"
    "PRESS \"RETURN\" FOR DEFAULT FILES\r\n"
    "\r\n";
const std::string INPUT_PROMPT = "NAME OF INPUT DATA FILE(MAX. 12 CHAR.):\r\n";
const std::string OUTPUT_PROMPT = "NAME OF OUTPUT DATA FILE(MAX. 12 CHAR.):\r\n";
// Everything the dialogue writes: after it, a run with and without it must
// write the same bytes.
const std::string DIALOGUE = INFO_LINES + INPUT_PROMPT + "\r\n" + OUTPUT_PROMPT;

std::string source_file(const std::string& relative) {
    return read_file(fs::path(PROJECT_SOURCE_DIR) / relative);
}

struct RunCase {
    const char* name;
    const char* program;  // KORVA or PELDOR path
    std::string input;    // the input data file
    bool coefficients;    // needs the monthly coefficient files
};

std::vector<RunCase> run_cases() {
    return {
        {"korva_foe_fof1", KORVA, source_file("examples/foe-fof1/KORVA.DAT"), false},
        {"korva_maps", KORVA, source_file("examples/maps/KORVA.DAT"), true},
        // A rejected request: console message and return code 66.
        {"korva_month_13", KORVA, "    1    1\n       0.0\n       0.0\n   12   12    1\n   13 1994       0.0       0.0\n   15    0\n", false},
        // Characteristic 8: return code 66 with no console message.
        {"korva_unavailable_8", KORVA, "    1    1\n       0.0\n       0.0\n   12   12    1\n    1 1994     100.0       0.0\n    8    0\n", false},
        {"peldor_foe", PELDOR, source_file("examples/peldor-foe/PELDOR.DAT"), false},
        {"peldor_station", PELDOR, source_file("examples/peldor-station/PELDOR.DAT"), true},
    };
}

class NoDialogue : public ::testing::TestWithParam<RunCase> {};

TEST_P(NoDialogue, SameReportConsoleAndStatusAsTheDialogue) {
    const RunCase& c = GetParam();
    struct Output {
        const char* answer;                 // the dialogue's second answer
        std::vector<std::string> options;   // the same on the command line
        const char* report_file;            // "" for a device
    };
    const std::vector<Output> outputs = {
        {"OUT.TXT", {"-o", "OUT.TXT"}, "OUT.TXT"},
        {"CON", {"-o", "CON"}, ""},
        {"CON", {"-o", "-"}, ""},
        {"", {"-o", "PRN"}, ""},
    };
    for (const Output& output : outputs) {
        SCOPED_TRACE(std::string(c.name) + " -o " + output.options[1]);
        const fs::path with = fresh_dir(std::string(c.name) + "/dialogue");
        const fs::path without = fresh_dir(std::string(c.name) + "/options");
        for (const fs::path& dir : {with, without}) {
            write_file(dir / "IN.DAT", c.input);
            if (c.coefficients) link_coefficient_files(dir);
        }
        const ProgramRun dialogue = run_program(c.program, {}, with, std::string("IN.DAT\n") + output.answer + "\n");
        std::vector<std::string> args = {"-i", "IN.DAT"};
        args.insert(args.end(), output.options.begin(), output.options.end());
        const ProgramRun options = run_program(c.program, args, without);

        EXPECT_EQ(options.status, dialogue.status) << options.err;
        ASSERT_EQ(dialogue.out.substr(0, DIALOGUE.size()), DIALOGUE);
        EXPECT_EQ(options.out, dialogue.out.substr(DIALOGUE.size()));
        EXPECT_EQ(options.printer, dialogue.printer);
        EXPECT_EQ(options.err, dialogue.err);
        if (output.report_file[0] != '\0') {
            EXPECT_EQ(read_file(without / output.report_file), read_file(with / output.report_file));
            EXPECT_FALSE(read_file(without / output.report_file).empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, NoDialogue, ::testing::ValuesIn(run_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// With one of the two options the dialogue asks only the other question
// (after its information lines).
TEST(OneOption, TheDialogueAsksForTheOther) {
    const std::string input = source_file("examples/foe-fof1/KORVA.DAT");
    const fs::path dir = fresh_dir("one_option");
    write_file(dir / "IN.DAT", input);
    const ProgramRun only_output = run_program(KORVA, {"-o", "OUT.TXT"}, dir, "IN.DAT\n");
    EXPECT_EQ(only_output.status, 44) << only_output.err;
    EXPECT_EQ(only_output.out, INFO_LINES + INPUT_PROMPT + "\r\nReturn code 44\r\n");
    const std::string report = read_file(dir / "OUT.TXT");

    fs::remove(dir / "OUT.TXT");
    const ProgramRun only_input = run_program(KORVA, {"-i", "IN.DAT"}, dir, "OUT.TXT\n");
    EXPECT_EQ(only_input.status, 44) << only_input.err;
    EXPECT_EQ(only_input.out, INFO_LINES + OUTPUT_PROMPT + "\r\nReturn code 44\r\n");
    EXPECT_EQ(read_file(dir / "OUT.TXT"), report);
}

// The coefficient files from --coeff-dir, else from IONOPLAN_COEFF_DIR (in a
// dialogue run too), give the report of files in the current directory;
// --coeff-dir wins over the environment.
TEST(CoefficientDirectory, OptionEnvironmentAndCurrentDirectoryGiveTheSameReport) {
    const std::string input = source_file("examples/maps/KORVA.DAT");
    const fs::path here = fresh_dir("coeff/here");
    write_file(here / "KORVA.DAT", input);
    link_coefficient_files(here);
    const ProgramRun local = run_program(KORVA, {"-i", "KORVA.DAT", "-o", "R.TXT"}, here);
    ASSERT_EQ(local.status, 44) << local.err;
    const std::string report = read_file(here / "R.TXT");

    const fs::path elsewhere = fresh_dir("coeff/elsewhere");
    write_file(elsewhere / "KORVA.DAT", input);
    const std::string dir = IONO_COEFF_DIR;
    const ProgramRun option = run_program(KORVA, {"-i", "KORVA.DAT", "-o", "R1.TXT", "--coeff-dir", dir}, elsewhere);
    EXPECT_EQ(option.status, 44) << option.err;
    EXPECT_EQ(read_file(elsewhere / "R1.TXT"), report);
    const ProgramRun environment = run_program(KORVA, {}, elsewhere, "\nR2.TXT\n", {"IONOPLAN_COEFF_DIR=" + dir});
    EXPECT_EQ(environment.status, 44) << environment.err;
    EXPECT_EQ(read_file(elsewhere / "R2.TXT"), report);
    const ProgramRun both = run_program(KORVA, {"-i", "KORVA.DAT", "-o", "R3.TXT", "--coeff-dir", dir}, elsewhere, "",
                                 {"IONOPLAN_COEFF_DIR=/nonexistent"});
    EXPECT_EQ(both.status, 44) << both.err;

    // No files anywhere: the failure names the file it looked for.
    const ProgramRun none = run_program(KORVA, {"-i", "KORVA.DAT", "-o", "R4.TXT", "--coeff-dir", "nowhere"}, elsewhere);
    EXPECT_EQ(none.status, 255);
    EXPECT_NE(none.err.find("nowhere/DISKBJAN.KVD"), std::string::npos) << none.err;
}

struct UsageCase {
    const char* program;
    std::vector<std::string> args;
};

TEST(Usage, WrongCommandLinesGiveStatus2AndAUsageMessage) {
    const std::vector<UsageCase> cases = {
        {KORVA, {"--bogus"}},        {KORVA, {"-i"}},           {KORVA, {"extra"}},
        {KORVA, {"--csv"}},          {KORVA, {"-o", ""}},       {PELDOR, {"--coeff-dir"}},
        {PELDOR, {"-x"}},            {TARVONEL, {"--bogus"}},   {TARVONEL, {"FILE.LST"}},
    };
    const fs::path dir = fresh_dir("usage");
    for (const UsageCase& c : cases) {
        const ProgramRun run = run_program(c.program, c.args, dir);
        SCOPED_TRACE(fs::path(c.program).filename().string() + " " + (c.args.empty() ? "" : c.args[0]));
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("reading the command line"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");  // no dialogue was started
    }
}

TEST(Usage, HelpAndVersionExit0) {
    const fs::path dir = fresh_dir("help");
    for (const char* program : {KORVA, PELDOR, TARVONEL}) {
        const std::string name = fs::path(program).filename().string();
        for (const char* flag : {"-h", "--help"}) {
            const ProgramRun help = run_program(program, {flag}, dir);
            EXPECT_EQ(help.status, 0) << name;
            EXPECT_EQ(help.out.rfind("NAME\n    " + name + " - ", 0), 0u) << help.out;
            EXPECT_NE(help.out.find("EXIT STATUS"), std::string::npos) << name;
        }
        const ProgramRun version = run_program(program, {"--version"}, dir);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " (ionoplan) " + IONOPLAN_VERSION_TEXT + "\n");
    }
}

}  // namespace
