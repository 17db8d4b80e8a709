/*
 * Turns records into bytes for an output channel, the control prefix first and the text after it,
 * while two flags decide whether a closing line end is due.
 */
#include "tarvonel/carriage_control.h"

namespace ionoplan {

std::string_view carriage_control_prefix(char first) {
    switch (first) {
        case '1': return "\r\f";
        case '0': return "\r\n\n";
        case '+': return "\r";
        default: return "\r\n";
    }
}

bool CarriageControlWriter::write_record(std::string_view record) {
    written_ = true;
    // A record written after finish() starts a new unfinished line, so the next finish() sends CR
    // LF again.
    finished_ = false;
    char first = record.empty() ? ' ' : record.front();
    if (!channel_.write(carriage_control_prefix(first))) return false;
    if (record.size() > 1 && !channel_.write(record.substr(1))) return false;
    return true;
}

bool CarriageControlWriter::finish() {
    if (!written_ || finished_) return true;
    finished_ = true;
    return channel_.write("\r\n");
}

}  // namespace ionoplan
