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

void append_integer(std::string& record, int64_t value, int width) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    append_right_justified(record, digits, width);
}

void append_fixed(std::string& record, float value, int width, int decimals) {
    if (width <= 0) return;
    if (!std::isfinite(value) || decimals < 0) {
        append_asterisks(record, width);
        return;
    }
    // A field can never show more decimals than it has columns.
    if (decimals >= width) {
        append_asterisks(record, width);
        return;
    }
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(static_cast<double>(value));

    // A float m * 2^(k-24) (24-bit m) has at most 24 - k fractional decimal
    // digits; one more than the field needs decides the rounding.
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    int exact_digits = 24 - exponent;
    if (exact_digits < 0) exact_digits = 0;
    int digits_wanted = decimals + 1 > exact_digits ? decimals + 1 : exact_digits;

    // At most 39 integer digits (largest float) and 173 fractional ones.
    char expansion[256];
    int length = std::snprintf(expansion, sizeof expansion, "%.*f", digits_wanted, magnitude);
    if (length <= 0 || length >= static_cast<int>(sizeof expansion)) {
        // Only a field far wider than any record asks for this many decimals.
        append_asterisks(record, width);
        return;
    }
    std::string text(expansion, static_cast<size_t>(length));
    size_t point = text.find('.');
    std::string integer_part = text.substr(0, point);
    std::string fraction = text.substr(point + 1);

    // The expansion is exact, so a first dropped digit of 5 or more means the
    // value is at or past the half: round the magnitude up (ties away from zero).
    bool round_up = fraction[static_cast<size_t>(decimals)] >= '5';
    std::string kept = integer_part + fraction.substr(0, static_cast<size_t>(decimals));
    if (round_up) {
        bool carry = true;
        for (size_t i = kept.size(); carry && i > 0; --i) {
            if (kept[i - 1] == '9') {
                kept[i - 1] = '0';
            } else {
                ++kept[i - 1];
                carry = false;
            }
        }
        if (carry) kept.insert(kept.begin(), '1');
    }
    size_t integer_digits = kept.size() - static_cast<size_t>(decimals);
    std::string whole = kept.substr(0, integer_digits);
    size_t first_nonzero = whole.find_first_not_of('0');
    whole = first_nonzero == std::string::npos ? "0" : whole.substr(first_nonzero);

    std::string field;
    if (negative) field.push_back('-');
    field += whole;
    field.push_back('.');
    field += kept.substr(integer_digits);
    append_right_justified(record, field, width);
}
