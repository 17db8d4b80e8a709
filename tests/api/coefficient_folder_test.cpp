// The lookup of the coefficient folder (ionoplan/coefficient_folder.h) as
// the library uses it: each place of the order in turn, the named sets, and
// the "none found" text that names every place searched.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ionoplan/coefficient_folder.h"
#include "ionoplan/coefficient_set.h"
#include "ionoplan/error.h"

namespace fs = std::filesystem;
using namespace ionoplan;

namespace {

// A scratch folder under the test's build folder, the current folder and
// IONOPLAN_COEFF_DIR put back afterwards.
class CoefficientFolder : public ::testing::Test {
protected:
    // Each test gets a folder named after itself, so tests do not see each other's files.
    // Leftovers of an earlier run are cleared first, and work must exist before current_path
    // switches to it, which throws for a missing folder.
    void SetUp() override {
        base_ = fs::path(TEST_WORK_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(base_);
        fs::create_directories(base_ / "work");
        saved_cwd_ = fs::current_path();
        fs::current_path(base_ / "work");
        // Copied into a string before the unsetenv below, because the pointer from getenv may not
        // stay valid once the variable changes.
        if (const char* value = std::getenv("IONOPLAN_COEFF_DIR")) saved_env_ = value;
        unsetenv("IONOPLAN_COEFF_DIR");
    }
    // Only the process state is put back. The scratch files stay on disk until SetUp of the same
    // test removes them on the next run.
    void TearDown() override {
        fs::current_path(saved_cwd_);
        // A variable that was set but empty goes back as empty, and one that was unset goes back
        // as unset; the lookup's text tells the two apart.
        if (saved_env_) setenv("IONOPLAN_COEFF_DIR", saved_env_->c_str(), 1);
        else unsetenv("IONOPLAN_COEFF_DIR");
    }
    // A folder holding one monthly file.
    fs::path with_file(const fs::path& folder) const {
        fs::create_directories(folder);
        // One byte is enough: the lookup cases need a file of this name to be present, not
        // readable coefficients.
        std::ofstream(folder / "DISKBJUN.KVD").put('\0');
        return folder;
    }
    fs::path base_;
    fs::path saved_cwd_;
    std::optional<std::string> saved_env_;
};

// The rows that test precedence keep lower places usable too, so a wrong order would give a
// different folder and not pass by chance.
TEST_F(CoefficientFolder, FirstPlaceThatApplies) {
    const fs::path installed = base_ / "prefix/share/ionoplan";
    with_file(installed / "its");
    with_file(installed / "itu");
    // Neither program file is created here; the lookup is handed the paths only, to decide whether
    // the build tree applies.
    const fs::path inside = fs::path(TEST_WORK_DIR) / "program";      // under the build tree
    const fs::path outside = "/nonexistent-ionoplan/bin/program";      // not
    struct Case {
        const char* name;
        std::optional<fs::path> folder;
        std::optional<std::string> set;
        const char* env;  // nullptr: unset
        bool current_holds_file;
        fs::path installed_sets;
        fs::path running_file;
        // nullopt means that no folder is found. An empty path is a different result: it stands
        // for the current folder.
        std::optional<fs::path> want;
        // Compared only when want holds a folder; in the rows that find none it is a filler.
        CoefficientPlace place;
    };
    // A named set also skips the current folder: "nasa" finds nothing although work holds a
    // monthly file.
    const Case cases[] = {
        {"folder beats everything, missing or not", base_ / "missing", std::nullopt, "/env", true, installed, inside,
         base_ / "missing", CoefficientPlace::Chosen},
        {"set beats the environment", std::nullopt, "itu", "/env", true, installed, inside, installed / "itu",
         CoefficientPlace::Installed},
        {"environment beats the current folder", std::nullopt, std::nullopt, "/env", true, installed, inside,
         fs::path("/env"), CoefficientPlace::Environment},
        {"relative environment path as given", std::nullopt, std::nullopt, "sets/its", false, {}, outside,
         fs::path("sets/its"), CoefficientPlace::Environment},
        {"empty environment: current folder", std::nullopt, std::nullopt, "", true, installed, inside, fs::path(),
         CoefficientPlace::CurrentFolder},
        {"current folder without a file: installed", std::nullopt, std::nullopt, nullptr, false, installed, inside,
         installed / "its", CoefficientPlace::Installed},
        {"no installed set: the build tree", std::nullopt, std::nullopt, nullptr, false, base_ / "none", inside,
         build_tree_sets() / "its", CoefficientPlace::BuildTree},
        {"build tree's named set", std::nullopt, "ursi", nullptr, false, {}, inside, build_tree_sets() / "ursi",
         CoefficientPlace::BuildTree},
        {"outside the build tree: none", std::nullopt, std::nullopt, nullptr, false, base_ / "none", outside,
         std::nullopt, CoefficientPlace::Chosen},
        {"unknown set: none", std::nullopt, "nasa", nullptr, true, installed, inside, std::nullopt,
         CoefficientPlace::Chosen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The environment and the current folder outlive a row, so both are set up afresh each
        // time.
        if (c.env) setenv("IONOPLAN_COEFF_DIR", c.env, 1);
        else unsetenv("IONOPLAN_COEFF_DIR");
        // Removing a file that is not there is no error, so the first row needs no special case.
        fs::remove(base_ / "work/DISKBJUN.KVD");  // the current folder itself stays
        if (c.current_holds_file) with_file(base_ / "work");
        // The request carries neither the variable nor the current folder; the lookup takes those
        // from the process, which is why the row sets them beforehand.
        const CoefficientFolderChoice choice = find_coefficient_folder({c.folder, c.set, c.installed_sets, c.running_file});
        // Paths compare by their text, so "sets/its" must come back relative, exactly as given.
        EXPECT_EQ(choice.folder, c.want);
        if (c.want) {
            EXPECT_EQ(choice.place, c.place);
        }
    }
}

TEST_F(CoefficientFolder, NoneFoundNamesEveryPlace) {
    // Empty and not unset, so that the text has to say "(empty)". SetUp left work without a
    // monthly file and share/ionoplan is never created, so each remaining place fails for its own
    // reason.
    setenv("IONOPLAN_COEFF_DIR", "", 1);
    const CoefficientFolderChoice choice =
        find_coefficient_folder({std::nullopt, std::nullopt, base_ / "share/ionoplan", "/elsewhere/bin/program"});
    ASSERT_FALSE(choice.folder);
    const std::string text = coefficient_folder_not_found(choice);
    // The current folder is expected with its links resolved, hence canonical. The build tree's
    // entry is matched only up to "is not in ", leaving the path after it open.
    for (const std::string& want : {std::string("the environment variable IONOPLAN_COEFF_DIR (empty)"),
                                    "the current folder " + fs::canonical(base_ / "work").string() + " (no DISKBxxx.KVD in it)",
                                    "the installed set " + (base_ / "share/ionoplan/its").string() + " (no such folder)",
                                    "the build tree's set " + (build_tree_sets() / "its").string() +
                                        " (not used: /elsewhere/bin/program is not in ",
                                    std::string("kvdtool build --from-its"), std::string("IONOPLAN_COEFF_DIR=COEFF")}) {
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    }
}

// The library in a program of the build tree: the build tree's sets unless
// the prefix it was built for holds installed ones.
TEST_F(CoefficientFolder, CoefficientSetDefaultAndNamed) {
    // Decided for each set on its own: if only its is installed, expected("its") is the installed
    // folder while expected("ursi") is the build tree's.
    const auto expected = [](const char* set) {
        const fs::path installed = installed_sets_of_prefix() / set;
        return holds_monthly_file(installed) ? installed : build_tree_sets() / set;
    };
    // Relies on SetUp: with the variable set or a monthly file in work, an earlier place would
    // win.
    EXPECT_EQ(CoefficientSet::default_folder(), expected("its"));
    EXPECT_EQ(CoefficientSet::named("itu").folder(), expected("itu"));
    const fs::path from_environment = base_ / "from the environment";
    // Left empty on purpose: making a set needs the folder to exist, not to hold a monthly file.
    fs::create_directories(from_environment);
    setenv("IONOPLAN_COEFF_DIR", from_environment.c_str(), 1);
    EXPECT_EQ(CoefficientSet().folder(), from_environment);
    // A folder that is not there fails when the set is made, naming it.
    setenv("IONOPLAN_COEFF_DIR", "/from/the/environment", 1);
    // An exception of another type is not caught here and fails the test as well.
    try {
        CoefficientSet();
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::FileMissing);
        EXPECT_NE(std::string(error.what()).find("/from/the/environment"), std::string::npos) << error.what();
    }
    // The variable still names the missing folder at this point, so this would throw if a named
    // set looked at it.
    EXPECT_EQ(CoefficientSet::named("ursi").folder(), expected("ursi")) << "a named set is an explicit choice";
    with_file(base_ / "work");
    setenv("IONOPLAN_COEFF_DIR", "", 1);
    // The empty variable is passed over and work now holds a file, so the current folder is
    // chosen, given as an empty path and not as its absolute one.
    EXPECT_EQ(CoefficientSet::default_folder(), fs::path());
    try {
        CoefficientSet::named("nasa");
        ADD_FAILURE() << "no error for an unknown set";
    } catch (const Error& error) {
        // The name itself is wrong, so the kind is Argument and not FileMissing, and the message
        // lists the names that would work.
        EXPECT_EQ(error.kind(), ErrorKind::Argument);
        EXPECT_NE(std::string(error.what()).find("the sets are its, itu and ursi"), std::string::npos) << error.what();
    }
}

}  // namespace
