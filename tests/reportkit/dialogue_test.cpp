// The start-up dialogue, run as a user would: answers on standard input,
// the console bytes, the report device and the exit status compared exactly.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

using ionoplan::test_support::read_file;

// Runs the probe program through the shell in a cleared folder and compares the bytes it leaves on
// the console, standard error, the printer and disk, and its exit status. CASES feeds one
// parameterized test, and a second test runs the probe with different return codes. The expected
// console text is pieced together from the constants here. They must stay above CASES, which
// copies them while the program starts, in order of definition.
const std::string PROMPT_1 =
    "ON REQUEST,GIVE INPUT AND OUTPUT FILENAMES\r\n"
    "WITHOUT SPECIFYING DISK UNIT.\r\n"
    "PRESS \"RETURN\" FOR DEFAULT FILES\r\n"
    "\r\n"
    "NAME OF INPUT DATA FILE(MAX. 12 CHAR.):\r\n";
// Separate from the first prompt because a missing input file or first answer ends the run between
// the two.
const std::string PROMPT_2 = "\r\nNAME OF OUTPUT DATA FILE(MAX. 12 CHAR.):\r\n";
// What the probe writes to the report from a two-record input file, on a
// printer or console, and in a disk file (run date 5 March 1994).
const std::string REPORT_ON_DEVICE = "\r\n\f\b \rFIRST\r\nSECOND\r\n05.03.94";
// The first character of a record is carriage control. A disk file keeps it and ends each record
// with CR LF. A device acts on it instead: "1" becomes the form feed sequence and a blank becomes
// CR LF before the text, so the last line is left open.
const std::string REPORT_IN_FILE = "1FIRST\r\n SECOND\r\n 05.03.94\r\n";
// Two records, as many as the probe reads; the failure cases give only one.
const std::string INPUT = "FIRST\nSECOND\n";

// The name is also the test's name and its folder, so it must be unique and hold only letters,
// digits and underscores.
struct DialogueCase {
    const char* name;
    std::string stdin_bytes;
    std::map<std::string, std::string> files;  // placed in the working directory
    int want_status;
    std::string want_console;
    std::string want_printer;                      // "" = nothing printed
    std::map<std::string, std::string> want_files;  // checked after the run
    std::string want_stderr;                        // "" = nothing
};

