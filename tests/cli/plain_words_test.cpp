// Plain words on standard error where the documented console output is
// terse: the end with "Return code 66" and no console message, a missing
// coefficient file, a dialogue answer cut to its field, tarvonel's status
// reports, and the progress of a long run on a terminal. The console bytes
// stay those of the program cases.
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include "tests/cli/cli_support.h"

using namespace ionoplan;

namespace {

using namespace cli_test;

// One run of a program in a directory of its own: command line, console answers, the files it
// finds there, and what it must leave on standard error.
struct WordsCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    // The typed answers, one to a line. When it is empty, a program that asks for a file name
    // meets the end of its input at once.
    std::string stdin_bytes;
    // Pairs of path and contents. The path is relative to the run's directory and may have a
    // folder in it.
    std::vector<std::pair<std::string, std::string>> files;
    int want_status;
    std::vector<std::string> want;  // texts standard error must hold
};

// Four records, the hour record included: 12 to 12 by 1 is a single page. The month record added
// after it is therefore record 5 and the request record 6, as the wanted texts say.
const std::string GRID = "    1    1\n       0.0\n       0.0\n   12   12    1\n";

std::vector<WordsCase> cases() {
    // Status 66 is a rejected request; 44 for korva and 4 for peldor are finished runs. tarvonel
    // ends with 255 in every row, its normal end too, so only the words tell its rows apart. The
    // rows with characteristic 15 supply no coefficient file and still finish, while
    // characteristic 1 stops for want of the January file, February's being the only one there. In
    // the cut answer, my_long_repo is the first 12 characters of the name typed.
    return {
        {"korva_month_record_shifted", KORVA, {"-i", "IN.DAT", "-o", "R.TXT"}, "",
         {{"IN.DAT", GRID + "       1 1994     100.0       0.0\n   15    0\n"}}, 66,
         {"korva: reading input data file IN.DAT: record 5, columns 1-5 (month): the field is blank and reads as "
          "month 0", "korva --check -i IN.DAT"}},
        {"korva_characteristic_8", KORVA, {"-i", "IN.DAT", "-o", "R.TXT"}, "",
         {{"IN.DAT", GRID + "    1 1994     100.0       0.0\n    8    0\n"}}, 66,
         {"record 6, columns 1-5 (characteristic): '8' reads as 8, which is not an available characteristic"}},
        {"peldor_characteristic_13", PELDOR, {"-i", "IN.DAT", "-o", "R.TXT"}, "",
         {{"IN.DAT", "PLACE                     10.0      20.0\n  1\n     0.0\n 1995    0\n"
                     "    10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0\n   13    0\n"}},
         66, {"peldor: reading input data file IN.DAT: record 6, columns 1-5 (characteristic): '13' reads as 13"}},
        {"korva_coefficient_file_missing", KORVA, {"-i", "IN.DAT", "-o", "R.TXT"}, "",
         {{"IN.DAT", GRID + "    1 1994     100.0       0.0\n    1    0\n"}, {"DISKBFEB.KVD", ""}}, 255,
         {"reading coefficient file DISKBJAN.KVD", "were looked for in the current directory",
          "kvdtool build --from-its", "--coeff-dir"}},
        // A latitude beyond 90 degrees is computed and printed, and said.
        {"korva_latitude_95", KORVA, {"-i", "IN.DAT", "-o", "R.TXT"}, "",
         {{"IN.DAT", "    2    1\n      10.0     -95.0\n       0.0\n   12   12    1\n    1 1994     100.0       0.0\n"
                     "   15    0\n"}}, 44,
         {"korva: reading input data file IN.DAT: record 2, columns 11-20 (latitude): '-95.0' reads as latitude "
          "-95.0, beyond 90 degrees, which is no place on Earth; its values are computed and printed all the same"}},
        {"peldor_latitude_95", PELDOR, {"-i", "IN.DAT", "-o", "R.TXT"}, "",
         {{"IN.DAT", "PLACE                     95.0      20.0\n  1\n     0.0\n 1995    0\n"
                     "    10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0\n   17    0\n"}},
         4, {"peldor: reading input data file IN.DAT: record 1, columns 21-30 (latitude): '95.0' reads as "
             "latitude 95.0, beyond 90 degrees"}},
        {"korva_answer_cut", KORVA, {}, "IN.DAT\nmy_long_report_name.txt\n",
         {{"IN.DAT", GRID + "    1 1994     100.0       0.0\n   15    0\n"}}, 44,
         {"korva: the name of the output data file was cut to 12 characters: my_long_repo"}},
        {"tarvonel_missing_file", TARVONEL, {}, "NONE.LST\n10\n", {}, 255,
         {"tarvonel: status 19: opening the file 'NONE.LST': No such file or directory"}},
        {"tarvonel_directory", TARVONEL, {}, "SUB\n10\n", {{"SUB/x", ""}}, 255,
         {"tarvonel: status 19: opening the file 'SUB': "}},
        {"tarvonel_wildcard", TARVONEL, {}, "R*.LST\n10\n", {}, 255,
         {"tarvonel: status 15: the file name 'R*.LST' holds a wildcard"}},
        {"tarvonel_printer", TARVONEL, {}, "PRN\n10\n", {}, 255,
         {"tarvonel: status 17: 'PRN' is the printer, which cannot be read"}},
        {"tarvonel_bad_length", TARVONEL, {}, "R.LST\nx2\nN", {{"R.LST", " one\n"}}, 255,
         {"tarvonel: status 06: the record length 'x2' holds 'x'"}},
        {"tarvonel_normal_end", TARVONEL, {}, "R.LST\n10\n", {{"R.LST", " one\n two\n"}}, 255,
         {"tarvonel: status 12: the end of 'R.LST': 2 lines printed (the normal end)"}},
        {"tarvonel_no_answers", TARVONEL, {}, "", {}, 255,
         {"tarvonel: status 12: the console input ended before the name of the file to print was given"}},
    };
}

