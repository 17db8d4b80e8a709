// kvdtool run as a user runs it: command lines, exit status, messages, and
// the files it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/test_support.h"

using namespace ionoplan;

namespace {

namespace fs = std::filesystem;
using tools_test::contains;
using tools_test::run_program;
using tools_test::TempDir;

// Runs the program at KVDTOOL_PATH and judges it by exit status, printed text and the files it
// leaves. The command-line cases need no data. The fixture tests build coefficient files from the
// public data sets in a temporary folder and pass them on to unpack, pack and check, so later
// steps depend on earlier output and an ASSERT stops a test where going on would mean nothing.
// Four statuses are told apart: 0 for success, 1 for a check that found problems, 2 for a wrong
// command line, 255 for a run that failed.
const std::string KVDTOOL = KVDTOOL_PATH;
// Calendar order, not alphabetical: lists built from this need sorting before they are compared
// with a folder's names.
const char* const MONTHS[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Sorted because directory_iterator promises no order. A folder that does not exist makes the
// iterator throw, which fails the calling test.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The twelve files of a build and the description of the set beside them.
std::vector<std::string> all_month_files() {
    std::vector<std::string> names;
    for (const char* month : MONTHS) names.push_back(std::string("DISKB") + month + ".KVD");
    names.push_back("COEFFSET.TXT");
    // Gives the order names_in returns: COEFFSET.TXT, DISKBAPR.KVD, DISKBAUG.KVD and so on.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(KvdtoolCli, HelpAndVersionExitZero) {
    // Help is asked for as a word and as an option, alone and after a subcommand.
    const std::vector<std::vector<std::string>> cases = {{"--help"}, {"help"}, {"build", "--help"}, {"check", "-h"}};
    for (const auto& arguments : cases) {
        const auto result = run_program(KVDTOOL, arguments);
        EXPECT_EQ(result.status, 0) << arguments[0];
        // build's synopsis is wanted even from "check -h", so a subcommand's help has to include
        // that part too.
        EXPECT_TRUE(contains(result.out, "SYNOPSIS\n    kvdtool build --from-its DIR")) << arguments[0];
        EXPECT_TRUE(contains(result.out, "kvdtext 1")) << "the help documents the text form";
    }
    const auto version = run_program(KVDTOOL, {"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test and leaves the
    // version number itself open.
    EXPECT_TRUE(version.out.rfind("kvdtool ", 0) == 0) << version.out;
}

TEST(KvdtoolCli, WrongCommandLinesExitTwoAndSayWhy) {
    // The message is a fragment, looked for anywhere in the error text, so the wording around it
    // may change freely.
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The folders and files named here are bare words. A run that went on to read them and failed
    // would end with 255, so status 2 also shows that the command line is judged first.
    const Case cases[] = {
        {{}, "a subcommand is needed"},
        {{"frobnicate"}, "unknown subcommand 'frobnicate'"},
        {{"build", "--from-its", "x"}, "build: --out DIR is required"},
        {{"build", "--out", "x"}, "build: --from-its DIR or --from-itu DIR is required"},
        {{"build", "--from-its", "a", "--from-itu", "b", "--out", "x"}, "either --from-its or --from-itu"},
        {{"build", "--from-its", "a", "--fof2", "ccir", "--out", "x"}, "--fof2 is its, itu or ursi, not 'ccir'"},
        {{"build", "--from-its", "a", "--fof2", "itu", "--out", "x"}, "--fof2 itu needs --itu DIR"},
        {{"build", "--from-its", "a", "--ursi", "u", "--out", "x"}, "--ursi without --fof2 ursi"},
        {{"build", "--from-its", "a", "--out"}, "build: --out needs a value"},
        {{"build", "--from-its=a", "--out=x", "--colour"}, "build: unknown option --colour"},
        {{"build", "--from-its", "a", "--out", "x", "--out", "y"}, "--out given twice"},
        {{"unpack"}, "unpack: one FILE is needed"},
        {{"unpack", "F", "--record", "0"}, "--record needs a record number from 1, not '0'"},
        {{"unpack", "F", "--record", "4x"}, "not '4x'"},
        {{"pack", "T"}, "pack: --out FILE is required"},
        {{"check"}, "check: at least one FILE is needed"},
    };
    for (const Case& c : cases) {
        const auto result = run_program(KVDTOOL, c.arguments);
        // The wanted message labels a failure, since the first case has no argument to print.
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_TRUE(contains(result.err, c.message)) << "want '" << c.message << "' in '" << result.err << "'";
    }
}

// The tests only read from these three source folders; whatever they write or damage goes under
// temp.
class KvdtoolData : public ::testing::Test {
protected:
    fs::path its() const { return tools_test::public_data_dir() / "its-monthly"; }
    fs::path itu() const { return tools_test::public_data_dir() / "itu-p1239"; }
    fs::path ursi() const { return tools_test::public_data_dir() / "ursi-1988"; }
    // GoogleTest makes a new fixture object for each test, so no test sees another's output.
    TempDir temp;
};

// One build is followed through check, unpack and pack, so a fault in any of the four subcommands
// can show here.
TEST_F(KvdtoolData, BuildWritesTwelveSoundFilesThatRoundTripThroughText) {
    const fs::path out = temp / "coeff";
    const auto built = run_program(KVDTOOL, {"build", "--from-its", its().string(), "--out", out.string()});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(names_in(out), all_month_files()) << "nothing else (no temporary file) is left";
    EXPECT_TRUE(contains(built.out, "wrote " + (out / "DISKBJAN.KVD").string() + " (21652 bytes)"));
    // The files hold six records, and the build has to say which characteristics will therefore
    // meet the end of the file.
    EXPECT_TRUE(contains(built.out, "characteristics 4, 5 and 6 (records 7, 8, 9) end with the end-of-file report"));
    // The whole file is compared: the second line repeats the command with its paths as given, and
    // the program appears as plain kvdtool whatever path started it.
    EXPECT_EQ(tools_test::read_file(out / "COEFFSET.TXT"),
              "ITS monthly set\nkvdtool build --from-its " + its().string() + " --out " + out.string() + "\n");

    std::vector<std::string> check = {"check"};
    for (const char* month : MONTHS) check.push_back((out / (std::string("DISKB") + month + ".KVD")).string());
    const auto checked = run_program(KVDTOOL, check);
    EXPECT_EQ(checked.status, 0) << checked.out;
    // For each of the 12 files, one summary line and one line for each of its 6 records: 84 lines.
    EXPECT_EQ(tools_test::lines_of(checked.out).size(), 12u * 7u);

    for (const char* month : {"JAN", "FEB", "DEC"}) {
        const fs::path file = out / (std::string("DISKB") + month + ".KVD");
        const fs::path text = temp / (std::string(month) + ".txt");
        const fs::path again = temp / (std::string(month) + ".KVD");
        ASSERT_EQ(run_program(KVDTOOL, {"unpack", file.string(), "--out", text.string()}).status, 0);
        const auto packed = run_program(KVDTOOL, {"pack", text.string(), "--out", again.string()});
        ASSERT_EQ(packed.status, 0) << packed.err;
        // Equal bytes ask for more than nearly equal numbers: the text must carry enough digits to
        // give back the same floats, and pack must rebuild the same framing.
        EXPECT_EQ(tools_test::read_file(again), tools_test::read_file(file)) << month << " does not round-trip";
    }

    const auto record = run_program(KVDTOOL, {"unpack", (out / "DISKBJAN.KVD").string(), "--record", "4"});
    ASSERT_EQ(record.status, 0);
    // The header's ninth and tenth numbers agree with the shape: 75 + 1 = 76 functions and 2 x 6 +
    // 1 = 13 terms.
    EXPECT_EQ(record.out.rfind("record 4\nheader 11 35 53 63 67 69 71 73 75 6 0 0 0 0 0 0 0 0 0 0\nshape 13 76\nlevel 1\n1: 5.23965931 ", 0), 0u)
        << record.out.substr(0, 200);
    // Record 7 is a valid number on the command line, unlike 0, and only the file shows that it is
    // too high; hence 255 and not 2.
    const auto beyond = run_program(KVDTOOL, {"unpack", (out / "DISKBJAN.KVD").string(), "--record", "7"});
    EXPECT_EQ(beyond.status, 255);
    EXPECT_TRUE(contains(beyond.err, "record 7 wanted, the file has 6 records")) << beyond.err;
}

TEST_F(KvdtoolData, PackFromStandardInputAndUsersOwnRecords) {
    const fs::path out = temp / "coeff";
    ASSERT_EQ(run_program(KVDTOOL, {"build", "--from-its", its().string(), "--out", out.string()}).status, 0);
    // A user appends maps of records 7-9 to the January text.
    std::string text = run_program(KVDTOOL, {"unpack", (out / "DISKBJAN.KVD").string()}).out;
    // Guards the cut below, and also catches an unpack that failed: with no output, size() - 4
    // wraps round and substr throws.
    ASSERT_EQ(text.substr(text.size() - 4), "end\n");
    // The end mark has to go before records can be appended; it is put back after the last one.
    text.resize(text.size() - 4);
    // Terms, then functions, for records 7, 8 and 9.
    const int shapes[3][2] = {{13, 29}, {9, 37}, {9, 55}};
    for (int r = 7; r <= 9; ++r) {
        const int terms = shapes[r - 7][0], functions = shapes[r - 7][1];
        // The last two header numbers that matter follow from the shape: 13 x 29 gives 28 and 6, 9
        // x 55 gives 54 and 4. The term counts are odd, so the halving is exact.
        text += "record " + std::to_string(r) + "\nheader 4 12 20 24 28 28 28 28 " + std::to_string(functions - 1) +
                " " + std::to_string((terms - 1) / 2) + " 0 0 0 0 0 0 0 0 0 0\nshape " + std::to_string(terms) + " " +
                std::to_string(functions) + "\n";
        for (int level = 1; level <= 2; ++level) {
            text += "level " + std::to_string(level) + "\n";
            for (int j = 1; j <= functions; ++j) {
                text += std::to_string(j) + ":";
                // Only the first term of the first function is not zero, at both levels, which is
                // why check later reports values 0 .. 250.
                for (int i = 1; i <= terms; ++i) text += i == 1 && j == 1 ? " 250" : " 0";
                text += "\n";
            }
        }
    }
    text += "end\n";
    const fs::path nine = temp / "DISKBJAN.KVD";
    // The name "-" makes pack read the text from standard input.
    const auto packed = run_program(KVDTOOL, {"pack", "-", "--out", nine.string()}, {}, text);
    ASSERT_EQ(packed.status, 0) << packed.err;
    // The closing comma keeps the match to the count and leaves the size open.
    EXPECT_TRUE(contains(packed.out, "(9 records, ")) << packed.out;
    const auto checked = run_program(KVDTOOL, {"check", nine.string()});
    // Records 8 and 9 put their last functions in order 8, above the order 4
    // of characteristics 5 and 6: a note, not a problem.
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_TRUE(contains(checked.out, "DISKBJAN.KVD: 9 records\n")) << checked.out;
    // The size is 20 header numbers and two levels of 13 x 29 values, four bytes each: 80 + 3016 =
    // 3096.
    EXPECT_TRUE(contains(checked.out, "record 7: 13 x 29, 3096 bytes, header 4 12 20 24 28 28 28 28 28 6, values 0 .. 250; ok"))
        << checked.out;
    // Header number k, counted from 0, is one less than the last function of order k. Order 4 ends
    // at function 29 (28 + 1), orders 5 to 7 repeat 28 and add none, and order 8 runs from 30 to
    // 55 (54 + 1).
    EXPECT_TRUE(contains(checked.out, "record 9: 9 x 55, 4040 bytes, header 4 12 20 24 28 28 28 28 54 4, values 0 .. 250; "
                                      "note: functions 30-55 are of longitude order up to 8, above the order 4 that "
                                      "characteristic 6 evaluates; ok"))
        << checked.out;
}

TEST_F(KvdtoolData, ItuOnlyFilesSayWhatTheyCannotServe) {
    const fs::path out = temp / "itu";
    const auto built = run_program(KVDTOOL, {"build", "--from-itu", itu().string(), "--out", out.string()});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(names_in(out), all_month_files());
    // Only the first line is compared; the second holds the command with its temporary paths.
    EXPECT_EQ(tools_test::lines_of(tools_test::read_file(out / "COEFFSET.TXT"))[0], "ITU-R P.1239 foF2 and M(3000)F2");
    EXPECT_TRUE(contains(built.out, "they cannot serve:\n"
                                    "  characteristics 7, 9 and 11 (foEs median, lower and upper decile; records 2, 3, 1): record too short\n"
                                    "  characteristics 4, 5 and 6 (records 7, 8, 9): end of file\n"))
        << built.out;
    // Placeholder records are notes, so a file that cannot serve every characteristic still passes
    // check with status 0.
    const auto checked = run_program(KVDTOOL, {"check", (out / "DISKBJUN.KVD").string()});
    EXPECT_EQ(checked.status, 0) << checked.out;
    // A full 5 x 55 record takes 80 + 5 x 55 x 2 x 4 = 2280 bytes; these 4 only keep the place, so
    // that later records keep their numbers.
    EXPECT_TRUE(contains(checked.out, "record 3: 5 x 55, 4 bytes; note: placeholder")) << checked.out;
    EXPECT_TRUE(contains(checked.out, "record 5: 9 x 49, 3608 bytes, header 6 22 34 40 44 46 48 48 48 4")) << checked.out;
}

TEST_F(KvdtoolData, FoF2FromTheOtherSetsReplacesOnlyRecordFour) {
    const fs::path plain = temp / "its", with_itu = temp / "itu", with_ursi = temp / "ursi";
    ASSERT_EQ(run_program(KVDTOOL, {"build", "--from-its", its().string(), "--out", plain.string()}).status, 0);
    ASSERT_EQ(run_program(KVDTOOL, {"build", "--from-its", its().string(), "--fof2", "itu", "--itu", itu().string(),
                                    "--out", with_itu.string()}).status, 0);
    // The same kind of request in the --name=value spelling, so both spellings are exercised with
    // real data.
    ASSERT_EQ(run_program(KVDTOOL, {"build", "--from-its", its().string(), "--fof2=ursi", "--ursi=" + ursi().string(),
                                    "--out", with_ursi.string()}).status, 0);
    for (int r = 1; r <= 6; ++r) {
        const std::string n = std::to_string(r);
        const std::string a = run_program(KVDTOOL, {"unpack", (plain / "DISKBMAR.KVD").string(), "--record", n}).out;
        const std::string b = run_program(KVDTOOL, {"unpack", (with_itu / "DISKBMAR.KVD").string(), "--record", n}).out;
        const std::string c = run_program(KVDTOOL, {"unpack", (with_ursi / "DISKBMAR.KVD").string(), "--record", n}).out;
        // Works both ways: records other than 4 must be equal, and record 4 must differ, so a
        // build that ignored --fof2 would fail too.
        EXPECT_EQ(a == b, r != 4) << "record " << r << ", ITU-R foF2";
        EXPECT_EQ(a == c, r != 4) << "record " << r << ", URSI foF2";
        if (r == 4) {
            EXPECT_TRUE(contains(c, "header 11 35 53 63 67 69 71 73 75 6 ")) << "the IKIM header stays";
        }
    }
}

TEST_F(KvdtoolData, AFailedBuildLeavesTheOutputFolderAsItWas) {
    const fs::path copy = temp / "its";
    fs::copy(its(), copy);
    // The copy takes over the source's permissions, which may be read-only. Write permission on
    // the folder is needed to remove a file from it further down.
    fs::permissions(copy, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& entry : fs::directory_iterator(copy)) {
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
    // One value of July's foEs median map is damaged.
    std::vector<std::string> lines = tools_test::lines_of(tools_test::read_file(copy / "COEFF07.ASC"));
    ASSERT_GT(lines.size(), 1100u);
    // Fifteen characters replace fifteen, so the other columns stay where they are. The letter O
    // stands where a digit belongs, in columns 16-30.
    lines[1099].replace(15, 15, "  .6O209268E+00");
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    tools_test::write_file(copy / "COEFF07.ASC", text);

    const fs::path out = temp / "out";
    fs::create_directory(out);
    // Stands for an earlier build. The damage is in July, so a tool that replaced files month by
    // month would already have overwritten January.
    tools_test::write_file(out / "DISKBJAN.KVD", "old");
    const auto built = run_program(KVDTOOL, {"build", "--from-its", copy.string(), "--out", out.string()});
    EXPECT_EQ(built.status, 255);
    EXPECT_TRUE(contains(built.err, "kvdtool: reading ITS coefficient file " + (copy / "COEFF07.ASC").string() +
                                        ": line 1100: columns 16-30: '.6O209268E+00' is not a number"))
        << built.err;
    // Neither a new month, nor COEFFSET.TXT, nor a temporary file may have been added.
    EXPECT_EQ(names_in(out), std::vector<std::string>{"DISKBJAN.KVD"});
    EXPECT_EQ(tools_test::read_file(out / "DISKBJAN.KVD"), "old");

    // July's file is still damaged, yet the missing foF2 file is the one that must be reported.
    fs::remove(copy / "FOF2CCIR.ASC");
    const auto missing = run_program(KVDTOOL, {"build", "--from-its", copy.string(), "--out", out.string()});
    EXPECT_EQ(missing.status, 255);
    EXPECT_TRUE(contains(missing.err, "kvdtool: reading ITS foF2 file " + (copy / "FOF2CCIR.ASC").string() +
                                          ": cannot open: No such file or directory"))
        << missing.err;
}

TEST(KvdtoolCli, BadTextOrFilesFailClearlyAndWriteNothing) {
    TempDir temp;
    // The first byte, 01, is good, so the message has to pick out the second.
    tools_test::write_file(temp / "bad.txt", "kvdtext 1\nrecord 1\nraw 2\n01 zz\nend\n");
    const auto packed = run_program(KVDTOOL, {"pack", (temp / "bad.txt").string(), "--out", (temp / "X.KVD").string()});
    EXPECT_EQ(packed.status, 255);
    EXPECT_TRUE(contains(packed.err, "kvdtool: reading coefficient text " + (temp / "bad.txt").string() +
                                         ": line 4: record 1 raw bytes: 'zz' is not a two-digit hexadecimal byte"))
        << packed.err;
    EXPECT_FALSE(fs::exists(temp / "X.KVD"));
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"bad.txt"});

    const auto missing = run_program(KVDTOOL, {"pack", (temp / "none.txt").string(), "--out", (temp / "X.KVD").string()});
    EXPECT_EQ(missing.status, 255);
    EXPECT_TRUE(contains(missing.err, "none.txt: cannot open")) << missing.err;

    tools_test::write_file(temp / "BAD.KVD", std::string("\x4B\x02\x01\x02\x03\x82", 6));
    const auto unpacked = run_program(KVDTOOL, {"unpack", (temp / "BAD.KVD").string()});
    EXPECT_EQ(unpacked.status, 255);
    EXPECT_TRUE(contains(unpacked.err, "kvdtool: reading coefficient file " + (temp / "BAD.KVD").string() +
                                           ": record 1: block at byte 1 has length byte 0x02 but trailing byte 0x03"))
        << unpacked.err;

    // The length is given because the bytes include zeros: without it the string would end after
    // the first two.
    tools_test::write_file(temp / "OK.KVD", std::string("\x4B\x04\x00\x00\x00\x00\x04\x82", 8));
    const auto checked = run_program(KVDTOOL, {"check", (temp / "OK.KVD").string(), (temp / "BAD.KVD").string(),
                                               (temp / "NONE.KVD").string()});
    // A bad file does not stop check: all three are reported, and one with a problem is enough for
    // status 1.
    EXPECT_EQ(checked.status, 1);
    const std::vector<std::string> lines = tools_test::lines_of(checked.out);
    // Two lines for the readable file, summary and record, and one for each of the others.
    ASSERT_EQ(lines.size(), 4u) << checked.out;
    EXPECT_TRUE(contains(lines[1], "OK.KVD: record 1: 5 x 55, 4 bytes; note: placeholder")) << lines[1];
    EXPECT_TRUE(contains(lines[2], "BAD.KVD: 0 records; problem: framing: record 1: block at byte 1")) << lines[2];
    EXPECT_TRUE(contains(lines[3], "NONE.KVD: problem: cannot open: No such file or directory")) << lines[3];
}

}  // namespace
