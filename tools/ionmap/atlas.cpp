// ionmap atlas: the web atlas page with a coefficient set embedded.
#include "ionmap/atlas.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include "ionmap/atlas_places.h"
#include "ionmap/output_file.h"
#include "ionmap/runs.h"
#include "ionpath/json_string.h"
#include "ionoplan/coefficient_set.h"
#include "ionoplan/digest.h"
#include "ionoplan/error.h"
#include "platform/version.h"

namespace ionoplan::ionmap {

namespace {

// Where the template of the page says the set goes.
constexpr std::string_view SET_MARKER = "<!--IONOPLAN-SET-->";

// The whole file; false with the reason (and errno, 0 when there is none).
bool read_whole(const std::filesystem::path& path, std::string& bytes, std::string& why, int& error_number) {
    // The error_code form answers false on a failure instead of throwing, so a missing path goes
    // on to the open below, which gives the reason. A folder is caught here because on Linux
    // opening one for reading can succeed, and only the read fails.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        why = "it is a folder, not a file";
        error_number = EISDIR;
        return false;
    }
    // Cleared first, since the stream does not promise to set errno and a value left by an earlier
    // call would be reported as the cause.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_number = errno;
        why = errno != 0 ? std::strerror(errno) : "cannot be opened";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        why = "a read error";
        error_number = EIO;
        return false;
    }
    return true;
}

// A text as a JSON string inside the page's script element.
std::string json_string(std::string_view text) { return ionpath::json_string(text, true); }

// The set's name: the first line of its COEFFSET.TXT (kvdtool build writes
// it), else the folder's name.
std::string set_name(const std::filesystem::path& folder) {
    // The description read as every run reads it (a FIFO refused, not
    // waited on; its size bounded); a page needs a name all the same.
    const std::string described = coefficient_set_name(folder);
    if (described != UNNAMED_SET) return described;
    // A path that ends in a separator or a dot has no last component of its own: "." in /data/its
    // becomes "/data/its/", whose parent gives "its".
    const std::filesystem::path absolute = std::filesystem::absolute(folder).lexically_normal();
    const std::string name =
        absolute.has_filename() ? absolute.filename().string() : absolute.parent_path().filename().string();
    return name.empty() ? absolute.string() : name;
}

}  // namespace

