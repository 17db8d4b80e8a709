/*
 * Moves the input to its next record and fills the request's characteristic and continuation code
 * from it.
 */
#include "reportkit/map_request.h"

namespace ionoplan {

void read_map_request(InputDataFile& input, MapRequest& request) {
    // The advance comes first, since both fields are read from the current record.
    input.next_record("characteristic record");
    request.characteristic = input.integer_field(CHARACTERISTIC_FIELD.first_column, CHARACTERISTIC_FIELD.width,
                                                 CHARACTERISTIC_FIELD.name);
    request.continuation = input.integer_field(CONTINUATION_FIELD.first_column, CONTINUATION_FIELD.width,
                                               CONTINUATION_FIELD.name);
}

}  // namespace ionoplan
