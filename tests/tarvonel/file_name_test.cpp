// The typed file name: where it starts and ends, which names are refused
// (status 15) and which denote devices.
#include <gtest/gtest.h>

#include <string>

#include "tarvonel/file_name.h"

using namespace ionoplan;

namespace {

// One typed line and the full result expected for it. Refused names carry an expected name too,
// since the check hands back the text it refused, cut off where the name runs past the columns
// that are read.
struct NameCase {
    const char* what;
    std::string typed;
    NameKind kind;
    NameFault fault;
    const char* name;
};

// Words for a kind in failure messages. With no default in the switch, a compiler that warns about
// unhandled enumerators can point to a new kind; the return after it covers values outside the
// enumeration.
const char* kind_text(NameKind kind) {
    switch (kind) {
        case NameKind::invalid: return "invalid";
        case NameKind::file: return "file";
        case NameKind::console: return "console";
        case NameKind::printer: return "printer";
        case NameKind::null_device: return "null device";
        case NameKind::serial_port: return "serial port";
    }
    return "?";
}

// Only the first 16 columns are searched for a name, and a name may have 15 characters. One blank
// plus ABCDEFGHIJK.LST fills columns 1 to 16 and passes when column 17 is blank or absent; an X
// there makes it too_long, and the name comes back as the 15 characters seen. Checks overlap, and
// the rows fix which wins: a:CON is refused for its drive, and CON: is the console while REP: is a
// bad character. Devices go by the part before the dot, in upper or lower case, and keep the typed
// spelling.
const NameCase NAME_CASES[] = {
    {"plain name", "KORVA.LST", NameKind::file, NameFault::none, "KORVA.LST"},
    {"leading blanks skipped", "   KORVA.LST", NameKind::file, NameFault::none, "KORVA.LST"},
    {"ends at the first blank", "R.LST  more words", NameKind::file, NameFault::none, "R.LST"},
    {"case kept for files", "report.lst", NameKind::file, NameFault::none, "report.lst"},
    {"no extension", "REPORT", NameKind::file, NameFault::none, "REPORT"},
    {"two dots", "rep.jan.lst", NameKind::file, NameFault::none, "rep.jan.lst"},
    {"15 characters", "ABCDEFGHIJK.LST", NameKind::file, NameFault::none, "ABCDEFGHIJK.LST"},
    {"15 characters ending in column 16", " ABCDEFGHIJK.LST", NameKind::file, NameFault::none, "ABCDEFGHIJK.LST"},
    {"column 17 blank after a full window", " ABCDEFGHIJK.LST rest", NameKind::file, NameFault::none,
     "ABCDEFGHIJK.LST"},
    {"name after column 16 is not seen", "                 R.LST", NameKind::invalid, NameFault::empty, ""},
    {"empty line", "", NameKind::invalid, NameFault::empty, ""},
    {"all blanks", "                ", NameKind::invalid, NameFault::empty, ""},
    {"16 characters", "ABCDEFGHIJKL.LST", NameKind::invalid, NameFault::too_long, "ABCDEFGHIJKL.LST"},
    {"runs past column 16", " ABCDEFGHIJK.LSTX", NameKind::invalid, NameFault::too_long, "ABCDEFGHIJK.LST"},
    {"star", "*.LST", NameKind::invalid, NameFault::wildcard, "*.LST"},
    {"question mark", "REP?.LST", NameKind::invalid, NameFault::wildcard, "REP?.LST"},
    {"drive letter", "B:REP.LST", NameKind::invalid, NameFault::drive, "B:REP.LST"},
    {"drive before a device", "a:CON", NameKind::invalid, NameFault::drive, "a:CON"},
    {"directory part", "sub/REP.LST", NameKind::invalid, NameFault::directory, "sub/REP.LST"},
    {"absolute path", "/etc/passwd", NameKind::invalid, NameFault::directory, "/etc/passwd"},
    {"backslash", "sub\\REP", NameKind::invalid, NameFault::directory, "sub\\REP"},
    {"colon inside", "REP:X", NameKind::invalid, NameFault::bad_character, "REP:X"},
    {"colon after a file name", "REP:", NameKind::invalid, NameFault::bad_character, "REP:"},
    {"tab inside", "REP\tX", NameKind::invalid, NameFault::bad_character, "REP\tX"},
    {"carriage return", "REP\r", NameKind::invalid, NameFault::bad_character, "REP\r"},
    {"dot alone", ".", NameKind::invalid, NameFault::empty_main_part, "."},
    {"two dots alone", "..", NameKind::invalid, NameFault::empty_main_part, ".."},
    {"extension only", ".LST", NameKind::invalid, NameFault::empty_main_part, ".LST"},
    {"CON", "CON", NameKind::console, NameFault::none, "CON"},
    {"con lower case", "con", NameKind::console, NameFault::none, "con"},
    {"Con with extension", "Con.txt", NameKind::console, NameFault::none, "Con.txt"},
    {"CON with colon", "CON:", NameKind::console, NameFault::none, "CON:"},
    {"LST", "LST", NameKind::printer, NameFault::none, "LST"},
    {"lst lower case", "lst", NameKind::printer, NameFault::none, "lst"},
    {"PRN with extension", "prn.dat", NameKind::printer, NameFault::none, "prn.dat"},
    {"NUL", "NUL", NameKind::null_device, NameFault::none, "NUL"},
    {"AUX", "aux", NameKind::serial_port, NameFault::none, "aux"},
    {"device name as a prefix only", "CONFIG.LST", NameKind::file, NameFault::none, "CONFIG.LST"},
    {"device name as extension", "REP.CON", NameKind::file, NameFault::none, "REP.CON"},
};

TEST(FileName, TypedNamesAreReadAndClassified) {
    // The three results are checked with EXPECT, so a wrong row is reported in full and the later
    // rows still run.
    for (const NameCase& c : NAME_CASES) {
        CheckedName got = check_file_name(c.typed);
        EXPECT_EQ(got.kind, c.kind) << c.what << ": typed '" << c.typed << "' want " << kind_text(c.kind)
                                    << ", got " << kind_text(got.kind);
        // Checked for accepted names too: their rows ask for none, so a name cannot pass here as a
        // file or device with a fault left set.
        EXPECT_EQ(got.fault, c.fault) << c.what << ": typed '" << c.typed << "'";
        EXPECT_EQ(got.name, c.name) << c.what << ": typed '" << c.typed << "'";
    }
}

}  // namespace
