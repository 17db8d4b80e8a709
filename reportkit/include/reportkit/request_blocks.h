// The request loop of the report programs: the input file is a sequence of
// blocks, each ending with a characteristic record whose continuation code
// says what the next block holds.
#pragma once

#include "reportkit/map_request.h"
#include "reportkit/rejection.h"

namespace ionoplan {

// run_request_blocks
// Given: the run's files; the request record the blocks fill; read_block,
// which reads the records a Next value selects and returns their outcome;
// run_request, which computes and writes the request just read.
// Does: from the first block on (Next value 1, the whole block), reads each
// block, ends the run at a rejection (end_with_rejection), runs the request,
// and takes the next block from its continuation code (continuation_of),
// until that code ends the run.
// Notes: Next is the program's continuation enum, of the shape
// continuation_of asks for.
template <typename Next, typename ReadBlock, typename RunRequest>
void run_request_blocks(RunFiles& files, const MapRequest& request, ReadBlock read_block, RunRequest run_request) {
    for (Next next = static_cast<Next>(1); next != static_cast<Next>(4);
         next = continuation_of<Next>(request.continuation)) {
        const ReadOutcome outcome = read_block(next);
        if (!outcome.accepted) end_with_rejection(files, outcome);
        run_request();
    }
}

}  // namespace ionoplan
