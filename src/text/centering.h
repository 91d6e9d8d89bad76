#pragma once
// The pure part of Centering: the selection's width by Centering's own column count, the
// indent that puts it in the middle of a line of W columns, and the text that replaces it.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Columns of the selection: 1 for each character with a code in U+0000..U+00FF (line breaks
// and other control characters included), 2 for every other; a surrogate pair is one
// character of 2 columns. U+00FF is the upper bound because code page 932 has no character
// for the byte 255; it keeps ASCII at 1 and Japanese at 2.
std::int64_t centering_width(std::u16string_view selection);

// n = (W - w) / 2, a half rounded to the even neighbour: 27.5 gives 28, 28.5 gives 28,
// -0.5 gives 0. Negative when the selection is W + 2 columns wide or more.
std::int64_t centering_indent(int W, std::int64_t w);

// n blanks, then the selection. A selection too wide for any blank (negative n) comes back
// unchanged, so nothing of it is lost.
std::u16string centered_text(std::u16string_view selection, int W);

}  // namespace qv
