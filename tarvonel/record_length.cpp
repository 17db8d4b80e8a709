/*
 * Reads the field as a resumable scan: position, sign and magnitude stay in members, so after a
 * bad character the caller can skip it and call scan() again.
 */
#include "tarvonel/record_length.h"

#include <algorithm>

namespace ionoplan {

RecordLengthField::RecordLengthField(std::string_view typed_line)
    : field_(typed_line.substr(0, std::min(typed_line.size(), RECORD_LENGTH_COLUMNS))) {
    // Only the columns kept above are searched; ",80" leaves an empty field, whose value is 0.
    std::size_t comma = field_.find(',');
    if (comma != std::string_view::npos) field_ = field_.substr(0, comma);
}

RecordLengthField::Step RecordLengthField::scan() {
    while (position_ < field_.size()) {
        char c = field_[position_];
        if (leading_ && (c == ' ' || c == '\t')) {
            ++position_;
            continue;
        }
        // A sign ends the leading part, so a second sign is a bad character and "- 5" reads -05.
        if (leading_ && (c == '+' || c == '-')) {
            negative_ = c == '-';
            leading_ = false;
            ++position_;
            continue;
        }
        if (c == ' ' || (c >= '0' && c <= '9')) {
            // Three columns at most: the magnitude stays below 1000.
            magnitude_ = magnitude_ * 10 + (c == ' ' ? 0 : c - '0');
            leading_ = false;
            ++position_;
            continue;
        }
        // position_ stays on the character and leading_ is unchanged, so "x-5" with the x skipped
        // still reads -5.
        return Step::bad_character;
    }
    return Step::done;
}

void RecordLengthField::skip_bad_character() {
    if (position_ < field_.size()) ++position_;
}

}  // namespace ionoplan
