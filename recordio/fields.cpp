// Fixed-column field editing.
//
// Reading: a numeric field is first reduced to its non-blank characters,
// then checked character by character; a real field is rebuilt as a plain
// decimal string (sign, digits, exponent with the implied decimals folded
// in) so that strtof gives the float nearest to the exact decimal value.
//
// Writing Fw.d: the report fields (F5.1, F6.1, F6.2 ...) are rounded in
// integer arithmetic and their digits written by hand straight into the
// record, without printf or any buffer of their own: a report of 37 x 13
// values an hour spends much of its run here. The exact reference for every
// field is the exact decimal expansion: a float converts to double exactly,
// and the exact decimal expansion of that double is finite, so it is printed with
// enough digits to be exact and then rounded by hand. Both round an exact
// half away from zero (printf itself rounds such ties to even); the tests
// compare the two writers over ties, overflow and the extremes.
#include "recordio/fields.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace ionoplan {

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

RecordText::RecordText(std::size_t capacity)
    : own_(new char[capacity]), own_limit_(own_.get() + capacity), begin_(own_.get()), end_(begin_), limit_(own_limit_) {}

// The text into its own buffer, with room for `bytes` more (the buffer
// doubled, or made as large as needed). Lent room never overlaps it.
void RecordText::move_to_own(std::size_t bytes) {
    const std::size_t used = size();
    const std::size_t capacity = static_cast<std::size_t>(own_limit_ - own_.get());
    std::unique_ptr<char[]> larger;
    if (used + bytes > capacity) {
        const std::size_t wanted = used + bytes > 2 * capacity ? used + bytes : 2 * capacity;
        larger.reset(new char[wanted]);
        own_limit_ = larger.get() + wanted;
    }
    char* const target = larger ? larger.get() : own_.get();
    if (used > 0 && target != begin_) std::memcpy(target, begin_, used);
    if (larger) own_ = std::move(larger);
    begin_ = own_.get();
    end_ = begin_ + used;
    limit_ = own_limit_;
}

void RecordText::grow(std::size_t bytes) { move_to_own(bytes); }

