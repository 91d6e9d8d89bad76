/*
 * Writes a number as its digits behind one place for the sign.
 */
#include "text/text_primitives.h"

namespace qv {

std::u16string number_text(long n) {
    // Widened before negating: the lowest 32-bit long has no positive counterpart.
    const std::string digits = std::to_string(n < 0 ? -static_cast<long long>(n) : n);
    std::u16string text(1, n < 0 ? u'-' : u' ');
    text.append(digits.begin(), digits.end());
    return text;
}

}  // namespace qv
