/*
 * Builds the outcome of a refused request and ends a run on one, sending its message to the
 * console and its note to standard error first.
 */
#include "reportkit/rejection.h"

#include <utility>

#include "recordio/devices.h"
#include "reportkit/plain_words.h"

namespace ionoplan {

ReadOutcome rejected_request(std::string message, std::string note) {
    return ReadOutcome{false, std::move(message), std::move(note)};
}

void end_with_rejection(RunFiles& files, const ReadOutcome& outcome) {
    if (!outcome.message.empty()) {
        RecordText& record = console_device().start_record();
        record += ' ';
        record += outcome.message;
        console_device().write_record(record);
    }
    if (!outcome.note.empty()) note_on_standard_error(outcome.note);
    // An outcome with neither text still ends the run with this code.
    end_run_with_return_code(files, REQUEST_REJECTED_CODE);
}

}  // namespace ionoplan
