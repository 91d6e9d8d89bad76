#include "text/centering.h"

#include "encoding/utf16.h"

namespace qv {

std::int64_t centering_width(std::u16string_view selection) {
    std::int64_t w = 0;
    for (size_t i = 0; i < selection.size(); ++i) {
        char16_t c = selection[i];
        if (c <= 0x00FF) {
            w += 1;
        } else {
            // An unpaired surrogate skips nothing and still counts 2.
            if (is_high_surrogate(c) && i + 1 < selection.size() && is_low_surrogate(selection[i + 1])) ++i;
            w += 2;
        }
    }
    return w;
}

std::int64_t centering_indent(int W, std::int64_t w) {
    std::int64_t d = W - w;  // n = d / 2
    // Integer division cuts toward zero, so a negative d needs its own form: -3 gives -(4 / 2) =
    // -2, where -3 / 2 would give -1.
    std::int64_t lower = d >= 0 ? d / 2 : -((1 - d) / 2);  // d / 2 rounded down
    if (d % 2 == 0) return lower;
    return lower % 2 == 0 ? lower : lower + 1;  // a half: the even neighbour
}

std::u16string centered_text(std::u16string_view selection, int W) {
    std::int64_t n = centering_indent(W, centering_width(selection));
    if (n < 0) return std::u16string(selection);
    std::u16string text;
    text.reserve(static_cast<size_t>(n) + selection.size());
    text.append(static_cast<size_t>(n), u' ');
    text.append(selection);
    return text;
}

}  // namespace qv
