#pragma once
// Half-width katakana and full-width ASCII against their ordinary forms: what Find takes as one
// and what Make Common writes instead.
#include <cstddef>
#include <string_view>

namespace qv {

constexpr bool is_half_width_kana(char16_t c) { return c >= 0xFF61 && c <= 0xFF9F; }
constexpr bool is_half_width_voiced_mark(char16_t c) { return c == 0xFF9E || c == 0xFF9F; }

// The full-width form of a half-width katakana or mark (ｶ → カ, ｰ → ー, ﾞ → ゛, ｡ → 。); any
// other character as it is.
char16_t full_width_kana(char16_t c);

// The full-width katakana with the voiced (ﾞ) or semi-voiced (ﾟ) mark joined (カ + ﾞ → ガ,
// ハ + ﾟ → パ, ウ + ﾞ → ヴ); 0 when the two make no character that code page 932 holds (ワ + ﾞ).
char16_t with_voiced_mark(char16_t full_kana, char16_t half_mark);

// The half-width katakana at text[i] in full width, its voiced mark joined when one follows
// and they make one character; `units` gets how many units that took (1 or 2).
char16_t full_width_kana_at(std::u16string_view text, size_t i, size_t& units);

// Full-width ASCII (U+FF01..U+FF5E) and the ideographic space as ASCII; anything else as it is.
constexpr char16_t half_width_ascii(char16_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) return static_cast<char16_t>(c - 0xFEE0);
    if (c == 0x3000) return u' ';
    return c;
}

// Hiragana as katakana (か → カ, ゝ → ヽ); anything else as it is.
constexpr char16_t katakana_of(char16_t c) {
    if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) return static_cast<char16_t>(c + 0x60);
    return c;
}

}  // namespace qv
