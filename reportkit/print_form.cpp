#include "reportkit/print_form.h"

#include "recordio/fields.h"

namespace ionoplan {

void append_print_form(RecordText& record, PrintForm form, float value) {
    switch (form) {
        case PrintForm::F6_1: append_fixed(record, value, 6, 1); break;
        case PrintForm::F6_2: append_fixed(record, value, 6, 2); break;
        case PrintForm::I6_NEAREST: append_nearest_integer(record, value, 6); break;
    }
}

}  // namespace ionoplan