namespace {

// Where the field writers put their bytes: room(n) gives at least n
// writable bytes at the end of the record, advance(n) keeps the first n of
// them. The fields below write whole 16-byte blocks where they can and keep
// only their width.
struct StringSink {
    std::string& record;
    std::size_t before = 0;
    char* room(std::size_t bytes) {
        before = record.size();
        record.resize(before + bytes);
        return record.data() + before;
    }
    void advance(std::size_t bytes) { record.resize(before + bytes); }
};

struct RecordSink {
    RecordText& record;
    char* room(std::size_t bytes) { return record.room(bytes); }
    void advance(std::size_t bytes) { record.advance(bytes); }
};

// Room the caller has made: at least 16 bytes, and the field's width when
// it is wider (the writers below store no more than that).
struct PointerSink {
    char* at;
    char* room(std::size_t) { return at; }
    void advance(std::size_t bytes) { at += bytes; }
};

// A field is composed from the right in a scratch of blanks, its last
// character just before SCRATCH_END; a field of at most BLOCK columns then
// goes into the record as one 16-byte copy.
constexpr int BLOCK = 16;
constexpr int SCRATCH_END = 32;
struct Scratch {
    char text[SCRATCH_END + BLOCK];
    Scratch() { std::memset(text, ' ', sizeof text); }
    char* end() { return text + SCRATCH_END; }
};

template <typename Sink>
void put_asterisks(Sink& sink, int width) {
    if (width <= 0) return;
    std::memset(sink.room(static_cast<size_t>(width)), '*', static_cast<size_t>(width));
    sink.advance(static_cast<size_t>(width));
}

// The composed text first .. scratch.end(), right-justified in width
// columns, asterisks when it is wider.
template <typename Sink>
void put_composed(Sink& sink, Scratch& scratch, const char* first, int width) {
    const int length = static_cast<int>(scratch.end() - first);
    if (length > width) {
        put_asterisks(sink, width);
    } else if (width <= BLOCK) {
        // The blanks in front are the scratch's own; the bytes copied past
        // the width are room the record does not keep.
        std::memcpy(sink.room(BLOCK), scratch.end() - width, BLOCK);
        sink.advance(static_cast<size_t>(width));
    } else {
        char* at = sink.room(static_cast<size_t>(width));
        std::memset(at, ' ', static_cast<size_t>(width - length));
        std::memcpy(at + (width - length), first, static_cast<size_t>(length));
        sink.advance(static_cast<size_t>(width));
    }
}

template <typename Sink>
void put_blanks(Sink& sink, int count) {
    if (count <= 0) return;
    std::memset(sink.room(static_cast<size_t>(count)), ' ', static_cast<size_t>(count));
    sink.advance(static_cast<size_t>(count));
}

template <typename Sink>
void put_text(Sink& sink, std::string_view text, int width) {
    if (width <= 0) return;
    const size_t w = static_cast<size_t>(width);
    const size_t kept = text.size() < w ? text.size() : w;
    char* at = sink.room(w);
    if (kept > 0) std::memcpy(at, text.data(), kept);
    std::memset(at + kept, ' ', w - kept);
    sink.advance(w);
}

using fields_inline::DIGIT_PAIRS;

// Writes the pair of digits of n (0..99) in front of at; returns the new front.
inline char* put_pair(char* at, uint64_t n) {
    at -= 2;
    std::memcpy(at, DIGIT_PAIRS.text + 2 * n, 2);
    return at;
}

// The decimal digits of n written to end in front of it, without leading
// zeros ("0" for 0); returns where they begin.
inline char* put_digits(char* end, uint64_t n) {
    char* first = end;
    while (n >= 100) {
        const uint64_t rest = n / 100;
        first = put_pair(first, n - 100 * rest);
        n = rest;
    }
    if (n >= 10) return put_pair(first, n);
    *--first = static_cast<char>('0' + n);
    return first;
}

// The digits of n in front of end as put_digits writes them, in a field
// that has two columns there (its blanks already in place): below 100 the
// pair is written whole and a leading 0 turned into its blank by
// arithmetic, not by a branch that a mix of one- and two-digit values would
// keep mispredicting.
inline char* put_digits_in_two_columns(char* end, uint64_t n) {
    if (n >= 100) return put_digits(end, n);
    char* first = put_pair(end, n);
    const bool one_digit = n < 10;
    first[0] = static_cast<char>(first[0] + (one_digit ? ' ' - '0' : 0));
    return first + (one_digit ? 1 : 0);
}

// scaled / 10^D with D decimals after the point, written in front of end:
// the decimals with their zeros, the point, the whole part ("0" at least);
// two_columns when the field has two columns for the whole part and its
// blanks are in place.
template <int Decimals>
char* put_fixed_digits(char* end, uint64_t scaled, bool two_columns = false) {
    constexpr uint64_t POWER = [] {
        uint64_t p = 1;
        for (int i = 0; i < Decimals; ++i) p *= 10;
        return p;
    }();
    const uint64_t whole = scaled / POWER;
    uint64_t fraction = scaled - whole * POWER;
    char* first = end;
    for (int i = 0; i + 1 < Decimals; i += 2) {
        const uint64_t rest = fraction / 100;
        first = put_pair(first, fraction - 100 * rest);
        fraction = rest;
    }
    if constexpr (Decimals % 2 == 1) *--first = static_cast<char>('0' + fraction);
    *--first = '.';
    return two_columns ? put_digits_in_two_columns(first, whole) : put_digits(first, whole);
}

// A field of at most BLOCK columns is written straight into the record:
// sixteen blanks stored at once, then the digits from the field's right end
// backward. Nothing is composed elsewhere and copied: a block copy of bytes
// just stored one or two at a time waits for those stores (a
// store-forwarding stall of several nanoseconds a field).
constexpr uint64_t POWERS_OF_TEN_BELOW_2_64[] = {1ull,
                                                 10ull,
                                                 100ull,
                                                 1000ull,
                                                 10000ull,
                                                 100000ull,
                                                 1000000ull,
                                                 10000000ull,
                                                 100000000ull,
                                                 1000000000ull,
                                                 10000000000ull,
                                                 100000000000ull,
                                                 1000000000000ull,
                                                 10000000000000ull,
                                                 100000000000000ull,
                                                 1000000000000000ull,
                                                 10000000000000000ull};
constexpr char SIXTEEN_BLANKS[BLOCK + 1] = "                ";

// The start of a field of width <= BLOCK columns, blank, in the record.
template <typename Sink>
char* blank_block(Sink& sink) {
    char* at = sink.room(BLOCK);
    std::memcpy(at, SIXTEEN_BLANKS, BLOCK);
    return at;
}

// Iw of a sign and a magnitude, the digits written by hand. A minus sign
// needs its own column.
template <typename Sink>
void put_signed_magnitude(Sink& sink, uint64_t magnitude, bool negative, int width) {
    if (width <= 0) return;
    if (width <= BLOCK) {
        const int digit_columns = width - (negative ? 1 : 0);
        if (digit_columns < 1 || magnitude >= POWERS_OF_TEN_BELOW_2_64[digit_columns]) {
            put_asterisks(sink, width);
            return;
        }
        char* const field = blank_block(sink);
        char* first = width >= 2 ? put_digits_in_two_columns(field + width, magnitude) : put_digits(field + width, magnitude);
        if (negative) first[-1] = '-';
        sink.advance(static_cast<size_t>(width));
        return;
    }
    Scratch scratch;  // 20 digits of 2^64 and a sign fit before its end
    char* first = put_digits(scratch.end(), magnitude);
    if (negative) *--first = '-';
    put_composed(sink, scratch, first, width);
}

// The integer nearest to a non-negative double that is below 2^52, an exact
// half up (away from zero). Subtracting the whole part is exact there, so
// the comparison with 0.5 sees the true fraction.
// The conversions go through int64_t, one instruction each way on x86-64
// (the unsigned ones are branches around it).
uint64_t round_half_up(double magnitude) {
    const int64_t whole = static_cast<int64_t>(magnitude);
    const bool up = magnitude - static_cast<double>(whole) >= 0.5;
    return static_cast<uint64_t>(whole) + (up ? 1 : 0);
}

// The nearest integer to |v| * 10^d (d <= 6, |v| < 10^9), an exact half
// up, in integer arithmetic on the float's bits: with |v| = m * 2^e (m below
// 2^24), m * 10^d is below 2^44 and exact; a negative e shifts it right with
// half the last place added first. The same integer as rounding the product
// formed in double (exact there too), without the conversions to and from
// double on the way.
[[gnu::always_inline]] inline uint64_t scaled_magnitude(float magnitude, int decimals) {
    static constexpr uint64_t POWERS[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    uint32_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const uint32_t biased = (bits >> 23) & 0xFF;
    const uint64_t significand = (bits & 0x7FFFFF) | (biased != 0 ? 0x800000 : 0);
    const int exponent = biased != 0 ? static_cast<int>(biased) - 150 : -149;
    const uint64_t product = significand * POWERS[decimals];
    if (exponent >= 0) return product << exponent;
    const int shift = -exponent;
    if (shift > 63) return 0;  // below half of the last place: the product is under 2^44
    return (product + (uint64_t{1} << (shift - 1))) >> shift;
}

template <typename Sink>
void put_nearest_integer(Sink& sink, float value, int width) {
    // 1e15 is far beyond any field and well inside the 64-bit range.
    if (!std::isfinite(value) || !(std::fabs(value) < 1.0e15f)) {
        put_asterisks(sink, width);
        return;
    }
    const uint64_t magnitude = round_half_up(std::fabs(static_cast<double>(value)));
    // -0.4 rounds to 0, which has no sign.
    put_signed_magnitude(sink, magnitude, value < 0.0f && magnitude != 0, width);
}

template <typename Sink>
void put_integer(Sink& sink, int64_t value, int width) {
    // In unsigned arithmetic so that the magnitude of INT64_MIN is exact.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    put_signed_magnitude(sink, magnitude, value < 0, width);
}

}  // namespace

void append_blanks(std::string& record, int count) {
    if (count > 0) record.append(static_cast<size_t>(count), ' ');
}

void append_blanks(RecordText& record, int count) {
    RecordSink sink{record};
    put_blanks(sink, count);
}

void append_text(std::string& record, std::string_view text, int width) {
    StringSink sink{record};
    put_text(sink, text, width);
}

void append_text(RecordText& record, std::string_view text, int width) {
    RecordSink sink{record};
    put_text(sink, text, width);
}

void append_nearest_integer(std::string& record, float value, int width) {
    StringSink sink{record};
    put_nearest_integer(sink, value, width);
}

// On a record through the pointer writers the reports use, so that the
// field tests check those.
void append_nearest_integer(RecordText& record, float value, int width) {
    char* const at = field_room(record, width);
    record.advance_to(put_nearest_integer_field(at, value, width));
}

void append_integer(std::string& record, int64_t value, int width) {
    StringSink sink{record};
    put_integer(sink, value, width);
}

void append_integer(RecordText& record, int64_t value, int width) {
    char* const at = field_room(record, width);
    record.advance_to(put_integer_field(at, value, width));
}

namespace {

// The exact reference, and the path of the fields that are not written by
// hand (more than six decimals, or 10^9 and above in a field of more than ten
// columns): the exact decimal expansion of the value, cut after `decimals`
// digits and rounded up when the first dropped digit is 5 or more (the
// expansion is exact, so that is at or past the half).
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

}  // namespace

namespace {

template <typename Sink>
void put_by_expansion(Sink& sink, float value, int width, int decimals) {
    if (width <= 0) return;
    // A field can never show more decimals than it has columns.
    if (!std::isfinite(value) || decimals < 0 || decimals >= width) {
        put_asterisks(sink, width);
        return;
    }
    char text[320];
    text[0] = '-';
    const bool negative = std::signbit(value);
    const int offset = negative ? 1 : 0;
    const int length = format_by_expansion(std::fabs(static_cast<double>(value)), decimals, text + offset, sizeof text - 1);
    const int shown = length + offset;
    if (length < 0 || shown > width) {
        put_asterisks(sink, width);
        return;
    }
    char* at = sink.room(static_cast<size_t>(width));
    std::memset(at, ' ', static_cast<size_t>(width - shown));
    std::memcpy(at + (width - shown), text, static_cast<size_t>(shown));
    sink.advance(static_cast<size_t>(width));
}

template <typename Sink>
void put_fixed(Sink& sink, float value, int width, int decimals) {
    if (width <= 0) return;
    // A field can never show more decimals than it has columns.
    if (!std::isfinite(value) || decimals < 0 || decimals >= width) {
        put_asterisks(sink, width);
        return;
    }
    const float magnitude = std::fabs(value);
    constexpr int MOST_SCALED_DECIMALS = 6;
    if (!(magnitude < 1.0e9f)) {
        // At least ten digits before the point and the point itself: no
        // field of ten columns or fewer holds it, whatever its decimals.
        if (width <= 10) {
            put_asterisks(sink, width);
        } else {
            put_by_expansion(sink, value, width, decimals);
        }
        return;
    }
    if (decimals > MOST_SCALED_DECIMALS) {
        put_by_expansion(sink, value, width, decimals);
        return;
    }

    // |v| * 10^d rounded to an integer, an exact half up: the binary
    // value rounded to d decimals, away from zero.
    const uint64_t scaled = scaled_magnitude(magnitude, decimals);
    const bool negative = std::signbit(value);
    if (width <= BLOCK) {
        // The whole part needs a column for its digits ("0" at least) and
        // one for the sign; then every digit must fit.
        const int whole_columns = width - 1 - decimals - (negative ? 1 : 0);
        if (whole_columns < 1 || scaled >= POWERS_OF_TEN_BELOW_2_64[whole_columns + decimals]) {
            put_asterisks(sink, width);
            return;
        }
        char* const field = blank_block(sink);
        char* const end = field + width;
        const bool two = width - 1 - decimals >= 2;
        char* first = end;
        switch (decimals) {
            case 0: first = put_fixed_digits<0>(end, scaled, two); break;
            case 1: first = put_fixed_digits<1>(end, scaled, two); break;
            case 2: first = put_fixed_digits<2>(end, scaled, two); break;
            case 3: first = put_fixed_digits<3>(end, scaled, two); break;
            case 4: first = put_fixed_digits<4>(end, scaled, two); break;
            case 5: first = put_fixed_digits<5>(end, scaled, two); break;
            default: first = put_fixed_digits<6>(end, scaled, two); break;
        }
        // A negative value that rounds to zero keeps its sign, as -0.0 does.
        if (negative) first[-1] = '-';
        sink.advance(static_cast<size_t>(width));
        return;
    }

    // From the right: the decimals, the point (Fw.0 keeps it), the whole
    // part with at least its "0", the sign; then the blanks of the field.
    // The decimal count is a constant in each branch, so that splitting off
    // the decimals is a multiplication, not a division. At most 16 digits,
    // a point and a sign fit before the scratch's end.
    Scratch scratch;
    char* const end = scratch.end();
    char* first = end;
    switch (decimals) {
        case 0: first = put_fixed_digits<0>(end, scaled); break;
        case 1: first = put_fixed_digits<1>(end, scaled); break;
        case 2: first = put_fixed_digits<2>(end, scaled); break;
        case 3: first = put_fixed_digits<3>(end, scaled); break;
        case 4: first = put_fixed_digits<4>(end, scaled); break;
        case 5: first = put_fixed_digits<5>(end, scaled); break;
        default: first = put_fixed_digits<6>(end, scaled); break;
    }
    // A negative value that rounds to zero keeps its sign, as -0.0 does.
    if (negative) *--first = '-';
    put_composed(sink, scratch, first, width);
}

}  // namespace

void append_fixed(std::string& record, float value, int width, int decimals) {
    StringSink sink{record};
    put_fixed(sink, value, width, decimals);
}

char* fields_inline::put_fixed_out_of_line(char* at, float value, int width, int decimals) {
    PointerSink sink{at};
    put_fixed(sink, value, width, decimals);
    return sink.at;
}

char* fields_inline::put_nearest_integer_out_of_line(char* at, float value, int width) {
    PointerSink sink{at};
    put_nearest_integer(sink, value, width);
    return sink.at;
}

char* put_integer_field(char* at, int64_t value, int width) {
    PointerSink sink{at};
    put_integer(sink, value, width);
    return sink.at;
}

void append_fixed_by_expansion(std::string& record, float value, int width, int decimals) {
    StringSink sink{record};
    put_by_expansion(sink, value, width, decimals);
}

}  // namespace ionoplan
