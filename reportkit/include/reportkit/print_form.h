// A value of a characteristic in the print form of the characteristic
// table, as both report programs print it.
#pragma once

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

}  // namespace ionoplan
