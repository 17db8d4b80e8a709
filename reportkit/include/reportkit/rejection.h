// A rejected request of a report program: what a reader returns instead of
// the records it could not take, and the one way a run ends on it.
#pragma once

#include <string>

#include "reportkit/dialogue.h"

namespace ionoplan {

// Return code of a run that ends at a rejected request (both report programs).
inline constexpr int REQUEST_REJECTED_CODE = 66;

// The outcome of a reader: the records were taken, or the request is
// rejected. `message` is the console text of a rejection (the record, its
// columns and the value), empty where the run ends without one (month 0, a
// characteristic the table does not give); `note` is the plain-words line
// for standard error that says why where the console says nothing.
struct ReadOutcome {
    bool accepted = true;
    std::string message;
    std::string note;
};

// The outcome of a rejected request with its console message, its note, or
// both (either may be empty).
ReadOutcome rejected_request(std::string message, std::string note = {});

// end_with_rejection
// Given: the run's files and a rejected outcome.
// Does: writes " " and the message as one console record (when there is a
// message), the note on standard error (when there is one), then ends the
// run with return code 66. Nothing more is written to the report.
[[noreturn]] void end_with_rejection(RunFiles& files, const ReadOutcome& outcome);

}  // namespace ionoplan
