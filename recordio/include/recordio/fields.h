// Fixed-column fields: reading Iw, Fw.d and Aw from input records, and
// writing nX, Aw, Iw and Fw.d into output records.
//
// Columns count from 1. A field that reaches past the end of a record reads
// as blanks there. Numeric input fields: blanks anywhere are ignored, an
// empty field reads 0, an optional sign comes first; a real field with a typed
// decimal point ignores the implied decimals (45.0, 45. and 450 with one
// implied decimal all give 45.0), and may carry an exponent (1.5E2, 1.5D2).
// A real field reads as the float nearest to its exact decimal value; one
// beyond the float range is not a number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace ionoplan {

// The text of columns first_column .. first_column+width-1 of a record,
// shorter where the record ends earlier.
std::string_view field_text(std::string_view record, int first_column, int width);

// Each returns false when the text is not a number of its kind.
bool parse_integer_field(std::string_view text, int32_t& value);
bool parse_real_field(std::string_view text, int implied_decimals, float& value);

// A record being built for output: its text in one buffer allocated with
// it, which grows only for a record longer than its capacity (no report
// record is). The field writers below put their characters straight into
// it, so that building a record allocates nothing and copies nothing twice.
class RecordText {
public:
    explicit RecordText(std::size_t capacity = 160);
    RecordText(const RecordText&) = delete;
    RecordText& operator=(const RecordText&) = delete;

    std::string_view view() const { return {buffer_.get(), size()}; }
    operator std::string_view() const { return view(); }
    std::size_t size() const { return static_cast<std::size_t>(end_ - buffer_.get()); }
    bool empty() const { return end_ == buffer_.get(); }
    const char* data() const { return buffer_.get(); }
    void clear() { end_ = buffer_.get(); }

    RecordText& operator+=(std::string_view text) {
        if (!text.empty()) std::memcpy(room(text.size()), text.data(), text.size());
        end_ += text.size();
        return *this;
    }
    RecordText& append(const char* text, std::size_t length) { return *this += std::string_view(text, length); }
    RecordText& operator+=(char c) {
        *room(1) = c;
        ++end_;
        return *this;
    }

    // For the writers: at least `bytes` writable bytes at the end of the
    // text (the buffer grows when needed), then the end moved past the
    // bytes that belong to the record.
    char* room(std::size_t bytes) {
        if (bytes > static_cast<std::size_t>(limit_ - end_)) grow(bytes);
        return end_;
    }
    void advance(std::size_t bytes) { end_ += bytes; }

private:
    void grow(std::size_t bytes);

    std::unique_ptr<char[]> buffer_;
    char* end_;
    char* limit_;
};

// Output editing, appended to `record` (a std::string, or a RecordText, the
// report devices' records).
// nX: count blanks.
void append_blanks(std::string& record, int count);
void append_blanks(RecordText& record, int count);
// Aw: exactly width characters, cut or padded with blanks on the right.
void append_text(std::string& record, std::string_view text, int width);
void append_text(RecordText& record, std::string_view text, int width);
// Iw: right-justified, leading minus; width asterisks when it does not fit.
void append_integer(std::string& record, int64_t value, int width);
void append_integer(RecordText& record, int64_t value, int width);
// Iw of the nearest integer of a real, halves away from zero; width
// asterisks when it does not fit or is not a number (no conversion of a
// value beyond the integer range is attempted).
void append_nearest_integer(std::string& record, float value, int width);
void append_nearest_integer(RecordText& record, float value, int width);
// Fw.d: the exact binary value rounded to d decimals (an exact half away from
// zero), right-justified, leading minus, "0" before the point below 1, width
// asterisks when it does not fit; a negative value that rounds to zero keeps
// its sign ("-0.0"), and so does negative zero. Infinities and NaN print as
// asterisks. Fw.0 keeps the point ("   3.").
// Iw, Fw.d and the nearest integer write their digits by hand: no printf,
// nothing allocated beyond the record's own growth.
void append_fixed(std::string& record, float value, int width, int decimals);
[[gnu::always_inline]] inline void append_fixed(RecordText& record, float value, int width, int decimals);
// The same field by the exact decimal expansion of the value (through
// printf), the reference that append_fixed is tested against; append_fixed
// itself takes it only for more than six decimals, or for 10^9 and above in
// a field of more than ten columns.
void append_fixed_by_expansion(std::string& record, float value, int width, int decimals);

