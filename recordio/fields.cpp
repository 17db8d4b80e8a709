// Fixed-column field editing.
//
// Reading: a numeric field is first reduced to its non-blank characters,
// then checked character by character; a real field is rebuilt as a plain
// decimal string (sign, digits, exponent with the implied decimals folded
// in) so that strtof gives the float nearest to the exact decimal value.
//
// Writing Fw.d: a float converts to double exactly, and the exact decimal
// expansion of that double is finite, so it is printed with enough digits to
// be exact and then rounded here by hand. That is what makes an exact half go
// away from zero (printf itself rounds such ties to even).
#include "fields.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

// The field without its blanks. Only the blank character counts as blank.
std::string without_blanks(std::string_view text) {
    std::string packed;
    packed.reserve(text.size());
    for (char c : text) {
        if (c != ' ') packed.push_back(c);
    }
    return packed;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void append_asterisks(std::string& record, int width) {
    if (width > 0) record.append(static_cast<size_t>(width), '*');
}

void append_right_justified(std::string& record, std::string_view text, int width) {
    if (width <= 0) return;
    if (text.size() > static_cast<size_t>(width)) {
        append_asterisks(record, width);
        return;
    }
    record.append(static_cast<size_t>(width) - text.size(), ' ');
    record.append(text);
}

}  // namespace

std::string_view field_text(std::string_view record, int first_column, int width) {
    if (first_column < 1 || width <= 0) return {};
    size_t start = static_cast<size_t>(first_column - 1);
    if (start >= record.size()) return {};
    return record.substr(start, static_cast<size_t>(width));
}

bool parse_integer_field(std::string_view text, int32_t& value) {
    std::string packed = without_blanks(text);
    if (packed.empty()) {
        value = 0;
        return true;
    }
    size_t at = 0;
    bool negative = false;
    if (packed[0] == '+' || packed[0] == '-') {
        negative = packed[0] == '-';
        at = 1;
    }
    if (at == packed.size()) return false;  // a sign alone is not a number
    // Accumulate as a negative number so that INT32_MIN itself fits.
    int64_t magnitude = 0;
    for (; at < packed.size(); ++at) {
        if (!is_digit(packed[at])) return false;
        magnitude = magnitude * 10 + (packed[at] - '0');
        if (magnitude > static_cast<int64_t>(INT32_MAX) + 1) return false;
    }
    int64_t signed_value = negative ? -magnitude : magnitude;
    if (signed_value > INT32_MAX || signed_value < INT32_MIN) return false;
    value = static_cast<int32_t>(signed_value);
    return true;
}

