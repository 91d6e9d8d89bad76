#pragma once
// A file read whole as plain text, as an editor holds it: every line end (CR LF, lone CR,
// lone LF) becomes CR LF.
#include <string>
#include <string_view>

namespace qv {

std::u16string plain_text(std::u16string_view file_text);

}  // namespace qv