class PlainWords : public ::testing::TestWithParam<WordsCase> {};

// Sets up the row's files, runs the program among them and looks for each wanted text in standard
// error alone, so words that went to the console by mistake do not count.
TEST_P(PlainWords, StandardErrorSaysWhatHappened) {
    const WordsCase& c = GetParam();
    // A directory for each row keeps a report or input of one run from being found by another.
    const fs::path dir = fresh_dir(std::string("words/") + c.name);
    for (const auto& [name, bytes] : c.files) {
        // For "SUB/x" this makes the folder SUB, which is what that row needs: tarvonel is then
        // told to print SUB, a directory.
        fs::create_directories((dir / name).parent_path());
        write_file(dir / name, bytes);
    }
    const ProgramRun run = run_program(c.program, c.args, dir, c.stdin_bytes);
    EXPECT_EQ(run.status, c.want_status) << run.err;
    for (const std::string& text : c.want) EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
}

// Row names end up in the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Runs, PlainWords, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A request of 1,002 pages shows its progress when standard error is a
// terminal, and not when it is a file.
TEST(Progress, ShownOnATerminalOnly) {
    const fs::path dir = fresh_dir("progress");
    // Hours 0 to 1001 by 1 give the 1,002 pages.
    write_file(dir / "IN.DAT", "    1    1\n       0.0\n       0.0\n    0 1001    1\n    1 1994     100.0       0.0\n"
                               "   15    0\n");
    // The plain run comes first; its report R.TXT is what the terminal run is measured against.
    const ProgramRun piped = run_program(KORVA, {"-i", "IN.DAT", "-o", "R.TXT"}, dir);
    EXPECT_EQ(piped.status, 44);
    EXPECT_EQ(piped.err.find("page"), std::string::npos) << piped.err;

    int master = -1;
    // The child gets a new terminal as its standard input, output and error, and the parent reads
    // from master what is written to it.
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The codes 120 and 121 tell a failed change of directory and a failed start from the
        // program's own 44. _exit leaves the child without running the exit handlers and buffers
        // it copied from the test process.
        if (chdir(dir.c_str()) != 0) _exit(120);
        // The two reports are compared byte for byte, so a date in them must not come from the
        // clock.
        setenv("SOURCE_DATE_EPOCH", "762868800", 1);
        // Returns only if the program could not be started. The report goes to R2.TXT so that
        // R.TXT is kept.
        execl(KORVA, KORVA, "-i", "IN.DAT", "-o", "R2.TXT", static_cast<char*>(nullptr));
        _exit(121);
    }
    std::string seen;
    char buffer[4096];
    // The output has to be drained before waiting for the child: a terminal holds only so much,
    // and a child blocked on writing would never end.
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO once the child has closed the terminal
        seen.append(buffer, static_cast<size_t>(got));
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    EXPECT_EQ(WEXITSTATUS(status), 44);
    EXPECT_NE(seen.find("korva: page 1002 of 1002"), std::string::npos) << seen;
    // Compared with == inside EXPECT_TRUE so that a difference does not print both reports of
    // 1,002 pages.
    EXPECT_TRUE(read_file(dir / "R2.TXT") == read_file(dir / "R.TXT")) << "the report differs";
}

}  // namespace
