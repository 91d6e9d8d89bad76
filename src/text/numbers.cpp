#include "text/numbers.h"

namespace qv {

std::u16string count_text(unsigned long long n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string number_text(long n) {
    const unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    return std::u16string(1, n < 0 ? u'-' : u' ') + count_text(magnitude);
}

namespace {

bool is_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

}  // namespace

std::u16string typed_number(std::u16string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'\uFF10' && c <= u'\uFF19')
            c = static_cast<char16_t>(u'0' + (c - u'\uFF10'));
        else if (c == u'\uFF0E')
            c = u'.';
        else if (c == u'\uFF0B')
            c = u'+';
        else if (c == u'\uFF0D')
            c = u'-';
    }
    return out;
}

}  // namespace qv