bool parse_real_field(std::string_view text, int implied_decimals, float& value) {
    std::string packed = without_blanks(text);
    if (packed.empty()) {
        value = 0.0f;
        return true;
    }
    size_t at = 0;
    std::string decimal;  // rebuilt as [-]digits[.digits]e<exponent>
    decimal.reserve(packed.size() + 16);
    if (packed[0] == '+' || packed[0] == '-') {
        if (packed[0] == '-') decimal.push_back('-');
        at = 1;
    }
    bool any_digit = false;
    bool typed_point = false;
    for (; at < packed.size(); ++at) {
        char c = packed[at];
        if (is_digit(c)) {
            any_digit = true;
            decimal.push_back(c);
        } else if (c == '.' && !typed_point) {
            typed_point = true;
            decimal.push_back('.');
        } else {
            break;
        }
    }
    if (!any_digit) return false;
    // Exponent: E or D (either case) with an optional sign and digits.
    long exponent = 0;
    if (at < packed.size()) {
        char c = packed[at];
        if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return false;
        ++at;
        bool exponent_negative = false;
        if (at < packed.size() && (packed[at] == '+' || packed[at] == '-')) {
            exponent_negative = packed[at] == '-';
            ++at;
        }
        if (at == packed.size()) return false;
        for (; at < packed.size(); ++at) {
            if (!is_digit(packed[at])) return false;
            // Far beyond the float range either way; keep the sum bounded.
            if (exponent < 100000) exponent = exponent * 10 + (packed[at] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }
    // Implied decimals count only when no decimal point was typed.
    if (!typed_point) exponent -= implied_decimals;
    decimal.push_back('e');
    decimal += std::to_string(exponent);

    errno = 0;
    char* end = nullptr;
    float parsed = std::strtof(decimal.c_str(), &end);
    if (end == decimal.c_str() || *end != '\0') return false;
    // Too large for a float is not a usable number; underflow to a tiny or
    // zero value is the nearest float and is kept.
    if (std::isinf(parsed)) return false;
    value = parsed;
    return true;
}

void append_blanks(std::string& record, int count) {
    if (count > 0) record.append(static_cast<size_t>(count), ' ');
}

void append_text(std::string& record, std::string_view text, int width) {
    if (width <= 0) return;
    size_t w = static_cast<size_t>(width);
    if (text.size() >= w) {
        record.append(text.substr(0, w));
    } else {
        record.append(text);
        record.append(w - text.size(), ' ');
    }
}

void append_nearest_integer(std::string& record, float value, int width) {
    // 1e15 is far beyond any field and well inside the 64-bit range.
    if (!std::isfinite(value) || !(std::fabs(value) < 1.0e15f)) {
        append_asterisks(record, width);
        return;
    }
    append_integer(record, std::llround(static_cast<double>(value)), width);
}

void append_integer(std::string& record, int64_t value, int width) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    append_right_justified(record, digits, width);
}

namespace {

// The magnitude of a float rounded to `decimals` decimals, an exact half away
// from zero, as "digits.digits" (a leading "0" below 1) in `out`; returns the
// length, or -1 when it needs more than `capacity` characters.
//
// Scaled path: |v| * 10^d formed in double is exact for d <= 6 (a 24-bit
// significand times 5^d needs at most 38 bits; the 2^d part only moves the
// exponent), so rounding it to the nearest integer with halves away from zero
// is exactly the rounding of the binary value. Every report field takes it.
int format_scaled(double magnitude, int decimals, char* out, size_t capacity) {
    constexpr long long POWERS_OF_TEN[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const long long scale = POWERS_OF_TEN[decimals];
    const long long rounded = std::llround(magnitude * static_cast<double>(scale));
    int length;
    if (decimals == 0) {
        length = std::snprintf(out, capacity, "%lld.", rounded);
    } else {
        length = std::snprintf(out, capacity, "%lld.%0*lld", rounded / scale, decimals, rounded % scale);
    }
    return length < 0 || static_cast<size_t>(length) >= capacity ? -1 : length;
}

// Exact-expansion path for any other field: the exact decimal expansion of
// the value, cut after `decimals` digits and rounded up when the first dropped
// digit is 5 or more (the expansion is exact, so that is at or past the half).
int format_by_expansion(double magnitude, int decimals, char* out, size_t capacity) {
    // A float m * 2^(k-24) (24-bit m) has at most 24 - k fractional decimal
    // digits; one more than the field needs decides the rounding.
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    int exact_digits = 24 - exponent;
    if (exact_digits < 0) exact_digits = 0;
    const int digits_wanted = decimals + 1 > exact_digits ? decimals + 1 : exact_digits;

    // At most 39 integer digits (largest float) and 173 fractional ones.
    char expansion[256];
    const int length = std::snprintf(expansion, sizeof expansion, "%.*f", digits_wanted, magnitude);
    if (length <= 0 || length >= static_cast<int>(sizeof expansion)) return -1;
    const char* point = std::strchr(expansion, '.');
    const int integer_digits = static_cast<int>(point - expansion);

    // kept = integer digits followed by the first `decimals` fraction digits,
    // with one spare position in front for a carry.
    char kept[256];
    int kept_length = 1;
    kept[0] = '0';
    for (int i = 0; i < integer_digits; ++i) kept[kept_length++] = expansion[i];
    for (int i = 0; i < decimals; ++i) kept[kept_length++] = point[1 + i];
    if (point[1 + decimals] >= '5') {
        for (int i = kept_length - 1; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
    }
    const int whole_end = kept_length - decimals;
    int first = 0;
    while (first < whole_end - 1 && kept[first] == '0') ++first;
    const int needed = (whole_end - first) + 1 + decimals;
    if (needed >= static_cast<int>(capacity)) return -1;
    int n = 0;
    for (int i = first; i < whole_end; ++i) out[n++] = kept[i];
    out[n++] = '.';
    for (int i = whole_end; i < kept_length; ++i) out[n++] = kept[i];
    out[n] = '\0';
    return n;
}

void append_fixed_with(std::string& record, float value, int width, int decimals,
                       int (*format)(double, int, char*, size_t)) {
    if (width <= 0) return;
    // A field can never show more decimals than it has columns.
    if (!std::isfinite(value) || decimals < 0 || decimals >= width) {
        append_asterisks(record, width);
        return;
    }
    char text[320];
    text[0] = '-';
    const bool negative = std::signbit(value);
    const int offset = negative ? 1 : 0;
    const int length = format(std::fabs(static_cast<double>(value)), decimals, text + offset, sizeof text - 1);
    if (length < 0) {
        append_asterisks(record, width);
        return;
    }
    append_right_justified(record, std::string_view(text, static_cast<size_t>(length + offset)), width);
}

}  // namespace

void append_fixed(std::string& record, float value, int width, int decimals) {
    // 10^15 keeps the scaled product an exact integer well inside long long.
    const bool scaled = decimals >= 0 && decimals <= 6 && std::fabs(value) < 1.0e9f;
    append_fixed_with(record, value, width, decimals, scaled ? format_scaled : format_by_expansion);
}

void append_fixed_by_expansion(std::string& record, float value, int width, int decimals) {
    append_fixed_with(record, value, width, decimals, format_by_expansion);
}