// Base64 with padding and no line breaks. Its alphabet holds no quote, backslash or '<', so
// run_atlas can put the result between quotes in the script without escaping it.
std::string base64_of(const std::string& bytes) {
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t k = 0;
    for (; k + 3 <= bytes.size(); k += 3) {
        // The casts keep a byte of 0x80 or more from being sign-extended where char is signed,
        // which would set the bits of its neighbours.
        const unsigned group = (static_cast<unsigned char>(bytes[k]) << 16) |
                               (static_cast<unsigned char>(bytes[k + 1]) << 8) |
                               static_cast<unsigned char>(bytes[k + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += DIGITS[(group >> shift) & 63u];
    }
    const std::size_t rest = bytes.size() - k;
    if (rest > 0) {
        // One or two bytes are left, set at the top of a 24-bit group with zeros below. The single
        // byte 0x4D gives the digits 19 and 16, so "TQ=="; with two bytes the third character
        // carries data and one '=' remains.
        unsigned group = static_cast<unsigned>(static_cast<unsigned char>(bytes[k])) << 16;
        if (rest == 2) group |= static_cast<unsigned>(static_cast<unsigned char>(bytes[k + 1])) << 8;
        out += DIGITS[(group >> 18) & 63u];
        out += DIGITS[(group >> 12) & 63u];
        out += rest == 2 ? DIGITS[(group >> 6) & 63u] : '=';
        out += '=';
    }
    return out;
}

std::string default_atlas_parts() {
#ifdef IONOPLAN_ATLAS_INSTALLED
    std::error_code error;
    // The installed page counts only when it is there as a regular file; otherwise the choice
    // falls to the page of the build, or to an empty string, which run_atlas turns into an
    // Argument error.
    if (std::filesystem::is_regular_file(IONOPLAN_ATLAS_INSTALLED, error)) return IONOPLAN_ATLAS_INSTALLED;
#endif
#ifdef IONOPLAN_ATLAS_BUILT
    return IONOPLAN_ATLAS_BUILT;
#else
    return {};
#endif
}

// The options write straight into request while the command line is parsed, so request must still
// exist then.
CLI::App* add_atlas_command(CLI::App& app, AtlasRequest& request) {
    CLI::App* atlas = app.add_subcommand("atlas", "a web atlas: one page that computes the maps in the browser");
    atlas->add_option("DIR", request.dir, "folder the page index.html is written to (made if missing)")->required();
    atlas->add_option("--coeff-dir", request.coeff_dir, "folder of DISKBJAN.KVD .. DISKBDEC.KVD, embedded in the page")
        ->excludes(atlas->add_option("--set", request.set, "the installed (or build tree's) set its, itu or ursi"));
    atlas->add_option("--parts", request.parts, "the atlas page made at build time (default: the installed one)");
    return atlas;
}

void run_atlas(const AtlasRequest& request) {
    const std::string parts = request.parts.empty() ? default_atlas_parts() : request.parts;
    if (parts.empty()) {
        throw ionoplan::Error(ionoplan::ErrorKind::Argument, "atlas: writing the web atlas", "",
                              "this ionmap was built without the atlas (its page is made at build time with "
                              "the Debian packages emscripten and nodejs, with npm)");
    }
    std::string page, why;
    int error_number = 0;
    if (!read_whole(parts, page, why, error_number)) {
        throw ionoplan::Error(ionoplan::ErrorKind::FileUnreadable, "atlas: reading the atlas page", parts, why);
    }
    // Looked up before the coefficient files are read, so a wrong page fails early; the position
    // stays valid because page is not changed until the replace below.
    const std::size_t marker = page.find(SET_MARKER);
    if (marker == std::string::npos) {
        throw ionoplan::Error(ionoplan::ErrorKind::FileMalformed, "atlas: reading the atlas page", parts,
                              "it is not an atlas page (no place for the coefficient set)");
    }

    // Every month's file, read before anything is written.
    const std::filesystem::path folder = request.coeff_dir.empty() ? "." : request.coeff_dir;
    const ionoplan::CoefficientSet set_files(folder, 1);
    std::string files = "{", digests = "{";
    for (int month = 1; month <= 12; ++month) {
        const std::filesystem::path path = set_files.month_file(month);
        const std::string name = path.filename().string();
        std::string bytes;
        // read_whole sets error_number on each failure, so ENOENT here belongs to this month's
        // file and tells a missing file from one that cannot be read.
        if (!read_whole(path, bytes, why, error_number)) {
            throw ionoplan::Error(
                error_number == ENOENT ? ionoplan::ErrorKind::FileMissing : ionoplan::ErrorKind::FileUnreadable,
                "atlas: reading coefficient file", path.string(), why, error_number);
        }
        const std::string separator = month == 1 ? "" : ",";
        files += separator + json_string(name) + ":\"" + base64_of(bytes) + "\"";
        // The digest is of the raw bytes, not of their base64 text, under the same key as in
        // files.
        digests += separator + json_string(name) + ":" + json_string(sha256_hex(bytes));
    }
    files += "}";
    digests += "}";
    // The script sets one global object. digests and files are already JSON objects, so they go in
    // as they are, while the plain texts pass through json_string.
    const std::string set = "<script>\nwindow.IONOPLAN_SET = {\"name\":" + json_string(set_name(folder)) +
                            ",\"program\":" + json_string("ionmap " IONOPLAN_VERSION) +
                            ",\"command_line\":" + json_string(request.command_line) + ",\"sha256\":" + digests +
                            ",\"files\":" + files + "};\n</script>";
    page.replace(marker, SET_MARKER.size(), set);

    const std::filesystem::path dir = request.dir;
    std::error_code error;
    // A file in the way gets its own plain reason; if the test itself fails, create_directories
    // below reports the error.
    if (std::filesystem::exists(dir, error) && !std::filesystem::is_directory(dir, error)) {
        throw ionoplan::Error(ionoplan::ErrorKind::Output, "atlas: making the folder", dir.string(),
                              "it exists and is not a folder");
    }
    std::filesystem::create_directories(dir, error);
    if (error)
        throw ionoplan::Error(ionoplan::ErrorKind::Output, "atlas: making the folder", dir.string(), error.message());
    PendingOutput output(dir / "index.html");
    {
        std::ofstream out(output.temporary(), std::ios::binary);
        out.write(page.data(), static_cast<std::streamsize>(page.size()));
        // Closing flushes what is still buffered, so a full disk shows in the stream's state and
        // throws before commit is reached.
        out.close();
        if (!out) {
            throw ionoplan::Error(ionoplan::ErrorKind::Output, "atlas: writing", output.target().string(),
                                  "the page could not be written in full");
        }
    }
    output.commit();
}

}  // namespace ionoplan::ionmap
