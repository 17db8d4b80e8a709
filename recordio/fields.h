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

#include <cstdint>
#include <string>
#include <string_view>

namespace ionoplan {

// The text of columns first_column .. first_column+width-1 of a record,
// shorter where the record ends earlier.
std::string_view field_text(std::string_view record, int first_column, int width);

// Each returns false when the text is not a number of its kind.
bool parse_integer_field(std::string_view text, int32_t& value);
bool parse_real_field(std::string_view text, int implied_decimals, float& value);

// Output editing, appended to `record`.
// nX: count blanks.
void append_blanks(std::string& record, int count);
// Aw: exactly width characters, cut or padded with blanks on the right.
void append_text(std::string& record, std::string_view text, int width);
// Iw: right-justified, leading minus; width asterisks when it does not fit.
void append_integer(std::string& record, int64_t value, int width);
// Iw of the nearest integer of a real, halves away from zero; width
// asterisks when it does not fit or is not a number (no conversion of a
// value beyond the integer range is attempted).
void append_nearest_integer(std::string& record, float value, int width);
// Fw.d: the exact binary value rounded to d decimals (an exact half away from
// zero), right-justified, leading minus, "0" before the point below 1, width
// asterisks when it does not fit; a negative value that rounds to zero keeps
// its sign ("-0.0"), and so does negative zero. Infinities and NaN print as
// asterisks. Fw.0 keeps the point ("   3.").
// Iw, Fw.d and the nearest integer write their digits by hand: no printf,
// nothing allocated beyond the record's own growth.
void append_fixed(std::string& record, float value, int width, int decimals);
// The same field by the exact decimal expansion of the value (through
// printf), the reference that append_fixed is tested against; append_fixed
// itself takes it only for more than six decimals, or for 10^9 and above in
// a field of more than ten columns.
void append_fixed_by_expansion(std::string& record, float value, int width, int decimals);

}  // namespace ionoplan
