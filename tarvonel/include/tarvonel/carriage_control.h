// Records to the console and the printer, with this program's carriage
// control.
//
// The first character of a record is not printed; it selects what is sent
// before characters 2 to n:
//   "1"  CR FF        new page
//   "0"  CR LF LF     one blank line
//   "+"  CR           print over the previous line
//   any other, or an empty record   CR LF
// Nothing is sent after a record: the next record's CR ends its line. When
// the device is finished, a CR LF ends the last line, if anything at all was
// written. Unlike the report programs there is no special first record.
#pragma once

#include <string_view>

#include "platform/channels.h"

namespace ionoplan {

// carriage_control_prefix
// Given: the first character of a record. Returns: the bytes sent before
// the rest of the record.
std::string_view carriage_control_prefix(char first);

class CarriageControlWriter {
public:
    explicit CarriageControlWriter(OutputChannel& channel) : channel_(channel) {}

    // Each returns false when the channel fails (its error() says why).
    bool write_record(std::string_view record);
    // CR LF when anything was written; finishing twice sends it once.
    bool finish();

    bool written() const { return written_; }
    OutputChannel& channel() { return channel_; }

private:
    OutputChannel& channel_;
    bool written_ = false;
    bool finished_ = false;
};

}  // namespace ionoplan
