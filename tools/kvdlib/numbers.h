// Number tokens of the coefficient text forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvd {

// A decimal real: optional sign, digits with an optional decimal point (at
// least one digit), optional exponent E, e, D or d with optional sign and
// digits. The value must lie within single-precision range (results below
// the smallest normal number are kept as the nearest float). False with the
// reason in `why` otherwise.
bool parse_decimal_real(std::string_view token, float& value, std::string& why);

// An optional sign and decimal digits, within 32-bit signed range.
bool parse_int32(std::string_view token, std::int32_t& value, std::string& why);

// Leading and trailing blanks (spaces and tabs) removed.
std::string_view trim_blanks(std::string_view text);

// The lines of a text, line ends LF or CR LF (the CR removed).
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace kvd
