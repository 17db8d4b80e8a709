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

#include <bit>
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
// A record device may lend it room in its channel's own output buffer
// instead (lend), so that the record is built where it is written out; a
// record that outgrows the lent room moves into its own buffer.
class RecordText {
public:
    explicit RecordText(std::size_t capacity = 160);
    RecordText(const RecordText&) = delete;
    RecordText& operator=(const RecordText&) = delete;

    std::string_view view() const { return {begin_, size()}; }
    operator std::string_view() const { return view(); }
    std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
    bool empty() const { return end_ == begin_; }
    const char* data() const { return begin_; }
    // Empty, in its own buffer.
    void clear() {
        begin_ = own_.get();
        end_ = begin_;
        limit_ = own_limit_;
    }
    // Empty, in `capacity` bytes of someone else's buffer from `room` on.
    void lend(char* room, std::size_t capacity) {
        begin_ = room;
        end_ = room;
        limit_ = room + capacity;
    }
    // True while the text stands in lent room.
    bool lent() const { return begin_ != own_.get(); }
    // Moves a text standing in lent room into its own buffer.
    void keep_own() {
        if (lent()) move_to_own(0);
    }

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
    // bytes that belong to the record: by a count, or to where a writer of
    // the put_* family below left off.
    char* room(std::size_t bytes) {
        if (bytes > static_cast<std::size_t>(limit_ - end_)) grow(bytes);
        return end_;
    }
    void advance(std::size_t bytes) { end_ += bytes; }
    void advance_to(char* end) { end_ = end; }

private:
    void grow(std::size_t bytes);
    void move_to_own(std::size_t bytes);

    std::unique_ptr<char[]> own_;
    char* own_limit_;
    char* begin_;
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

// Fields written through a pointer, for a writer that builds a whole record
// at once: `at` has room for at least 16 bytes, and for `width` when the
// field is wider; each writes its field there (bytes past the width may be
// overwritten: they are room, not text) and returns the end of the field,
// at + width (at itself for a width of 0 or less). Working on a pointer
// the caller keeps in a register, a row of fields costs no reload of the
// record's end after every character stored.
// put_fixed_field: Fw.d as append_fixed. put_nearest_integer_field: Iw of
// the nearest integer as append_nearest_integer. put_integer_field: Iw as
// append_integer.
[[gnu::always_inline]] inline char* put_fixed_field(char* at, float value, int width, int decimals);
[[gnu::always_inline]] inline char* put_nearest_integer_field(char* at, float value, int width);
char* put_integer_field(char* at, int64_t value, int width);
// The room those writers need at the end of a record, for a field of
// `width` columns: 16 bytes, or the width when it is more.
inline char* field_room(RecordText& record, int width) {
    return record.room(width > 16 ? static_cast<std::size_t>(width) : 16);
}

// The report fields' own case, inline so that a call with a constant width
// and decimal count (F6.1, F6.2, F5.1, I6) compiles to a few instructions: a
// normal value from 2^-20 to below 2^20, at most two decimals, at most 16
// columns. The rest goes to the general writer. Both write the same
// characters (the field tests compare them with the exact expansion over
// every shape).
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

// The whole numbers 0 .. 999 as four characters, right-justified, the
// first character in the lowest byte (as they stand in memory on a
// little-endian machine): "   0" .. " 999", and with the minus sign before
// the first digit, "  -0" .. "-999". A field's whole part below 1000 is one
// load from here, not a division per digit.
inline constexpr int WHOLE_TEXT_COUNT = 1000;
inline constexpr struct WholeTexts {
    uint32_t text[2][WHOLE_TEXT_COUNT];
    constexpr WholeTexts() : text() {
        for (int negative = 0; negative < 2; ++negative) {
            for (int n = 0; n < WHOLE_TEXT_COUNT; ++n) {
                char c[4] = {' ', ' ', ' ', ' '};
                int at = 4;
                int rest = n;
                do {
                    c[--at] = static_cast<char>('0' + rest % 10);
                    rest /= 10;
                } while (rest != 0);
                if (negative) c[--at] = '-';
                text[negative][n] = static_cast<uint32_t>(static_cast<unsigned char>(c[0])) |
                                    static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 8 |
                                    static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 16 |
                                    static_cast<uint32_t>(static_cast<unsigned char>(c[3])) << 24;
            }
        }
    }
} WHOLE_TEXTS;

inline constexpr uint64_t POWERS_OF_TEN[] = {1ull,       10ull,       100ull,       1000ull,       10000ull,
                                             100000ull,  1000000ull,  10000000ull,  100000000ull,  1000000000ull,
                                             10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
                                             100000000000000ull, 1000000000000000ull};

// The general writers, for what the inline cases leave.
char* put_fixed_out_of_line(char* at, float value, int width, int decimals);
char* put_nearest_integer_out_of_line(char* at, float value, int width);

// A field of at most eight columns whose whole part (with its sign) fits
// its columns and is below 1000: one word, stored once (on a little-endian
// machine, where the word's low byte is the field's first character). columns_before_point
// is width - 1 - decimals, fraction the decimals as a number (decimals <= 2;
// with_point false for an integer field, which has neither point nor
// decimals).
[[gnu::always_inline]] inline char* put_small_field(char* at, uint64_t whole, bool negative, uint64_t fraction,
                                                    int width, int columns_before_point, int decimals,
                                                    bool with_point) {
    const uint64_t text = WHOLE_TEXTS.text[negative ? 1 : 0][whole];
    uint64_t word = 0;
    if (columns_before_point >= 4) {
        // Blanks in the columns before the four characters.
        const int blanks = columns_before_point - 4;
        word = (blanks == 0 ? 0 : 0x2020202020202020ull >> (8 * (8 - blanks))) | text << (8 * blanks);
    } else {
        // The characters cut off in front are blanks: the field has room
        // for the digits and the sign.
        word = text >> (8 * (4 - columns_before_point));
    }
    if (with_point) {
        word |= uint64_t{'.'} << (8 * columns_before_point);
        if (decimals == 1) {
            word |= (uint64_t{'0'} + fraction) << (8 * (columns_before_point + 1));
        } else if (decimals == 2) {
            uint16_t pair = 0;
            std::memcpy(&pair, DIGIT_PAIRS.text + 2 * fraction, 2);
            word |= uint64_t{pair} << (8 * (columns_before_point + 1));
        }
    }
    std::memcpy(at, &word, sizeof word);
    return at + width;
}

}  // namespace fields_inline

