#pragma once
// Numbers as the program writes them and as a user types them.
#include <string>
#include <string_view>

namespace qv {

// A number that is not negative gets a leading blank: 1 gives " 1", -1 gives "-1".
std::u16string number_text(long n);
// A count in digits alone, as a sentence reads it: 3 gives "3".
std::u16string count_text(unsigned long long n);

// A number as the user typed it, in half-width form: an input method types full-width digits,
// signs and full stop (U+FF10.., U+FF0B, U+FF0D, U+FF0E), which become "0".., "+", "-", ".",
// and blanks around it (also the ideographic space) go. Everything else stays as it is.
std::u16string typed_number(std::u16string_view text);

}  // namespace qv
