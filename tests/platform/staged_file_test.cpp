// Staged output files: nothing under the name until the file is put in
// place, the previous file kept until then, planted links never followed,
// and the same with and without O_TMPFILE.
#include "platform/staged_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/run_program.h"

namespace ionoplan {
namespace {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::write_file;

void write_all(const StagedFile& file, const std::string& bytes) {
    ASSERT_EQ(::write(file.fd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Both ways of making the file: nameless (O_TMPFILE) and the named
// exclusive temporary of a file system without it.
class StagedFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        staged_files_without_tmpfile(GetParam());
        const std::string which = GetParam() ? "named" : "nameless";
        dir_ = fs::path(TEST_WORK_DIR) / "staged" / (which + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { staged_files_without_tmpfile(false); }
    fs::path dir_;
};

TEST_P(StagedFileTest, NothingUnderTheNameUntilPutInPlace) {
    const fs::path out = dir_ / "OUT.TXT";
    write_file(out, "older");
    ::chmod(out.c_str(), 0640);
    std::string error;
    auto file = StagedFile::open(out.string(), error);
    ASSERT_TRUE(file) << error;
    write_all(*file, "newer bytes");
    EXPECT_EQ(read_file(out), "older");
    EXPECT_EQ(read_file(file->path()), "newer bytes");  // the writer can open it again by path()
    ASSERT_TRUE(file->put_in_place(error)) << error;
    EXPECT_EQ(read_file(out), "newer bytes");
    EXPECT_EQ(fs::status(out).permissions(), fs::perms(0640));  // the replaced file's bits
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"OUT.TXT"});
}

TEST_P(StagedFileTest, DroppedOrKeptAsPartial) {
    const fs::path out = dir_ / "OUT.TXT";
    write_file(out, "older");
    write_file(dir_ / "OUT.TXT.partial", "an older partial");
    std::string error;
    {
        auto dropped = StagedFile::open(out.string(), error);
        ASSERT_TRUE(dropped) << error;
        write_all(*dropped, "torn");
    }
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"OUT.TXT", "OUT.TXT.partial"}));
    auto kept = StagedFile::open(out.string(), error);
    ASSERT_TRUE(kept) << error;
    write_all(*kept, "torn");
    auto empty = StagedFile::open((dir_ / "EMPTY.TXT").string(), error);
    ASSERT_TRUE(empty) << error;
    const std::vector<std::string> names = keep_unfinished_files();
    EXPECT_EQ(names, std::vector<std::string>{out.string() + ".partial"});  // an empty file is not kept
    EXPECT_EQ(kept_partial_words(names), " (what was written is kept in " + out.string() + ".partial)");
    EXPECT_EQ(read_file(out), "older");
    EXPECT_EQ(read_file(dir_ / "OUT.TXT.partial"), "torn");
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"OUT.TXT", "OUT.TXT.partial"}));
}

// A link to a regular file (absolute, relative, dangling) has its target
// replaced and stays a link; the temporary goes beside the target.
TEST_P(StagedFileTest, LinksLeadToTheFileReplaced) {
    fs::create_directories(dir_ / "real");
    write_file(dir_ / "real" / "target.txt", "older");
    fs::create_symlink("real/target.txt", dir_ / "relative");
    fs::create_symlink(dir_ / "relative", dir_ / "chain");
    fs::create_symlink("real/new.txt", dir_ / "dangling");
    std::string error;
    for (const char* name : {"chain", "dangling"}) {
        auto file = StagedFile::open((dir_ / name).string(), error);
        ASSERT_TRUE(file) << name << ": " << error;
        write_all(*file, name);
        ASSERT_TRUE(file->put_in_place(error)) << error;
        EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
        EXPECT_EQ(read_file(dir_ / name), name);
    }
    EXPECT_EQ(read_file(dir_ / "real" / "target.txt"), "chain");
    EXPECT_EQ(names_in(dir_ / "real"), (std::set<std::string>{"new.txt", "target.txt"}));
}

// A symbolic link planted at every name an earlier version made predictably
// (NAME.<pid>.tmp, .NAME.<pid>.tmp) is never followed.
TEST_P(StagedFileTest, PlantedLinksAreNotFollowed) {
    const fs::path victim = dir_ / "victim.txt";
    write_file(victim, "precious");
    const std::string pid = std::to_string(static_cast<long>(::getpid()));
    for (const std::string& planted : {"out.csv." + pid + ".tmp", ".out.csv." + pid + ".tmp", std::string("out.csv.partial.tmp")}) {
        fs::create_symlink(victim, dir_ / planted);
    }
    std::string error;
    auto file = StagedFile::open((dir_ / "out.csv").string(), error);
    ASSERT_TRUE(file) << error;
    write_all(*file, "rows");
    ASSERT_TRUE(file->put_in_place(error)) << error;
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(dir_ / "out.csv"));
    EXPECT_EQ(read_file(dir_ / "out.csv"), "rows");
}