// Status 44 is the probe's own default code and 255 the failure path. An answer is cut to 12
// characters first: "con" and nine blanks fill them, so "and more" drops off and the console is
// still meant, whereas a leading blank makes " CON" a file. The older report of 3000 bytes is
// longer than the new one, so leftover bytes would show. After a failure the older report must be
// unchanged, with the new records beside it under .partial; a printer or console keeps what it was
// sent.
const DialogueCase CASES[] = {
    {"two_returns_read_the_default_and_print",
     "\n\n", {{"KORVA.DAT", INPUT}}, 44,
     PROMPT_1 + PROMPT_2 + "\r\nReturn code 44\r\n", REPORT_ON_DEVICE, {}, ""},
    {"blank_answers_are_the_defaults",
     "            \r\n   \n", {{"KORVA.DAT", INPUT}}, 44,
     PROMPT_1 + PROMPT_2 + "\r\nReturn code 44\r\n", REPORT_ON_DEVICE, {}, ""},
    {"con_report_on_the_console",
     "IN.DAT\nCON\n", {{"IN.DAT", INPUT}}, 44,
     PROMPT_1 + PROMPT_2 + REPORT_ON_DEVICE + "\r\nReturn code 44\r\n", "", {}, ""},
    {"lower_case_con_with_trailing_blanks",
     "IN.DAT\ncon         and more\n", {{"IN.DAT", INPUT}}, 44,
     PROMPT_1 + PROMPT_2 + REPORT_ON_DEVICE + "\r\nReturn code 44\r\n", "", {},
     "probe: the name of the output data file was cut to 12 characters: con (give a longer name with -o)\n"},
    {"blank_before_con_is_a_file_name",
     "IN.DAT\n CON\n", {{"IN.DAT", INPUT}}, 44,
     PROMPT_1 + PROMPT_2 + "\r\nReturn code 44\r\n", "", {{" CON", REPORT_IN_FILE}}, ""},
    {"lst_is_the_printer",
     "IN.DAT\nlst\n", {{"IN.DAT", INPUT}}, 44,
     PROMPT_1 + PROMPT_2 + "\r\nReturn code 44\r\n", REPORT_ON_DEVICE, {}, ""},
    {"disk_report_replaces_an_older_file",
     "IN.DAT\nOUT.TXT\n", {{"IN.DAT", INPUT}, {"OUT.TXT", std::string(3000, 'o')}}, 44,
     PROMPT_1 + PROMPT_2 + "\r\nReturn code 44\r\n", "", {{"OUT.TXT", REPORT_IN_FILE}}, ""},
    {"answers_are_cut_after_twelve_characters",
     "ABCDEFGHIJKLMNOP\nREPORT.TXTXYZW\n", {{"ABCDEFGHIJKL", INPUT}}, 44,
     PROMPT_1 + PROMPT_2 + "\r\nReturn code 44\r\n", "", {{"REPORT.TXTXY", REPORT_IN_FILE}},
     "probe: the name of the input data file was cut to 12 characters: ABCDEFGHIJKL (give a longer name with -i)\n"
     "probe: the name of the output data file was cut to 12 characters: REPORT.TXTXY (give a longer name with -o)\n"},
    {"missing_input_ends_before_the_second_prompt",
     "NOFILE.DAT\nOUT.TXT\n", {}, 255,
     PROMPT_1 + "\r\n", "", {},
     "probe: opening input data file NOFILE.DAT: No such file or directory\n"},
    {"missing_default_input_names_it",
     "\n\n", {}, 255,
     PROMPT_1 + "\r\n", "", {},
     "probe: opening input data file KORVA.DAT: No such file or directory\n"},
    {"end_of_input_before_the_first_answer",
     "", {{"KORVA.DAT", INPUT}}, 255,
     PROMPT_1 + "\r\n", "", {},
     "probe: reading the console: end of input before the name of the input data file\n"},
    {"end_of_input_before_the_second_answer",
     "\n", {{"KORVA.DAT", INPUT}}, 255,
     PROMPT_1 + PROMPT_2 + "\r\n", "", {},
     "probe: reading the console: end of input before the name of the output data file\n"},
    {"last_answer_without_a_line_end",
     "IN.DAT\nOUT.TXT", {{"IN.DAT", INPUT}}, 44,
     PROMPT_1 + PROMPT_2 + "\r\nReturn code 44\r\n", "", {{"OUT.TXT", REPORT_IN_FILE}}, ""},
    {"report_may_not_replace_the_input",
     "IN.DAT\nIN.DAT\n", {{"IN.DAT", INPUT}}, 255,
     PROMPT_1 + PROMPT_2 + "\r\n", "", {{"IN.DAT", INPUT}},
     "probe: opening report file IN.DAT: it is the input data file\n"},
    {"records_written_before_a_failure_are_kept_as_partial",
     "IN.DAT\nOUT.TXT\n", {{"IN.DAT", "FIRST\n"}, {"OUT.TXT", "older report"}}, 255,
     PROMPT_1 + PROMPT_2 + "\r\n", "", {{"OUT.TXT", "older report"}, {"OUT.TXT.partial", "1FIRST\r\n"}},
     "probe: reading input data file IN.DAT: end of file where record 2 (second record) was needed "
     "(what was written is kept in OUT.TXT.partial)\n"},
    {"records_written_before_a_failure_stay_on_the_printer",
     "IN.DAT\n\n", {{"IN.DAT", "FIRST\n"}}, 255,
     PROMPT_1 + PROMPT_2 + "\r\n", "\r\n\f\b \rFIRST", {},
     "probe: reading input data file IN.DAT: end of file where record 2 (second record) was needed\n"},
    {"con_report_failure_ends_the_console_line",
     "IN.DAT\nCON\n", {{"IN.DAT", "FIRST\n"}}, 255,
     PROMPT_1 + PROMPT_2 + "\r\n\f\b \rFIRST\r\n", "", {},
     "probe: reading input data file IN.DAT: end of file where record 2 (second record) was needed\n"},
};

