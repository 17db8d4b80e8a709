// Checking an input data file of korva or peldor without computing anything:
// record by record, what each field is read as (value and unit), with a
// warning where the reading is likely not what the author meant (a real
// without its decimal point, a shifted record, a latitude beyond the pole, an
// empty hour loop, a station name holding its numbers, tabs and non-ASCII
// bytes ...). The records are followed in the order the continuation codes
// select, exactly as the program would read them.
#pragma once

#include <string>
#include <string_view>

namespace ionoplan {

enum class InputKind { WorldMap, HourMonth };

// Exit statuses of a check.
inline constexpr int CHECK_CLEAN = 0;
inline constexpr int CHECK_WARNINGS = 1;
inline constexpr int CHECK_UNREADABLE = 3;  // a record cannot be read at all

// check_input_text
// Given: the layout, the file's name and its bytes.
// Returns: one of the statuses above; the listing appended to `listing`.
int check_input_text(InputKind kind, std::string_view name, std::string_view bytes, std::string& listing);

// check_input_file
// Given: the layout and a path. Returns: check_input_text's status, the
// listing on standard output.
// Notes: a file that cannot be opened is a failure (status 255, message on
// standard error).
int check_input_file(InputKind kind, const std::string& path);

}  // namespace ionoplan
