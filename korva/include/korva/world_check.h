// korva --check: its input data file checked record by record, with the
// field columns and the limits its reader applies (world_columns.h,
// world_input.h) and the check kit of the report programs.
#pragma once

#include <string>
#include <string_view>

namespace ionoplan {

// check_world_input_text
// Given: the file's name and its bytes. Returns: a check status
// (CHECK_CLEAN, CHECK_WARNINGS, CHECK_UNREADABLE); the listing appended to
// `listing`.
int check_world_input_text(std::string_view name, std::string_view bytes, std::string& listing);

}  // namespace ionoplan
