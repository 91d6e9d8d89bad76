/*
 * Expands a string in one pass from left to right: a known two-character code appends its value,
 * and what is inserted is not scanned again.
 */
#include "text/hot_string_expansion.h"

#include "platform/clock.h"

namespace qv {
namespace {

char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

std::u16string expand_hot_string(std::u16string_view s) {
    const size_t n = s.size();
    std::u16string result;
    size_t p = 0;
    while (p < n) {
        char16_t first = upper(s[p]);
        // 0 means there is no second character, so a "%" at the very end is copied as it is.
        char16_t second = p + 1 < n ? upper(s[p + 1]) : 0;
        // Each field reads the clock again when it is reached.
        if (first == u'%' && second != 0) {
            bool matched = true;
            switch (second) {
            case u'Y': result += clock_date_text().substr(2, 2); break;
            case u'M': result += clock_date_text().substr(5, 2); break;
            case u'D': result += clock_date_text().substr(8, 2); break;
            case u'H': result += clock_time_text().substr(0, 2); break;
            case u'F': result += clock_time_text().substr(6, 2); break;
            case u'\\': result += u"\r\n"; break;
            // Only the "%" is then copied and p moves by one, so in "%%d" the second "%" still
            // starts a field: "%" and the day.
            default: matched = false;
            }
            if (matched) {
                p += 2;
                continue;
            }
        }
        result += first;
        ++p;
    }
    result += u"\r\n";
    return result;
}

}  // namespace qv
