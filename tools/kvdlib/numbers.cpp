/*
 * Checks the form of a number token by hand before converting it, and cuts text into lines and
 * trimmed pieces. Both parsers write value only on success; on failure they return false with the
 * reason in why. Trimming and splitting return views into the caller's characters, so that storage
 * must outlive the results.
 */
#include "kvdlib/numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace kvd {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    // A final line end opens no further line: a LF b LF gives two lines, a LF LF b gives three
    // with an empty middle one, and empty text gives none.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool parse_decimal_real(std::string_view token, float& value, std::string& why) {
    std::string text(token);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) {
        why = "'" + text + "' is not a number";
        return false;
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        // strtof knows no D exponent, so 1.5D+02 is converted as 1.5E+02, which is 150.
        text[i] = 'E';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) {
            why = "'" + std::string(token) + "' is not a number (exponent without digits)";
            return false;
        }
    }
    // Requiring the whole token to be used up keeps out forms that strtof itself would take, such
    // as 0x10.
    if (i != text.size()) {
        why = "'" + std::string(token) + "' is not a number";
        return false;
    }
    errno = 0;
    const float parsed = std::strtof(text.c_str(), nullptr);
    // Overflow, such as 1E39, comes back as infinity. Underflow gives a tiny number or zero and
    // passes.
    if (std::isinf(parsed)) {
        why = "'" + std::string(token) + "' is outside the single-precision range";
        return false;
    }
    value = parsed;
    return true;
}

bool parse_int32(std::string_view token, std::int32_t& value, std::string& why) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    if (i == token.size()) {
        why = "'" + std::string(token) + "' is not an integer";
        return false;
    }
    long long magnitude = 0;
    for (; i < token.size(); ++i) {
        if (!is_digit(token[i])) {
            why = "'" + std::string(token) + "' is not an integer";
            return false;
        }
        magnitude = magnitude * 10 + (token[i] - '0');
        // Testing after each digit keeps magnitude from overflowing however long the token is. The
        // limit is one above the largest positive value so that -2147483648 passes; the check
        // after the loop then refuses +2147483648.
        if (magnitude > 2147483648LL) {
            why = "'" + std::string(token) + "' is outside the 32-bit integer range";
            return false;
        }
    }
    const long long signed_value = negative ? -magnitude : magnitude;
    if (signed_value > 2147483647LL) {
        why = "'" + std::string(token) + "' is outside the 32-bit integer range";
        return false;
    }
    value = static_cast<std::int32_t>(signed_value);
    return true;
}

}  // namespace kvd
