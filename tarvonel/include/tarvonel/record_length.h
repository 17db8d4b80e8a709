// The record length n, typed as a three-column integer field.
//
// At most the first three characters of the typed line are read (fewer when
// the line is shorter); a comma ends the field early. Leading blanks and tabs
// are skipped, then one optional '+' or '-'; after that a blank counts as the
// digit 0 ("8 " reads 80) and every character other than a digit or a blank
// is a bad character. The caller decides, for each bad character, whether the
// field is read on (the character is then skipped as if it were not there)
// or the reading stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ionoplan {

inline constexpr std::size_t RECORD_LENGTH_COLUMNS = 3;

class RecordLengthField {
public:
    enum class Step { done, bad_character };

    explicit RecordLengthField(std::string_view typed_line);

    // Reads on from the current column. Returns done at the end of the field,
    // or bad_character with the column of the offending character in
    // bad_column() (0-based); call skip_bad_character() to read on past it.
    Step scan();
    void skip_bad_character();
    std::size_t bad_column() const { return position_; }
    char bad_character() const { return field_[position_]; }

    // The value read so far, with its sign (0 for an empty field).
    int32_t value() const { return negative_ ? -magnitude_ : magnitude_; }

private:
    std::string_view field_;
    std::size_t position_ = 0;
    bool leading_ = true;  // still skipping blanks and tabs, sign allowed
    bool negative_ = false;
    int32_t magnitude_ = 0;
};

}  // namespace ionoplan
