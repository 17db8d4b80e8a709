// The characteristic record and the continuation code that follows it.
#include "map_request.h"

void read_map_request(InputDataFile& input, MapRequest& request) {
    input.next_record("characteristic record");
    request.characteristic = input.integer_field(1, 5, "characteristic");
    request.continuation = input.integer_field(6, 5, "continuation code");
}

Continuation continuation_of(int32_t code) {
    switch (code) {
        case 1:
            return Continuation::NewGrid;
        case 2:
            return Continuation::NewMonth;
        case 3:
            return Continuation::NewRequest;
        default:  // 0, 4, above 4 (counted as 4) and every negative code
            return Continuation::EndOfRun;
    }
}
