#include "text/list_entry.h"

#include "encoding/utf16.h"

namespace qv {

std::u16string list_entry_text(std::u16string_view text) {
    if (text.size() <= max_list_entry_chars) return std::u16string(text);
    size_t n = max_list_entry_chars;
    if (is_high_surrogate(text[n - 1])) --n;  // keep the pair whole or not at all
    std::u16string shown(text.substr(0, n));
    shown += u'\u2026';
    return shown;
}

}  // namespace qv
