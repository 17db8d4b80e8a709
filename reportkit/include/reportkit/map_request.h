// The characteristic record shared by the report programs and the
// continuation code it ends with.
#pragma once

#include <cstdint>

#include "recordio/input_file.h"

namespace ionoplan {

// The fields of the characteristic record; columns 11-15 are not read and
// nothing follows them.
inline constexpr InputField CHARACTERISTIC_FIELD{1, 5, 0, "characteristic"};
inline constexpr InputField CONTINUATION_FIELD{6, 5, 0, "continuation code"};
inline constexpr int CHARACTERISTIC_RECORD_END = 15;

struct MapRequest {
    int32_t characteristic;  // a number of the characteristic table
    int32_t continuation;    // the code as read: 1, 2 and 3 select the next records, anything else ends the run
};

// read_map_request
// Given: input. Reads the next record: the characteristic and the
// continuation code (integers; CHARACTERISTIC_FIELD, CONTINUATION_FIELD). A missing record or a
// field that is not a number ends the run (input/output failure).
void read_map_request(InputDataFile& input, MapRequest& request);

// continuation_of
// Given: the continuation code as read. Returns what follows in the
// program's own terms: Next is an enum whose values 1, 2 and 3 are the three
// codes that select more records and whose value 4 is the end of the run;
// 0, 4, anything above 4 and every negative code end the run.
template <typename Next>
Next continuation_of(int32_t code) {
    return code >= 1 && code <= 3 ? static_cast<Next>(code) : static_cast<Next>(4);
}

}  // namespace ionoplan
