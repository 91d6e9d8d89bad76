#pragma once
// Characters every reader can read. Code page 932 holds characters that JIS X 0208 lacks: the
// NEC specials of row 13 (①, Ⅲ, ㈱, ㍻ …), the NEC-selected and IBM extensions of rows 89..92
// and 115..119, and the half-width katakana; a reader on another system sees them broken.
// Make Common writes each as what every system shows alike (① → (1), ｶﾞ → ガ), from one table.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_change.h"

namespace qv {

// One conversion of Make Common.
struct common_form {
    std::u16string_view from;  // one character, or a half-width katakana and its voiced mark
    std::u16string_view to;
    // Full-width ASCII letters and digits, which are no machine-dependent characters: only
    // when the command is asked for half-width letters and digits too.
    bool ascii_width = false;
};

// The table, each row a conversion.
std::span<const common_form> common_forms();

// Whether the character is written in one of the rows above, or as a half-width katakana. A
// character with two codes (≒ in row 2 and in row 13) is judged by the code it is written in.
bool is_machine_dependent(char16_t c);

// How many machine-dependent characters the text holds.
size_t count_machine_dependent(std::u16string_view text);

struct common_changes {
    std::vector<text_change> changes;  // in order; each `to` lives as long as the table
    // The machine-dependent characters without a common form (the kanji 髙, 﨑, 德 …), each
    // once, in order of appearance, and how many there are in all.
    std::vector<char16_t> left;
    size_t left_count = 0;
};

// What Make Common changes in the text.
common_changes make_common(std::u16string_view text, bool ascii_width);

}  // namespace qv