// The report fields' own case of append_fixed on a record, inline so that a
// call with a constant width and decimal count (F6.1, F6.2, F5.1) compiles
// to a few instructions: a normal value from 2^-20 to below 2^20, at most two
// decimals, at most 16 columns. The rest goes to the general writer. Both
// write the same characters (the field tests compare them with the exact
// expansion over every shape).
namespace fields_inline {

// "00", "01" .. "99": the digits are written two at a time from a table.
inline constexpr struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int n = 0; n < 100; ++n) {
            text[2 * n] = static_cast<char>('0' + n / 10);
            text[2 * n + 1] = static_cast<char>('0' + n % 10);
        }
    }
} DIGIT_PAIRS;

inline constexpr uint64_t POWERS_OF_TEN[] = {1ull,       10ull,       100ull,       1000ull,       10000ull,
                                             100000ull,  1000000ull,  10000000ull,  100000000ull,  1000000000ull,
                                             10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
                                             100000000000000ull, 1000000000000000ull};

void append_fixed_out_of_line(RecordText& record, float value, int width, int decimals);

}  // namespace fields_inline

// Always inlined: a call with constants leaves only its own case's code.
[[gnu::always_inline]] inline void append_fixed(RecordText& record, float value, int width, int decimals) {
    using namespace fields_inline;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t biased = (bits >> 23) & 0xFF;
    if (width < 2 || width > 16 || decimals < 0 || decimals > 2 || decimals >= width - 1 || biased < 107 ||
        biased >= 147) {
        append_fixed_out_of_line(record, value, width, decimals);
        return;
    }
    // |v| = m * 2^-s with s from 4 to 43: |v| * 10^d rounded, an exact half
    // up, is (m * 10^d + 2^(s-1)) >> s, exact in 64 bits.
    const int shift = 150 - static_cast<int>(biased);
    const uint64_t significand = (bits & 0x7FFFFF) | 0x800000;
    const uint64_t scaled = (significand * POWERS_OF_TEN[decimals] + (uint64_t{1} << (shift - 1))) >> shift;
    const bool negative = (bits >> 31) != 0;
    // The whole part needs a column for its digits ("0" at least) and one
    // for the sign; then every digit must fit.
    const int whole_columns = width - 1 - decimals - (negative ? 1 : 0);
    if (whole_columns < 1 || scaled >= POWERS_OF_TEN[whole_columns + decimals]) {
        append_fixed_out_of_line(record, value, width, decimals);  // asterisks
        return;
    }
    // Sixteen blanks stored at once, then the characters from the right end
    // of the field; the bytes past the width are room the record does not keep.
    char* const field = record.room(16);
    std::memcpy(field, "                ", 16);
    char* at = field + width;
    uint64_t whole = scaled;
    if (decimals == 1) {
        whole = scaled / 10;
        *--at = static_cast<char>('0' + (scaled - whole * 10));
    } else if (decimals == 2) {
        whole = scaled / 100;
        at -= 2;
        std::memcpy(at, DIGIT_PAIRS.text + 2 * (scaled - whole * 100), 2);
    }
    *--at = '.';
    if (whole < 100 && width - 1 - decimals >= 2) {
        // Both digits written, a leading 0 turned into its blank by
        // arithmetic rather than a branch a mix of sizes would mispredict.
        at -= 2;
        std::memcpy(at, DIGIT_PAIRS.text + 2 * whole, 2);
        const bool one_digit = whole < 10;
        at[0] = static_cast<char>(at[0] + (one_digit ? ' ' - '0' : 0));
        at += one_digit ? 1 : 0;
    } else {
        do {
            const uint64_t rest = whole / 10;
            *--at = static_cast<char>('0' + (whole - rest * 10));
            whole = rest;
        } while (whole != 0);
    }
    // A negative value that rounds to zero keeps its sign, as -0.0 does.
    if (negative) at[-1] = '-';
    record.advance(static_cast<std::size_t>(width));
}

}  // namespace ionoplan
