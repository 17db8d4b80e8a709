#include "reportkit/map_request.h"

namespace ionoplan {

void read_map_request(InputDataFile& input, MapRequest& request) {
    input.next_record("characteristic record");
    request.characteristic = input.integer_field(1, 5, "characteristic");
    request.continuation = input.integer_field(6, 5, "continuation code");
}

}  // namespace ionoplan
