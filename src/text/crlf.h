#pragma once
// The line end of every file the program writes, mails and support files alike.
#include <string_view>

namespace qv {

inline constexpr std::u16string_view crlf = u"\r\n";

}  // namespace qv
