/*
 * Writes one value into a record in place, turning the run-time form into a template argument.
 */
#include "reportkit/print_form.h"

#include "recordio/fields.h"

namespace ionoplan {

void append_print_form(RecordText& record, PrintForm form, float value) {
    char* const at = record.room(16);
    with_print_form(form, [&](auto tag) { record.advance_to(put_print_form<decltype(tag)::value>(at, value)); });
}

}  // namespace ionoplan
