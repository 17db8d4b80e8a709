// SHA-256 of bytes, for recording exactly which coefficient file a result
// came from (the digests CoefficientSet::month_file_sha256 gives, for bytes a
// tool reads itself, such as the files it embeds in a page).
#pragma once

#include <string>
#include <string_view>

namespace ionoplan {

// The SHA-256 digest of bytes as 64 lower-case hexadecimal digits (defined
// with the model core, which the library links).
std::string sha256_hex(std::string_view bytes);

}  // namespace ionoplan