// The destination as it is at open and as it is when the file is put in
// place: made, removed, linked twice or turned into a folder meanwhile.
// Another hard link of a replaced file keeps the older bytes; a folder in
// the way is left as it is and the run is told; nothing else stays behind.
TEST_P(StagedFileTest, DestinationChangedBeforePutInPlace) {
    struct Case {
        const char* what;
        bool exists_at_open;
        void (*meanwhile)(const fs::path& out);
        bool put;  // put in place, or refused
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"made meanwhile", false, [](const fs::path& out) { write_file(out, "made"); }, true, {"OUT.TXT"}},
        {"removed meanwhile", true, [](const fs::path& out) { fs::remove(out); }, true, {"OUT.TXT"}},
        {"a second link", true, [](const fs::path& out) { fs::create_hard_link(out, out.parent_path() / "OTHER.TXT"); },
         true, {"OTHER.TXT", "OUT.TXT"}},
        {"a folder meanwhile", true,
         [](const fs::path& out) {
             fs::remove(out);
             fs::create_directory(out);
         },
         false, {"OUT.TXT"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const fs::path out = dir_ / "OUT.TXT";
        if (c.exists_at_open) write_file(out, "older");
        std::string error;
        auto file = StagedFile::open(out.string(), error);
        ASSERT_TRUE(file) << c.what << ": " << error;
        write_all(*file, "newer");
        c.meanwhile(out);
        EXPECT_EQ(file->put_in_place(error), c.put) << c.what << ": " << error;
        if (c.put) {
            EXPECT_EQ(read_file(out), "newer") << c.what;
        } else {
            EXPECT_EQ(error, "Is a directory") << c.what;
            EXPECT_TRUE(fs::is_directory(out)) << c.what;
        }
        if (c.names.count("OTHER.TXT")) {
            EXPECT_EQ(read_file(dir_ / "OTHER.TXT"), "older");
        }
        EXPECT_EQ(names_in(dir_), c.names) << c.what;
    }
}

// Devices are written in place, and nothing is made beside them.
TEST_P(StagedFileTest, DevicesAreWrittenInPlace) {
    fs::create_symlink("/dev/null", dir_ / "null-link");
    std::string error;
    for (const std::string& name : {std::string("/dev/null"), (dir_ / "null-link").string()}) {
        auto file = StagedFile::open(name, error);
        ASSERT_TRUE(file) << name << ": " << error;
        EXPECT_TRUE(file->in_place()) << name;
        write_all(*file, "gone");
        ASSERT_TRUE(file->put_in_place(error)) << error;
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "null-link"));
    EXPECT_EQ(names_in(dir_), std::set<std::string>{"null-link"});
}

TEST_P(StagedFileTest, ConditionsOfAFailedOpen) {
    std::string error;
    EXPECT_FALSE(StagedFile::open((dir_ / "no" / "such").string(), error));
    EXPECT_EQ(error, "No such file or directory");
    write_file(dir_ / "plain", "x");
    EXPECT_FALSE(StagedFile::open((dir_ / "plain" / "such").string(), error));
    EXPECT_EQ(error, "Not a directory");
    fs::create_directories(dir_ / "folder");
    EXPECT_FALSE(StagedFile::open((dir_ / "folder").string(), error));
    EXPECT_EQ(error, "Is a directory");
}

// What a killed run left of the named kind is removed by the next run in
// that folder (only files of a process that is gone).
TEST_P(StagedFileTest, StaleTemporariesOfAKilledRunAreRemoved) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string stale = ".OUT.TXT." + std::to_string(static_cast<long>(child)) + ".0123456789ab.tmp";
    write_file(dir_ / stale, "left by a killed run");
    staged_files_without_tmpfile(true);
    std::string error;
    auto file = StagedFile::open((dir_ / "OUT.TXT").string(), error);
    ASSERT_TRUE(file) << error;
    EXPECT_FALSE(fs::exists(dir_ / stale));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StagedFileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "named" : "nameless"; });

}  // namespace
}  // namespace ionoplan
