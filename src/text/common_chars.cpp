#include "text/common_chars.h"

#include <algorithm>
#include <array>
#include <memory>

#include "encoding/cp932.h"
#include "text/kana_width.h"

namespace qv {

namespace {

// clang-format off
constexpr common_form forms[] = {
    {u"①", u"(1)"},
    {u"②", u"(2)"},
    {u"③", u"(3)"},
    {u"④", u"(4)"},
    {u"⑤", u"(5)"},
    {u"⑥", u"(6)"},
    {u"⑦", u"(7)"},
    {u"⑧", u"(8)"},
    {u"⑨", u"(9)"},
    {u"⑩", u"(10)"},
    {u"⑪", u"(11)"},
    {u"⑫", u"(12)"},
    {u"⑬", u"(13)"},
    {u"⑭", u"(14)"},
    {u"⑮", u"(15)"},
    {u"⑯", u"(16)"},
    {u"⑰", u"(17)"},
    {u"⑱", u"(18)"},
    {u"⑲", u"(19)"},
    {u"⑳", u"(20)"},
    {u"Ⅰ", u"I"},
    {u"Ⅱ", u"II"},
    {u"Ⅲ", u"III"},
    {u"Ⅳ", u"IV"},
    {u"Ⅴ", u"V"},
    {u"Ⅵ", u"VI"},
    {u"Ⅶ", u"VII"},
    {u"Ⅷ", u"VIII"},
    {u"Ⅸ", u"IX"},
    {u"Ⅹ", u"X"},
    {u"ⅰ", u"i"},
    {u"ⅱ", u"ii"},
    {u"ⅲ", u"iii"},
    {u"ⅳ", u"iv"},
    {u"ⅴ", u"v"},
    {u"ⅵ", u"vi"},
    {u"ⅶ", u"vii"},
    {u"ⅷ", u"viii"},
    {u"ⅸ", u"ix"},
    {u"ⅹ", u"x"},
    {u"㍉", u"ミリ"},
    {u"㌔", u"キロ"},
    {u"㌢", u"センチ"},
    {u"㍍", u"メートル"},
    {u"㌘", u"グラム"},
    {u"㌧", u"トン"},
    {u"㌃", u"アール"},
    {u"㌶", u"ヘクタール"},
    {u"㍑", u"リットル"},
    {u"㍗", u"ワット"},
    {u"㌍", u"カロリー"},
    {u"㌦", u"ドル"},
    {u"㌣", u"セント"},
    {u"㌫", u"パーセント"},
    {u"㍊", u"ミリバール"},
    {u"㌻", u"ページ"},
    {u"㎜", u"mm"},
    {u"㎝", u"cm"},
    {u"㎞", u"km"},
    {u"㎎", u"mg"},
    {u"㎏", u"kg"},
    {u"㏄", u"cc"},
    {u"㎡", u"m2"},
    {u"㍻", u"平成"},
    {u"〝", u"“"},
    {u"〟", u"”"},
    {u"№", u"No."},
    {u"㏍", u"K.K."},
    {u"℡", u"TEL"},
    {u"㊤", u"(上)"},
    {u"㊥", u"(中)"},
    {u"㊦", u"(下)"},
    {u"㊧", u"(左)"},
    {u"㊨", u"(右)"},
    {u"㈱", u"(株)"},
    {u"㈲", u"(有)"},
    {u"㈹", u"(代)"},
    {u"㍾", u"明治"},
    {u"㍽", u"大正"},
    {u"㍼", u"昭和"},
    {u"∑", u"Σ"},
    {u"￤", u"｜"},
    {u"＇", u"’"},
    {u"＂", u"”"},
    {u"｡", u"。"},
    {u"｢", u"「"},
    {u"｣", u"」"},
    {u"､", u"、"},
    {u"･", u"・"},
    {u"ｦ", u"ヲ"},
    {u"ｧ", u"ァ"},
    {u"ｨ", u"ィ"},
    {u"ｩ", u"ゥ"},
    {u"ｪ", u"ェ"},
    {u"ｫ", u"ォ"},
    {u"ｬ", u"ャ"},
    {u"ｭ", u"ュ"},
    {u"ｮ", u"ョ"},
    {u"ｯ", u"ッ"},
    {u"ｰ", u"ー"},
    {u"ｱ", u"ア"},
    {u"ｲ", u"イ"},
    {u"ｳ", u"ウ"},
    {u"ｴ", u"エ"},
    {u"ｵ", u"オ"},
    {u"ｶ", u"カ"},
    {u"ｷ", u"キ"},
    {u"ｸ", u"ク"},
    {u"ｹ", u"ケ"},
    {u"ｺ", u"コ"},
    {u"ｻ", u"サ"},
    {u"ｼ", u"シ"},
    {u"ｽ", u"ス"},
    {u"ｾ", u"セ"},
    {u"ｿ", u"ソ"},
    {u"ﾀ", u"タ"},
    {u"ﾁ", u"チ"},
    {u"ﾂ", u"ツ"},
    {u"ﾃ", u"テ"},
    {u"ﾄ", u"ト"},
    {u"ﾅ", u"ナ"},
    {u"ﾆ", u"ニ"},
    {u"ﾇ", u"ヌ"},
    {u"ﾈ", u"ネ"},
    {u"ﾉ", u"ノ"},
    {u"ﾊ", u"ハ"},
    {u"ﾋ", u"ヒ"},
    {u"ﾌ", u"フ"},
    {u"ﾍ", u"ヘ"},
    {u"ﾎ", u"ホ"},
    {u"ﾏ", u"マ"},
    {u"ﾐ", u"ミ"},
    {u"ﾑ", u"ム"},
    {u"ﾒ", u"メ"},
    {u"ﾓ", u"モ"},
    {u"ﾔ", u"ヤ"},
    {u"ﾕ", u"ユ"},
    {u"ﾖ", u"ヨ"},
    {u"ﾗ", u"ラ"},
    {u"ﾘ", u"リ"},
    {u"ﾙ", u"ル"},
    {u"ﾚ", u"レ"},
    {u"ﾛ", u"ロ"},
    {u"ﾜ", u"ワ"},
    {u"ﾝ", u"ン"},
    {u"ﾞ", u"゛"},
    {u"ﾟ", u"゜"},
    {u"ｳﾞ", u"ヴ"},
    {u"ｶﾞ", u"ガ"},
    {u"ｷﾞ", u"ギ"},
    {u"ｸﾞ", u"グ"},
    {u"ｹﾞ", u"ゲ"},
    {u"ｺﾞ", u"ゴ"},
    {u"ｻﾞ", u"ザ"},
    {u"ｼﾞ", u"ジ"},
    {u"ｽﾞ", u"ズ"},
    {u"ｾﾞ", u"ゼ"},
    {u"ｿﾞ", u"ゾ"},
    {u"ﾀﾞ", u"ダ"},
    {u"ﾁﾞ", u"ヂ"},
    {u"ﾂﾞ", u"ヅ"},
    {u"ﾃﾞ", u"デ"},
    {u"ﾄﾞ", u"ド"},
    {u"ﾊﾞ", u"バ"},
    {u"ﾊﾟ", u"パ"},
    {u"ﾋﾞ", u"ビ"},
    {u"ﾋﾟ", u"ピ"},
    {u"ﾌﾞ", u"ブ"},
    {u"ﾌﾟ", u"プ"},
    {u"ﾍﾞ", u"ベ"},
    {u"ﾍﾟ", u"ペ"},
    {u"ﾎﾞ", u"ボ"},
    {u"ﾎﾟ", u"ポ"},
    {u"０", u"0", true},
    {u"１", u"1", true},
    {u"２", u"2", true},
    {u"３", u"3", true},
    {u"４", u"4", true},
    {u"５", u"5", true},
    {u"６", u"6", true},
    {u"７", u"7", true},
    {u"８", u"8", true},
    {u"９", u"9", true},
    {u"Ａ", u"A", true},
    {u"Ｂ", u"B", true},
    {u"Ｃ", u"C", true},
    {u"Ｄ", u"D", true},
    {u"Ｅ", u"E", true},
    {u"Ｆ", u"F", true},
    {u"Ｇ", u"G", true},
    {u"Ｈ", u"H", true},
    {u"Ｉ", u"I", true},
    {u"Ｊ", u"J", true},
    {u"Ｋ", u"K", true},
    {u"Ｌ", u"L", true},
    {u"Ｍ", u"M", true},
    {u"Ｎ", u"N", true},
    {u"Ｏ", u"O", true},
    {u"Ｐ", u"P", true},
    {u"Ｑ", u"Q", true},
    {u"Ｒ", u"R", true},
    {u"Ｓ", u"S", true},
    {u"Ｔ", u"T", true},
    {u"Ｕ", u"U", true},
    {u"Ｖ", u"V", true},
    {u"Ｗ", u"W", true},
    {u"Ｘ", u"X", true},
    {u"Ｙ", u"Y", true},
    {u"Ｚ", u"Z", true},
    {u"ａ", u"a", true},
    {u"ｂ", u"b", true},
    {u"ｃ", u"c", true},
    {u"ｄ", u"d", true},
    {u"ｅ", u"e", true},
    {u"ｆ", u"f", true},
    {u"ｇ", u"g", true},
    {u"ｈ", u"h", true},
    {u"ｉ", u"i", true},
    {u"ｊ", u"j", true},
    {u"ｋ", u"k", true},
    {u"ｌ", u"l", true},
    {u"ｍ", u"m", true},
    {u"ｎ", u"n", true},
    {u"ｏ", u"o", true},
    {u"ｐ", u"p", true},
    {u"ｑ", u"q", true},
    {u"ｒ", u"r", true},
    {u"ｓ", u"s", true},
    {u"ｔ", u"t", true},
    {u"ｕ", u"u", true},
    {u"ｖ", u"v", true},
    {u"ｗ", u"w", true},
    {u"ｘ", u"x", true},
    {u"ｙ", u"y", true},
    {u"ｚ", u"z", true},
};
// clang-format on

// Per unit: whether it is machine-dependent, and the row that converts it (one unit long), so
// that a scan of a long mail costs a look-up a unit.
struct unit_table {
    std::array<bool, 0x10000> machine_dependent{};
    std::array<short, 0x10000> row{};
    unit_table() {
        row.fill(-1);
        for (size_t u = 0; u < 0x10000; ++u) {
            const auto c = static_cast<char16_t>(u);
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const std::string bytes = encode_cp932(std::u16string_view(&c, 1));
            const auto lead = static_cast<unsigned char>(bytes[0]);
            machine_dependent[u] = bytes.size() == 2 ? lead == 0x87 || lead == 0xED || lead == 0xEE || lead >= 0xFA
                                                     : lead >= 0xA1 && lead <= 0xDF;
        }
        for (size_t i = 0; i < std::size(forms); ++i)
            if (forms[i].from.size() == 1) row[forms[i].from[0]] = static_cast<short>(i);
    }
};

const unit_table& units() {
    static const unit_table table;
    return table;
}

// The row of a half-width katakana with its voiced mark, if the two make one.
const common_form* voiced_form(char16_t base, char16_t mark) {
    for (const common_form& f : forms)
        if (f.from.size() == 2 && f.from[0] == base && f.from[1] == mark) return &f;
    return nullptr;
}

}  // namespace

std::span<const common_form> common_forms() { return forms; }

bool is_machine_dependent(char16_t c) { return units().machine_dependent[c]; }

size_t count_machine_dependent(std::u16string_view text) {
    const unit_table& t = units();
    size_t n = 0;
    for (const char16_t c : text) n += t.machine_dependent[c];
    return n;
}

common_changes make_common(std::u16string_view text, bool ascii_width) {
    const unit_table& t = units();
    common_changes out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (!t.machine_dependent[c] && !(ascii_width && t.row[c] >= 0)) continue;
        if (is_half_width_kana(c) && i + 1 < text.size() && is_half_width_voiced_mark(text[i + 1]))
            if (const common_form* f = voiced_form(c, text[i + 1])) {
                out.changes.push_back({i, 2, f->to});
                ++i;
                continue;
            }
        if (const short r = t.row[c]; r >= 0) {
            if (!forms[r].ascii_width || ascii_width) out.changes.push_back({i, 1, forms[r].to});
            continue;
        }
        ++out.left_count;
        if (std::find(out.left.begin(), out.left.end(), c) == out.left.end()) out.left.push_back(c);
    }
    return out;
}

}  // namespace qv
