// A value of a characteristic in the print form of the characteristic
// table, as both report programs print it.
#pragma once

#include <type_traits>

#include "model/characteristic_table.h"
#include "recordio/fields.h"

namespace ionoplan {

// append_print_form
// Given: a record, a print form and a value.
// Returns: record with the value appended in six columns: F6.1, F6.2, or I6
// of the nearest integer (halves away from zero). A value that does not fit,
// is infinite or is not a number prints six asterisks (the integer form
// without converting it to an integer first).
void append_print_form(RecordText& record, PrintForm form, float value);

// The same six columns written at `at` (room for 16 bytes), returning the
// end of the field, at + 6: put_fixed_field and put_nearest_integer_field
// of the form.
template <PrintForm Form>
[[gnu::always_inline]] inline char* put_print_form(char* at, float value) {
    if constexpr (Form == PrintForm::F6_1) {
        return put_fixed_field(at, value, 6, 1);
    } else if constexpr (Form == PrintForm::F6_2) {
        return put_fixed_field(at, value, 6, 2);
    } else {
        return put_nearest_integer_field(at, value, 6);
    }
}

// Calls write(tag) with the form as a compile-time constant
// (std::integral_constant<PrintForm, ...>), so that a loop over a page's
// values inside `write` compiles with its form's field writer inline.
template <typename Write>
inline void with_print_form(PrintForm form, Write write) {
    switch (form) {
        case PrintForm::F6_1: write(std::integral_constant<PrintForm, PrintForm::F6_1>{}); break;
        case PrintForm::F6_2: write(std::integral_constant<PrintForm, PrintForm::F6_2>{}); break;
        case PrintForm::I6_NEAREST: write(std::integral_constant<PrintForm, PrintForm::I6_NEAREST>{}); break;
    }
}

}  // namespace ionoplan
