// Number tokens of the coefficient text forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ionoplan::kvd {

// parse_decimal_real
//   given:    token: optional sign, digits with an optional decimal point (at
//             least one digit), optional exponent E, e, D or d with optional
//             sign and digits
//   fills:    value, the nearest single-precision number (below the smallest
//             normal number the nearest float is kept); or why, the reason
//   returns:  false for any other token or a value beyond single precision
bool parse_decimal_real(std::string_view token, float& value, std::string& why);

// parse_int32
//   given:    token, an optional sign and decimal digits
//   fills:    value; or why, the reason
//   returns:  false for any other token or a value beyond 32-bit signed range
bool parse_int32(std::string_view token, std::int32_t& value, std::string& why);

// trim_blanks
//   given:    text
//   returns:  text without its leading and trailing spaces and tabs
std::string_view trim_blanks(std::string_view text);

// split_lines
//   given:    text
//   returns:  its lines, line ends LF or CR LF (the CR removed); views into text
std::vector<std::string_view> split_lines(std::string_view text);

// split_tokens
//   given:    line
//   returns:  its tokens, separated by spaces and tabs; views into line
std::vector<std::string_view> split_tokens(std::string_view line);

}  // namespace ionoplan::kvd
