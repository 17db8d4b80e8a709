// ionmap atlas: the page put together with a coefficient set (the set's
// files embedded as base64, its name, the rest of the page untouched), and
// the failures that write nothing. The page's own parts are stood in for by
// a small template holding the set's marker; the page in a browser is the
// atlas browser test's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ionmap/atlas.h"
#include "ionoplan/error.h"
#include "tests/support/files.h"

using namespace ionoplan;

namespace {

namespace fs = std::filesystem;

const fs::path COEFF_DIR = IONO_COEFF_DIR;

// The file is cut to nothing first if it exists, and the stream closes on return, so the text is
// on disk before the next step reads it. The parent folder must already exist.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// GoogleTest builds a new fixture for each test, so each has its own scratch folder and its own
// page template.
class IonmapAtlas : public ::testing::Test {
protected:
    // The marker stands on its own line between two known texts, which lets the tests see that
    // both sides of it are kept.
    void SetUp() override { write_text(parts_, "<html>before\n<!--IONOPLAN-SET-->\nafter</html>\n"); }

    // The request is filled in completely and returned by value, so a test can change a single
    // field, such as parts, to bring about one failure.
    ionmap::AtlasRequest request(const fs::path& dir, const fs::path& coeff = COEFF_DIR) const {
        ionmap::AtlasRequest r;
        r.dir = dir.string();
        r.coeff_dir = coeff.string();
        r.parts = parts_.string();
        r.command_line = "ionmap atlas " + dir.string();
        return r;
    }

    // Members are initialised in the order declared: work_ needs scratch_, and parts_ needs work_.
    // Do not reorder them.
    const test_support::TempDir scratch_;
    const fs::path work_ = scratch_.path();
    const fs::path parts_ = work_ / "atlas.html";
};

TEST(IonmapAtlasBase64, Rfc4648Vectors) {
    // The lengths cover both kinds of padding and none. The last case reaches the two symbols that
    // are not letters or digits: ff 00 fe splits into the six-bit groups 63, 48, 3, 62, which give
    // /wD+. Its length is passed explicitly because the zero byte would otherwise end the string.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\x00\xfe", 3), "/wD+"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(ionmap::base64_of(bytes), text) << text;
}

TEST_F(IonmapAtlas, EmbedsEveryMonthOfTheSetInThePage) {
    ionmap::run_atlas(request(work_ / "out"));
    const std::string page = test_support::read_file(work_ / "out" / "index.html");
    // rfind with position 0 can match only at the start, so this checks how the page begins
    // without searching the rest of it.
    EXPECT_EQ(page.rfind("<html>before\n<script>\nwindow.IONOPLAN_SET = {\"name\":\"ITS monthly set\",", 0), 0u)
        << page.substr(0, 200);
    EXPECT_NE(page.find("};\n</script>\nafter</html>\n"), std::string::npos);
    EXPECT_EQ(page.find("<!--IONOPLAN-SET-->"), std::string::npos);
    for (const char* name : {"DISKBJAN.KVD", "DISKBJUL.KVD", "DISKBDEC.KVD"}) {
        // The expected text uses the program's own base64_of, which the vectors above check
        // separately; here the point is that the right file's bytes stand under the right name.
        const std::string encoded =
            "\"" + std::string(name) + "\":\"" + ionmap::base64_of(test_support::read_file(COEFF_DIR / name)) + "\"";
        EXPECT_NE(page.find(encoded), std::string::npos) << name;
    }
    EXPECT_EQ(fs::directory_iterator(work_ / "out")->path().filename(), "index.html");
}

TEST_F(IonmapAtlas, FailuresWriteNothing) {
    // A set with one month missing, and a folder with an earlier page.
    const fs::path partial = work_ / "partial";
    fs::create_directories(partial);
    for (const auto& entry : fs::directory_iterator(COEFF_DIR)) {
        // Only December is held back, so the error has to name that file.
        if (entry.path().filename() != "DISKBDEC.KVD") fs::copy_file(entry.path(), partial / entry.path().filename());
    }
    const fs::path earlier = work_ / "earlier";
    fs::create_directories(earlier);
    write_text(earlier / "index.html", "the earlier page");
    write_text(work_ / "plain", "a plain file");
    write_text(work_ / "not-a-page.html", "<html></html>");
    // A whole set whose description is a FIFO: refused, not waited on.
    const fs::path fifo_described = work_ / "fifo-described";
    fs::create_directories(fifo_described);
    for (const auto& entry : fs::directory_iterator(COEFF_DIR)) {
        // The description is left out of the copy because mkfifo fails when the name already
        // exists.
        if (entry.path().filename() != "COEFFSET.TXT") fs::copy_file(entry.path(), fifo_described / entry.path().filename());
    }
    // Opening a FIFO to read normally blocks until something opens it to write. Nothing does here,
    // so a program that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((fifo_described / "COEFFSET.TXT").c_str(), 0600), 0);

    struct Case {
        const char* what;
        ionmap::AtlasRequest request;
        const char* message;
    };
    ionmap::AtlasRequest no_parts = request(earlier);
    no_parts.parts = (work_ / "missing.html").string();
    ionmap::AtlasRequest not_a_page = request(earlier);
    not_a_page.parts = (work_ / "not-a-page.html").string();
    const Case cases[] = {
        {"a month missing", request(earlier, partial), "DISKBDEC.KVD"},
        {"no parts", no_parts, "reading the atlas page"},
        {"parts that are no atlas page", not_a_page, "it is not an atlas page"},
        {"DIR a plain file", request(work_ / "plain"), "not a folder"},
        {"a FIFO for the set's description", request(earlier, fifo_described), "it is a FIFO"},
    };
    for (const Case& c : cases) {
        try {
            ionmap::run_atlas(c.request);
            // This records the failure without leaving the loop, so the checks on the earlier page
            // still run for this case.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ionoplan::Error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.what << ": " << error.what();
        }
        EXPECT_EQ(test_support::read_file(earlier / "index.html"), "the earlier page") << c.what;
        // The count also catches a temporary file left beside the page, which comparing the page's
        // text would miss.
        EXPECT_EQ(std::distance(fs::directory_iterator(earlier), fs::directory_iterator()), 1) << c.what;
    }
    EXPECT_EQ(test_support::read_file(work_ / "plain"), "a plain file");
    // A new folder is made only once the page can be written.
    ionmap::AtlasRequest fresh = request(work_ / "fresh", partial);
    // The December file is missing again, but this time the output folder does not exist
    // beforehand, so creating it too early would show.
    EXPECT_THROW(ionmap::run_atlas(fresh), ionoplan::Error);
    EXPECT_FALSE(fs::exists(work_ / "fresh"));
}

}  // namespace
