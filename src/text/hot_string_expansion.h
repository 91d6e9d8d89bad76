#pragma once
// A fixed string filled in for insertion: %Y %M %D %H %F from the clock, %\ a line break.
#include <string>
#include <string_view>

namespace qv {

// Every other character is taken in upper case (ASCII letters only), and the result ends with
// one CR LF more than the text asked for.
std::u16string expand_hot_string(std::u16string_view s);

}  // namespace qv
