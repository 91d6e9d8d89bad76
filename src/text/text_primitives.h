#pragma once
// Text primitives that the file formats and the plain-data logic share: neither owns them, so
// state and text need not know the formats to build a name or end a line.
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::u16string_view crlf = u"\r\n";

// A number that is not negative gets a leading blank: 1 gives " 1", -1 gives "-1".
std::u16string number_text(long n);

// A number as the user typed it, in half-width form: an input method types full-width digits,
// signs and full stop (U+FF10.., U+FF0B, U+FF0D, U+FF0E), which become "0".., "+", "-", ".",
// and blanks around it (also the ideographic space) go. Everything else stays as it is.
std::u16string typed_number(std::u16string_view text);

}  // namespace qv
