// The one order in which every program finds its coefficient folder: the
// option (--coeff-dir, --set), then IONOPLAN_COEFF_DIR when not empty, then
// the current folder when it holds a monthly file, then the installed set
// beside the program (PREFIX/bin -> PREFIX/share/ionoplan), then the build
// tree's its set for a program that runs from the build tree.
//
// Every candidate folder holds DISKBFEB.KVD alone and each run asks for
// January: the file the error names shows which folder was chosen, and that
// a month missing from it is never looked for further on. Only the build
// tree's set has January, so a run that succeeds took that one.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/cli/cli_support.h"

using namespace ionoplan;

namespace {

using namespace cli_test;

// How a program is asked for January, and how it ends when that works.
struct ProgramUse {
    const char* name;
    std::string path;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    int success_status;
};

const std::string KORVA_INPUT = "    1    1\n       0.0\n       0.0\n   12   12    1\n    1 1994     100.0       0.0\n    1    0\n";
const std::string PELDOR_INPUT = "PLACE                     10.0      20.0\n  1\n     0.0\n 1995    0\n"
                                 "    10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0\n    1    0\n";

void PrintTo(const ProgramUse& use, std::ostream* out) { *out << use.name; }

std::vector<ProgramUse> programs() {
    std::vector<ProgramUse> uses = {
        {"korva", KORVA, {"-i", "IN.DAT", "-o", "R.TXT"}, {{"IN.DAT", KORVA_INPUT}}, 44},
        {"peldor", PELDOR, {"-i", "IN.DAT", "-o", "R.TXT"}, {{"IN.DAT", PELDOR_INPUT}}, 4},
        {"ionpoint", IONPOINT, {"1", "1", "12", "51.5", "0", "100", "0"}, {}, 0},
    };
#ifdef IONPATH
    uses.push_back({"ionpath", IONPATH, {"51.5,0", "40.7,-74", "--month", "1", "--r12", "100"}, {}, 0});
#endif
#ifdef IONMAP
    uses.push_back({"ionmap", IONMAP, {"world", "1", "--month", "1", "--ut", "12", "--r12", "100", "--step", "30", "--out", "W.csv"}, {}, 0});
#endif
    return uses;
}

// Where a case runs the program from.
enum class Copy { BuildTree, InstalledInBuildTree, Elsewhere };

struct LookupCase {
    const char* name;
    Copy copy;
    std::vector<std::string> options;  // after the program's own arguments (ionmap's follow its subcommand)
    std::vector<std::string> env;      // IONOPLAN_COEFF_DIR=... (unset when absent)
    bool current_holds_file;           // the working folder holds DISKBFEB.KVD
    std::string want;                  // the file named by the error ("" : the run succeeds); @ is the case's folder
};

// @ is the case's folder, @tree the copy's prefix.
std::vector<LookupCase> cases() {
    return {
        {"option_beats_environment", Copy::InstalledInBuildTree, {"--coeff-dir", "@/option"},
         {"IONOPLAN_COEFF_DIR=@/environment"}, true, "@/option/DISKBJAN.KVD"},
        {"set_beats_environment", Copy::InstalledInBuildTree, {"--set", "itu"}, {"IONOPLAN_COEFF_DIR=@/environment"},
         true, "@tree/share/ionoplan/itu/DISKBJAN.KVD"},
        {"environment_beats_current_folder", Copy::InstalledInBuildTree, {}, {"IONOPLAN_COEFF_DIR=@/environment"}, true,
         "@/environment/DISKBJAN.KVD"},
        {"relative_environment_path", Copy::InstalledInBuildTree, {}, {"IONOPLAN_COEFF_DIR=environment"}, false,
         "environment/DISKBJAN.KVD"},
        {"current_folder_beats_installed", Copy::InstalledInBuildTree, {}, {"IONOPLAN_COEFF_DIR="}, true, "DISKBJAN.KVD"},
        {"empty_environment_is_not_used", Copy::InstalledInBuildTree, {}, {"IONOPLAN_COEFF_DIR="}, false,
         "@tree/share/ionoplan/its/DISKBJAN.KVD"},
        {"installed_beats_build_tree", Copy::InstalledInBuildTree, {}, {}, false, "@tree/share/ionoplan/its/DISKBJAN.KVD"},
        {"build_tree", Copy::BuildTree, {}, {}, false, ""},
        {"missing_folder", Copy::BuildTree, {"--coeff-dir", "@/nowhere"}, {}, false, "@/nowhere/DISKBJAN.KVD"},
        {"folder_without_the_month", Copy::BuildTree, {"--coeff-dir", "@/option"}, {}, false, "@/option/DISKBJAN.KVD"},
    };
}

std::string replaced(std::string text, const fs::path& dir, const fs::path& tree) {
    for (std::size_t at = text.find("@tree"); at != std::string::npos; at = text.find("@tree")) text.replace(at, 5, tree.string());
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) text.replace(at, 1, dir.string());
    return text;
}

