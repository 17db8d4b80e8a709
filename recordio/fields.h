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
void append_fixed(RecordText& record, float value, int width, int decimals);
// The same field by the exact decimal expansion of the value (through
// printf), the reference that append_fixed is tested against; append_fixed
// itself takes it only for more than six decimals, or for 10^9 and above in
// a field of more than ten columns.
void append_fixed_by_expansion(std::string& record, float value, int width, int decimals);

}  // namespace ionoplan
