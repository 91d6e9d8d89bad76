#pragma once
// UTF-16 units: the halves of a surrogate pair, and the bytes kept from a file.
//
// A byte of a file that was no character in the file's encoding stays in the text as one lone
// low surrogate, U+DC00 + the byte, and is written back as that byte. File names that are no
// UTF-8 carry their bytes the same way (files.h).
// NOTE: no text can hold such a unit otherwise: typed text, input methods and the clipboard
// (which passes through UTF-8) carry only whole surrogate pairs, the decoders give none (a
// UTF-8 sequence for a surrogate is itself kept as bytes), and code page 932 has no code for
// any surrogate. A low surrogate right after a high one is half of a pair, not a kept byte.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

constexpr char16_t kept_byte_unit(unsigned char byte) { return static_cast<char16_t>(0xDC00 + byte); }

constexpr bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

constexpr char32_t pair_code_point(char16_t high, char16_t low) {
    return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}

// One unit, or a surrogate pair above U+FFFF.
inline void append_code_point(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

// The unit in U+DC00..U+DCFF; a kept byte only when it does not follow a high surrogate.
constexpr bool is_kept_byte_unit(char16_t c) { return c >= 0xDC00 && c <= 0xDCFF; }

constexpr unsigned char kept_byte(char16_t unit) { return static_cast<unsigned char>(unit - 0xDC00); }

// Whether text[i] is a kept byte.
constexpr bool kept_byte_at(std::u16string_view text, size_t i) {
    return is_kept_byte_unit(text[i]) && !(i > 0 && is_high_surrogate(text[i - 1]));
}

}  // namespace qv
