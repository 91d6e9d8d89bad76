#pragma once
// The editor's raw text as the mail holds it: each paragraph or line separator becomes CR LF.
// Plain standard C++, so that the recovery writer's thread may run it on a copy of the text.
#include <string>
#include <string_view>

namespace qv {

std::u16string crlf_text(std::u16string_view raw);

}  // namespace qv
