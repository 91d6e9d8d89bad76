#pragma once
// What a drop-down list shows of a stored text. A line of many megabytes takes a list seconds
// to measure and draw each time it opens, so only its start is shown, then "…"; the store
// keeps the whole text.
#include <string>
#include <string_view>

namespace qv {

inline constexpr size_t max_list_entry_chars = 256;

// The text itself when it has at most max_list_entry_chars characters (UTF-16 units);
// otherwise that many, never ending inside a surrogate pair, followed by "…".
std::u16string list_entry_text(std::u16string_view text);

}  // namespace qv
