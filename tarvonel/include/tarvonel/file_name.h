// The name of the file to print, as typed in the dialogue.
//
// The answer is taken as 16 columns (the typed line cut or blank-padded);
// the name starts at the first non-blank column and ends at the next blank.
// A name is a plain file name in the current directory: no directory part,
// no wildcards, no drive (this system has a single file tree, so every
// drive prefix is refused), at most 15 characters. Its main part (before the
// first '.') may name a device instead, in any letter case: AUX, CON, LST,
// NUL, PRN, also written with a trailing ':' ("CON:").
#pragma once

#include <string>
#include <string_view>

namespace ionoplan {

inline constexpr std::size_t NAME_COLUMNS = 16;
inline constexpr std::size_t MAX_NAME_CHARS = 15;

enum class NameKind {
    invalid,      // status 15: cannot be used at all
    file,         // an ordinary file in the current directory
    console,      // CON: the keyboard (standard input)
    printer,      // LST, PRN: cannot be read
    null_device,  // NUL: cannot be read
    serial_port,  // AUX: there is no serial port on this system
};

// Why a name was refused, for messages and tests.
enum class NameFault {
    none,
    empty,            // nothing but blanks in the 16 columns
    too_long,         // more than 15 characters, or running past column 16
    wildcard,         // '*' or '?'
    drive,            // "X:" at the start: no drives here
    directory,        // '/' or '\\': not a plain file name
    bad_character,    // a control character, or ':' elsewhere
    empty_main_part,  // nothing before the '.' (".", "..", ".LST")
};

struct CheckedName {
    NameKind kind = NameKind::invalid;
    NameFault fault = NameFault::none;
    std::string name;  // the name proper, as typed (case kept)
};

// check_file_name
// Given: the whole typed line. Returns: the name read from it and its kind,
// or why it was refused.
// Notes: column 17 is looked at only to see whether the name runs past the
// 16 columns.
CheckedName check_file_name(std::string_view typed_line);

}  // namespace ionoplan
