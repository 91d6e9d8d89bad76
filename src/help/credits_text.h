#pragma once
// The text that scrolls through the credits window.
#include <string>

namespace qv {

// Twelve empty lines (so the credits rise in from below the window's edge), then the credit
// lines, each ended by CR LF, with an empty line after the first, the tenth and the fifteenth.
std::u16string build_credits_text();

}  // namespace qv
