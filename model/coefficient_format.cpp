// The coefficient file's names, numbers and byte names (see the header for
// the layout).
#include "model/coefficient_format.h"

#include <cstdio>
#include <cstring>

namespace {

// The bits of one 4-byte value as another type. Not std::bit_cast: the
// C++ library of Debian's emscripten (for the WebAssembly build of the
// library) does not have it yet.
template <typename To, typename From>
To same_bits(From from) {
    static_assert(sizeof(To) == sizeof(From), "the same number of bytes");
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// "DISKB" + abbreviation + ".KVD" for each month, assembled once at compile
// time from MONTH_ABBREVIATION so that the names and the abbreviations
// cannot drift apart; each name is NUL-terminated for the file system.
using FileName = std::array<char, COEFFICIENT_FILE_NAME_LENGTH + 1>;

constexpr std::array<FileName, 12> make_file_names() {
    std::array<FileName, 12> names{};
    constexpr std::string_view PREFIX = "DISKB";
    constexpr std::string_view SUFFIX = ".KVD";
    for (std::size_t m = 0; m < names.size(); ++m) {
        const std::string_view abbreviation = MONTH_ABBREVIATION[m];
        std::size_t at = 0;
        for (char c : PREFIX) names[m][at++] = c;
        for (char c : abbreviation) names[m][at++] = c;
        for (char c : SUFFIX) names[m][at++] = c;
        names[m][at] = '\0';
    }
    return names;
}

constexpr std::array<FileName, 12> FILE_NAMES = make_file_names();
static_assert(std::string_view(FILE_NAMES[0].data()) == "DISKBJAN.KVD");
static_assert(std::string_view(FILE_NAMES[11].data()) == "DISKBDEC.KVD");

}  // namespace

std::string_view coefficient_file_name(int32_t month) {
    if (month < 1 || month > 12) return {};
    return {FILE_NAMES[static_cast<std::size_t>(month - 1)].data(), COEFFICIENT_FILE_NAME_LENGTH};
}

int32_t read_int32_le(const unsigned char* at) {
    const uint32_t bits = static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                          (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
    return same_bits<int32_t>(bits);
}

float read_float_le(const unsigned char* at) { return same_bits<float>(read_int32_le(at)); }

void write_int32_le(int32_t value, unsigned char* out) {
    const auto bits = same_bits<uint32_t>(value);
    for (int k = 0; k < 4; ++k) out[k] = static_cast<unsigned char>(bits >> (8 * k));
}

void write_float_le(float value, unsigned char* out) { write_int32_le(same_bits<int32_t>(value), out); }

std::string hex_byte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}
