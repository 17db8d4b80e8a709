// The point queries of ionpoint: one input line of seven fields (CHAR MONTH
// UT LAT LON R12 FLUX, separated by blanks or commas) computed through the
// ionoplan library, giving one output line. CHAR is a characteristic number
// or "muf", the derived MUF(3000)F2.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ionoplan {

// The folder of the monthly coefficient files (empty: the current
// directory); opened once, each file read at its first use. False, with
// the reason, when the folder is not there or is no folder.
bool set_point_coefficient_folder(const std::string& folder, std::string& why);

// The fields of a text: separated by blanks, tabs or commas.
std::vector<std::string_view> point_fields(std::string_view text);

// The output line of one point from its fields; false when it is an ERROR
// line ("ERROR: " + where + the reason).
// How the R12 field is read: on the version 1 scale of the maps (the
// default), or as a version 2 sunspot number, taken to version 1 by
// R12(v1) = v2_ratio x R12(v2).
void set_point_sunspot_scale(bool r12_v2, float v2_ratio);

bool point_line(const std::vector<std::string_view>& fields, const std::string& where, std::string& line);

enum class LineOutcome { Skipped, Computed, Failed };

// One line of standard input (its line end removed, a CR before it
// dropped): blank lines and lines starting with # are skipped; any other
// line gives its output line, whose ERROR text names the line number.
LineOutcome query_input_line(std::string_view input, long line_number, std::string& line);

}  // namespace ionoplan
