/*
 * Checks a typed file name and sorts it into a device, an ordinary file or a refusal with its
 * reason. The name is the first run of non-blank characters within the leading columns; it then
 * passes the length, drive and character tests in that order, so the first fault found is the one
 * reported. Names that survive are matched against the device table.
 */
#include "tarvonel/file_name.h"

#include <algorithm>
#include <array>

namespace ionoplan {

namespace {

// Only ASCII letters are folded, whatever the locale; other bytes compare exactly.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

struct DeviceName {
    std::string_view name;
    NameKind kind;
};
constexpr std::array<DeviceName, 5> DEVICE_NAMES{{
    {"AUX", NameKind::serial_port},
    {"CON", NameKind::console},
    {"LST", NameKind::printer},
    {"NUL", NameKind::null_device},
    {"PRN", NameKind::printer},
}};

NameKind device_kind(std::string_view main_part) {
    for (const DeviceName& device : DEVICE_NAMES) {
        if (equal_ignoring_case(main_part, device.name)) return device.kind;
    }
    return NameKind::file;
}

CheckedName refused(NameFault fault, std::string_view name) {
    return CheckedName{NameKind::invalid, fault, std::string(name)};
}

}  // namespace

CheckedName check_file_name(std::string_view typed_line) {
    std::string_view columns = typed_line.substr(0, std::min(typed_line.size(), NAME_COLUMNS));
    std::size_t start = columns.find_first_not_of(' ');
    if (start == std::string_view::npos) return refused(NameFault::empty, {});
    std::size_t end = columns.find(' ', start);
    if (end == std::string_view::npos) end = columns.size();
    std::string_view name = columns.substr(start, end - start);

    // A name that goes on past column 16 would otherwise be cut silently and
    // another file than the one typed be printed.
    bool runs_past = end == NAME_COLUMNS && typed_line.size() > NAME_COLUMNS && typed_line[NAME_COLUMNS] != ' ';
    // Only a name touching the last column can run past it: if that column or the one after it is
    // blank, the name ended in time.
    if (runs_past || name.size() > MAX_NAME_CHARS) return refused(NameFault::too_long, name);

    // Tested ahead of the colon rules, which would report "A:X" as a bad character instead of a
    // drive.
    if (name.size() >= 2 && name[1] == ':' && is_letter(name[0])) return refused(NameFault::drive, name);

    std::string_view body = name;
    bool device_colon = false;
    // The name holds at least one character here, so back() is valid. A lone ":" leaves an empty
    // body, which matches no device and is refused below.
    if (body.back() == ':') {
        body.remove_suffix(1);
        device_colon = true;
    }
    for (char c : body) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '*' || c == '?') return refused(NameFault::wildcard, name);
        if (c == '/' || c == '\\') return refused(NameFault::directory, name);
        // Any colon still in the body is not the final one. Bytes from 0x80 up are accepted.
        if (byte < 0x20 || byte == 0x7F || c == ':') return refused(NameFault::bad_character, name);
    }
    if (device_colon) {
        // "CON:" and the like; any other name with a colon is refused.
        NameKind kind = device_kind(body);
        if (kind == NameKind::file) return refused(NameFault::bad_character, name);
        return CheckedName{kind, NameFault::none, std::string(name)};
    }

    // Only the part before the first dot decides, so "con.txt" is the console, while ".txt" has no
    // main part and is refused. Without a dot the whole body is taken.
    std::string_view main_part = body.substr(0, body.find('.'));
    if (main_part.empty()) return refused(NameFault::empty_main_part, name);
    return CheckedName{device_kind(main_part), NameFault::none, std::string(name)};
}

}  // namespace ionoplan