// Always inlined: a call with constants leaves only its own case's code.
[[gnu::always_inline]] inline char* put_fixed_field(char* at, float value, int width, int decimals) {
    using namespace fields_inline;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t biased = (bits >> 23) & 0xFF;
    if (width < 2 || width > 16 || decimals < 0 || decimals > 2 || decimals >= width - 1 || biased < 107 ||
        biased >= 147) {
        return put_fixed_out_of_line(at, value, width, decimals);
    }
    // |v| = m * 2^-s with s from 4 to 43: |v| * 10^d rounded, an exact half
    // up, is (m * 10^d + 2^(s-1)) >> s, exact in 64 bits, or as computed
    // here ((m * 10^d >> (s-1)) + 1) >> 1, the same integer.
    const int shift = 150 - static_cast<int>(biased);
    const uint64_t significand = (bits & 0x7FFFFF) | 0x800000;
    const uint64_t scaled = (((significand * POWERS_OF_TEN[decimals]) >> (shift - 1)) + 1) >> 1;
    const bool negative = (bits >> 31) != 0;
    // The whole part needs a column for its digits ("0" at least) and one
    // for the sign; then every digit must fit.
    const int digit_columns = width - 1;  // the point's column left out
    if (digit_columns - decimals - (negative ? 1 : 0) < 1 ||
        scaled >= (negative ? POWERS_OF_TEN[digit_columns - 1] : POWERS_OF_TEN[digit_columns])) {
        return put_fixed_out_of_line(at, value, width, decimals);  // asterisks
    }
    uint64_t whole = scaled;
    uint64_t fraction = 0;
    if (decimals == 1) {
        whole = scaled / 10;
        fraction = scaled - whole * 10;
    } else if (decimals == 2) {
        whole = scaled / 100;
        fraction = scaled - whole * 100;
    }
    if (std::endian::native == std::endian::little && width <= 8 &&
        whole < static_cast<uint64_t>(WHOLE_TEXT_COUNT)) {
        return put_small_field(at, whole, negative, fraction, width, width - 1 - decimals, decimals, true);
    }
    // Sixteen blanks stored at once, then the characters from the right end
    // of the field; the bytes past the width are room the record does not keep.
    std::memcpy(at, "                ", 16);
    char* cursor = at + width;
    if (decimals == 1) {
        *--cursor = static_cast<char>('0' + fraction);
    } else if (decimals == 2) {
        cursor -= 2;
        std::memcpy(cursor, DIGIT_PAIRS.text + 2 * fraction, 2);
    }
    *--cursor = '.';
    // At least four digits here (or a field wider than eight columns, or
    // a big-endian machine): two at a time from the right.
    while (whole >= 100) {
        const uint64_t rest = whole / 100;
        cursor -= 2;
        std::memcpy(cursor, DIGIT_PAIRS.text + 2 * (whole - rest * 100), 2);
        whole = rest;
    }
    if (whole >= 10) {
        cursor -= 2;
        std::memcpy(cursor, DIGIT_PAIRS.text + 2 * whole, 2);
    } else {
        *--cursor = static_cast<char>('0' + whole);
    }
    // A negative value that rounds to zero keeps its sign, as -0.0 does.
    if (negative) cursor[-1] = '-';
    return at + width;
}

[[gnu::always_inline]] inline char* put_nearest_integer_field(char* at, float value, int width) {
    using namespace fields_inline;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t biased = (bits >> 23) & 0xFF;
    // From 2^-20 to below 2^20, in at most eight columns (values up to 0.5
    // round to 0 here); the rest (zero and the values below 2^-20 among
    // them) goes to the general writer.
    if (width < 1 || width > 8 || biased < 107 || biased >= 147) return put_nearest_integer_out_of_line(at, value, width);
    const int shift = 150 - static_cast<int>(biased);
    const uint64_t significand = (bits & 0x7FFFFF) | 0x800000;
    const uint64_t whole = ((significand >> (shift - 1)) + 1) >> 1;
    // -0.4 rounds to 0, which has no sign.
    const bool negative = (bits >> 31) != 0 && whole != 0;
    const int digit_columns = width - (negative ? 1 : 0);
    if (std::endian::native != std::endian::little || digit_columns < 1 || whole >= POWERS_OF_TEN[digit_columns] ||
        whole >= static_cast<uint64_t>(WHOLE_TEXT_COUNT)) {
        return put_nearest_integer_out_of_line(at, value, width);
    }
    return put_small_field(at, whole, negative, 0, width, width, 0, false);
}

// Always inlined: a call with constants leaves only its own case's code.
[[gnu::always_inline]] inline void append_fixed(RecordText& record, float value, int width, int decimals) {
    record.advance_to(put_fixed_field(field_room(record, width), value, width, decimals));
}

}  // namespace ionoplan
