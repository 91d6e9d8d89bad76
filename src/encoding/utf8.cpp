/*
 * Converts between UTF-8 and UTF-16 both ways, carrying bytes that are no UTF-8 through the text
 * as kept units. One decoding loop serves the tolerant reader, which keeps bad bytes and counts
 * them, and the strict one, which gives up at the first. The encoder turns kept units from 0x80 up
 * back into their bytes. The last two functions build on these and write a kept unit as a
 * three-byte sequence instead, so that the unit itself comes back.
 */
#include "encoding/utf8.h"

#include <cstdint>
#include <cstring>

#include "encoding/large_buffers.h"
#include "encoding/utf16.h"

namespace qv {
namespace {

// Gives the number of bytes kept; when `stop_at_bad`, stops at the first (giving 1).
size_t decode_utf8(std::u16string& out, std::string_view bytes, bool stop_at_bad) {
    reserve_large(out, out.size() + bytes.size());  // one byte never gives more than one unit
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // Through a small buffer, as the code page 932 decoder goes: a unit at a time into the
    // result would cost more than the decoding.
    constexpr size_t part_size = 8192;
    // The fill check runs once per pass, when up to 8191 units may be waiting, and a pass adds at
    // most eight (the ASCII block), hence the eight spare.
    char16_t part[part_size + 8];
    char16_t* dst = part;
    size_t kept = 0;
    size_t i = 0;
    while (i < n) {
        if (dst >= part + part_size) {
            out.append(part, static_cast<size_t>(dst - part));
            dst = part;
        }
        // Eight ASCII bytes at a time.
        if (n - i >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & 0x8080808080808080u) == 0) {
                for (int k = 0; k < 8; ++k) *dst++ = p[i + k];
                i += 8;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            *dst++ = b;
            ++i;
            continue;
        }
        // The sequence's length and the range its second byte must lie in.
        size_t len = 0;
        // The narrowed ranges refuse overlong forms (E0 80..9F, F0 80..8F) and values above
        // U+10FFFF (F4 90 and up). C0, C1, F5..FF and a stray 80..BF leave the length 0.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) len = 2;
        else if (b == 0xE0) len = 3, lo = 0xA0;
        else if (b == 0xED) len = 3, hi = 0x9F;  // no surrogates
        else if (b >= 0xE1 && b <= 0xEF) len = 3;
        else if (b == 0xF0) len = 4, lo = 0x90;
        else if (b >= 0xF1 && b <= 0xF3) len = 4;
        else if (b == 0xF4) len = 4, hi = 0x8F;
        // The length test comes first, so that no byte past the end is read.
        bool ok = len != 0 && n - i >= len && p[i + 1] >= lo && p[i + 1] <= hi;
        for (size_t k = 2; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        if (!ok) {
            // Units from parts already flushed stay in `out`, so after a failure its added content
            // is only a beginning.
            if (stop_at_bad) return 1;
            *dst++ = kept_byte_unit(b);
            ++kept;
            // Only one byte is passed, and the next is tried as a new start: E3 81 41 gives two
            // kept bytes, then "A".
            ++i;
            continue;
        }
        // The mask leaves the lead byte's payload: for E3 81 82 it is 3, then 0xC1, then 0x3042.
        char32_t c = b & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; ++k) c = c << 6 | (p[i + k] & 0x3F);
        if (c < 0x10000) {
            *dst++ = static_cast<char16_t>(c);
        } else {
            *dst++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *dst++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        i += len;
    }
    out.append(part, static_cast<size_t>(dst - part));
    return kept;
}

}  // namespace

size_t append_decoded_utf8(std::u16string& out, std::string_view bytes) { return decode_utf8(out, bytes, false); }

bool append_valid_utf8(std::u16string& out, std::string_view bytes) { return decode_utf8(out, bytes, true) == 0; }

void append_encoded_utf8(std::string& out, std::u16string_view text) {
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Pairs go first, since a low half in U+DC80..U+DCFF would otherwise pass for a kept byte.
        if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            c = pair_code_point(text[i], text[i + 1]);
            ++i;
        } else if (is_kept_byte_unit(text[i]) && kept_byte(text[i]) >= 0x80) {
            // A byte that was no UTF-8, as it was; a byte below 0x80 is always UTF-8 of its own.
            out += static_cast<char>(kept_byte(text[i]));
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone surrogate has no UTF-8 form, so it becomes the replacement character, as does
            // a kept unit below 0x80.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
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

// Raw bytes could join into a character: kept E3, 81 and 82 side by side would read back as
// U+3042. As a sequence, U+DC81 becomes ED B2 81, which valid UTF-8 never contains.
std::string utf8_with_kept_units(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!kept_byte_at(text, i)) continue;
        append_encoded_utf8(out, text.substr(run, i - run));
        out += static_cast<char>(0xED);
        out += static_cast<char>(0x80 | ((text[i] >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (text[i] & 0x3F));
        run = i + 1;
    }
    append_encoded_utf8(out, text.substr(run));
    return out;
}

std::u16string text_with_kept_units(std::string_view bytes) {
    std::u16string out;
    size_t run = 0;
    for (size_t i = 0; i + 2 < bytes.size(); ++i) {
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]), b2 = static_cast<unsigned char>(bytes[i + 2]);
        // ED B0 80 to ED B3 BF is exactly U+DC00..U+DCFF. ED is never a continuation byte, so a
        // match cannot begin inside a valid character.
        if (static_cast<unsigned char>(bytes[i]) != 0xED || b1 < 0xB0 || b1 > 0xB3 || (b2 & 0xC0) != 0x80) continue;
        append_decoded_utf8(out, bytes.substr(run, i - run));
        out += static_cast<char16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
        run = i + 3;
        i += 2;
    }
    append_decoded_utf8(out, bytes.substr(run));
    return out;
}

}  // namespace qv