// Test names carry the case; the object itself needs no printing.
void PrintTo(const DialogueCase& c, std::ostream* out) { *out << c.name; }

// Empty, as it only gives the test its parameter type.
class DialogueRun : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(DialogueRun, ConsolePrinterFilesAndStatus) {
    const DialogueCase& c = GetParam();
    fs::path work = fs::path(TEST_WORK_DIR) / "dialogue" / c.name;
    // Clearing the folder keeps a printer file or partial report of an earlier run from being
    // taken for this one's.
    fs::remove_all(work);
    fs::create_directories(work);
    // Binary mode writes the line ends exactly as the case gives them.
    for (const auto& [name, bytes] : c.files) std::ofstream(work / name, std::ios::binary) << bytes;
    std::ofstream(work / ".stdin", std::ios::binary) << c.stdin_bytes;

    // The epoch value is noon UTC on 5 March 1994, which fixes the date on the report's last line.
    // PRINTER_DEVICE turns the printer into a file in the folder. The probe starts only if cd
    // succeeds, so the plain file names and the redirections resolve there.
    std::string command = "cd '" + work.string() + "' && SOURCE_DATE_EPOCH=762868800 PRINTER_DEVICE=.printer '" +
                          DIALOGUE_PROBE + "' <.stdin >.console 2>.stderr";
    int raw = std::system(command.c_str());
    // std::system returns a wait status, and the exit code can be taken from it only after a
    // normal exit.
    ASSERT_TRUE(WIFEXITED(raw)) << command;
    EXPECT_EQ(WEXITSTATUS(raw), c.want_status) << "stderr: " << read_file(work / ".stderr");
    EXPECT_EQ(read_file(work / ".console"), c.want_console);
    EXPECT_EQ(read_file(work / ".stderr"), c.want_stderr);
    EXPECT_EQ(read_file(work / ".printer"), c.want_printer);
    // Only the files listed are looked at; others the run leaves behind go unchecked.
    for (const auto& [name, bytes] : c.want_files) {
        EXPECT_TRUE(fs::exists(work / name)) << name;
        EXPECT_EQ(read_file(work / name), bytes) << name;
    }
}

// The code goes to the probe as its argument. Code 4 must show as 04 on the console yet leave exit
// status 4.
TEST(ReturnCode, ShowsTwoDigitsAndIsTheExitStatus) {
    struct Case {
        int code;
        const char* want_line;
    };
    const Case cases[] = {{4, "\r\nReturn code 04\r\n"}, {66, "\r\nReturn code 66\r\n"}, {0, "\r\nReturn code 00\r\n"}};
    fs::path work = fs::path(TEST_WORK_DIR) / "dialogue" / "return_codes";
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(work / "KORVA.DAT", std::ios::binary) << INPUT;
    // An empty first answer takes KORVA.DAT, and CON puts the report on the console, so no printer
    // is set here.
    std::ofstream(work / ".stdin", std::ios::binary) << "\nCON\n";
    for (const Case& c : cases) {
        // The folder serves all three runs: each one reads .stdin from its start and overwrites
        // .console and .stderr.
        std::string command = "cd '" + work.string() + "' && SOURCE_DATE_EPOCH=762868800 '" + DIALOGUE_PROBE + "' " +
                              std::to_string(c.code) + " <.stdin >.console 2>.stderr";
        int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << command;
        EXPECT_EQ(WEXITSTATUS(raw), c.code);
        // The report's last line has no end of its own, so the CR LF that opens want_line closes
        // it.
        EXPECT_EQ(read_file(work / ".console"), PROMPT_1 + PROMPT_2 + REPORT_ON_DEVICE + c.want_line);
    }
}

// Names each test after its case rather than its index, so a failure points to its entry in CASES.
INSTANTIATE_TEST_SUITE_P(Cases, DialogueRun, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DialogueCase>& info) { return std::string(info.param.name); });

}  // namespace
