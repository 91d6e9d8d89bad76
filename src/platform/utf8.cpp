/*
 * Converts between UTF-16 and UTF-8 without reporting errors: what cannot be converted becomes
 * U+FFFD and the work goes on. A byte kept as a lone low surrogate is therefore lost here and does
 * not survive a round trip.
 */
#include "platform/utf8.h"

namespace qv {

void append_utf8(std::string& out, std::u16string_view text) {
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80. The
        // extra ++i skips the low half.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

std::string utf8_bytes(std::u16string_view text) {
    std::string out;
    append_utf8(out, text);
    return out;
}

std::u16string utf8_text(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // The number of bytes that must follow, read from the lead's high bits; -1 for a stray
        // continuation byte or F8 to FF.
        int extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        char32_t c = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= s.size()) { ok = false; break; }
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms are refused too, so that one text has one spelling.
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        // !ok has to be tested first: extra may be -1, which is no index into least. C0 80 decodes
        // to 0, below least[1] = 0x80, so it is refused; only the C0 is skipped, and the 80 then
        // gives a U+FFFD of its own.
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c < least[extra]) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

size_t utf8_whole_prefix(std::string_view s) {
    // Step back over at most three continuation bytes to the last lead byte.
    size_t n = s.size();
    size_t back = 0;
    while (back < 3 && back < n && (static_cast<unsigned char>(s[n - 1 - back]) & 0xC0) == 0x80) ++back;
    // Empty input, or nothing but continuation bytes: there is no lead to cut at, so everything is
    // kept.
    if (back == n) return n;
    unsigned char lead = static_cast<unsigned char>(s[n - 1 - back]);
    size_t needs = (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 0;
    // A final E3 81 has back = 1 but needs 2, so both bytes are cut; E3 81 82 has back = 2 and
    // stays whole. Only an unfinished end is cut, not bytes that are wrong in other ways.
    if (lead >= 0x80 && needs > back) return n - 1 - back;
    return n;
}

}  // namespace qv
