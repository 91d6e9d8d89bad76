#include "text/kana_width.h"

#include <iterator>

namespace qv {

namespace {

// U+FF61..U+FF9F in order.
constexpr char16_t full_forms[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ', u'ー',
    u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ',
    u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ',
    u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜',
};
static_assert(std::size(full_forms) == 0xFF9F - 0xFF61 + 1);

// カ..チ and ツ..ト take the voiced mark as the next code point, ハ..ホ as well, and the
// semi-voiced one as the one after that.
constexpr bool takes_semi_voiced(char16_t k) { return k >= u'ハ' && k <= u'ホ' && (k - u'ハ') % 3 == 0; }
constexpr bool takes_voiced(char16_t k) {
    return (k >= u'カ' && k <= u'チ' && (k - u'カ') % 2 == 0) || (k >= u'ツ' && k <= u'ト' && (k - u'ツ') % 2 == 0) ||
           takes_semi_voiced(k);
}

}  // namespace

char16_t full_width_kana(char16_t c) { return is_half_width_kana(c) ? full_forms[c - 0xFF61] : c; }

char16_t with_voiced_mark(char16_t k, char16_t mark) {
    if (mark == 0xFF9E) {
        if (k == u'ウ') return u'ヴ';
        return takes_voiced(k) ? static_cast<char16_t>(k + 1) : 0;
    }
    if (mark == 0xFF9F) return takes_semi_voiced(k) ? static_cast<char16_t>(k + 2) : 0;
    return 0;
}

char16_t full_width_kana_at(std::u16string_view text, size_t i, size_t& units) {
    const char16_t base = full_width_kana(text[i]);
    units = 1;
    if (i + 1 < text.size() && is_half_width_voiced_mark(text[i + 1]) && !is_half_width_voiced_mark(text[i]))
        if (const char16_t joined = with_voiced_mark(base, text[i + 1])) {
            units = 2;
            return joined;
        }
    return base;
}

}  // namespace qv
