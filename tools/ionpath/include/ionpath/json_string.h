// A text as a JSON string (RFC 8259), for the JSON and GeoJSON the tools
// write: quotes, backslashes and control characters escaped, other bytes as
// they are (the texts are UTF-8 or ASCII).
#pragma once

#include <string>
#include <string_view>

namespace ionoplan::ionpath {

// escape_less_than: "<" as \u003c too, for a string inside a page's script
// element (never "</script").
std::string json_string(std::string_view text, bool escape_less_than = false);

}  // namespace ionoplan::ionpath