// A folder that holds February's file alone.
void february_only(const fs::path& folder) {
    fs::create_directories(folder);
    fs::create_symlink(fs::path(IONO_COEFF_DIR) / "DISKBFEB.KVD", folder / "DISKBFEB.KVD");
}

// PREFIX/bin/PROGRAM, a copy (a link would lead /proc/self/exe back to the
// build), with PREFIX/share/ionoplan/{its,itu} holding February alone.
fs::path installed_copy(const fs::path& prefix, const ProgramUse& use, bool with_sets) {
    fs::create_directories(prefix / "bin");
    const fs::path program = prefix / "bin" / use.name;
    fs::copy_file(use.path, program, fs::copy_options::overwrite_existing);
    if (with_sets) {
        february_only(prefix / "share/ionoplan/its");
        february_only(prefix / "share/ionoplan/itu");
    }
    return program;
}

class CoefficientLookupOrder : public ::testing::TestWithParam<ProgramUse> {};

TEST_P(CoefficientLookupOrder, FirstPlaceThatAppliesIsUsed) {
    const ProgramUse& use = GetParam();
    for (const LookupCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_dir(std::string("lookup/") + use.name + "/" + c.name);
        const fs::path tree = dir / "tree";
        const fs::path work = dir / "work";
        fs::create_directories(work);
        february_only(dir / "option");
        february_only(dir / "environment");
        february_only(work / "environment");
        if (c.current_holds_file) february_only(work);
        for (const auto& [name, bytes] : use.files) write_file(work / name, bytes);
        const std::string program = c.copy == Copy::BuildTree ? use.path : installed_copy(tree, use, true).string();
        std::vector<std::string> args = use.args;
        for (const std::string& option : c.options) args.push_back(replaced(option, dir, tree));
        std::vector<std::string> env;
        for (const std::string& setting : c.env) env.push_back(replaced(setting, dir, tree));
        const ProgramRun run = run_program(program, args, work, "", env);
        const std::string said = run.out + run.err;
        if (c.want.empty()) {
            EXPECT_EQ(run.status, use.success_status) << said;
        } else {
            EXPECT_NE(run.status, use.success_status) << said;
            // The month's file; or, where the library checks the folder when
            // the set is made, the folder that is not there.
            const fs::path wanted = replaced(c.want, dir, tree);
            const std::string file = "coefficient file " + wanted.string() + ":";
            const std::string folder = "coefficient folder " + wanted.parent_path().string() + ":";
            const bool named = said.find(file) != std::string::npos ||
                               (!fs::exists(wanted.parent_path()) && said.find(folder) != std::string::npos);
            EXPECT_TRUE(named) << "wanted: " << file << "\n" << said;
        }
    }
}

// Outside the build tree and with no installed set: every place searched is
// named, with how to make a set. korva and peldor say it where the first
// month is needed (what they report before then is unchanged); --set names
// its own places at once.
TEST_P(CoefficientLookupOrder, NoneFoundNamesEveryPlace) {
    const ProgramUse& use = GetParam();
    const test_support::TempDir scratch;
    const fs::path outside = scratch.path();
    const fs::path program = installed_copy(outside, use, false);
    const fs::path work = outside / "work";
    fs::create_directories(work);
    for (const auto& [name, bytes] : use.files) write_file(work / name, bytes);
    const ProgramRun run = run_program(program.string(), use.args, work);
    const std::string said = run.out + run.err;
    EXPECT_NE(run.status, use.success_status) << said;
    for (const std::string& text : std::vector<std::string>{std::string("no monthly coefficient files DISKBJAN.KVD .. DISKBDEC.KVD were found"),
          std::string("the environment variable IONOPLAN_COEFF_DIR (not set)"),
          "the current folder " + fs::canonical(work).string() + " (no DISKBxxx.KVD in it)",
          "the installed set " + (fs::canonical(outside) / "share/ionoplan/its").string() + " (no such folder)",
          "the build tree's set ", "kvdtool build --from-its", "--coeff-dir COEFF"}) {
        EXPECT_NE(said.find(text), std::string::npos) << "wanted: " << text << "\n" << said;
    }
    std::vector<std::string> args = use.args;
    args.insert(args.end(), {"--set", "ursi"});
    const ProgramRun named = run_program(program.string(), args, work);
    EXPECT_NE(named.status, use.success_status);
    EXPECT_NE(named.err.find("share/ionoplan/ursi (no such folder)"), std::string::npos) << named.err;
    EXPECT_EQ(named.err.find("IONOPLAN_COEFF_DIR ("), std::string::npos) << named.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, CoefficientLookupOrder, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<ProgramUse>& info) { return std::string(info.param.name); });

}  // namespace
