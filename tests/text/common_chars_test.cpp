#include "text/common_chars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "encoding/cp932.h"

namespace qv {
namespace {

struct bytes_row {
    const char* from;  // code page 932
    const char* to;
};

// Every conversion of Make Common with the bytes it must give, as Windows writes them.
// clang-format off
constexpr bytes_row conversions[] = {
    {"\x87\x40", "(1)"},  // ①
    {"\x87\x41", "(2)"},  // ②
    {"\x87\x42", "(3)"},  // ③
    {"\x87\x43", "(4)"},  // ④
    {"\x87\x44", "(5)"},  // ⑤
    {"\x87\x45", "(6)"},  // ⑥
    {"\x87\x46", "(7)"},  // ⑦
    {"\x87\x47", "(8)"},  // ⑧
    {"\x87\x48", "(9)"},  // ⑨
    {"\x87\x49", "(10)"},  // ⑩
    {"\x87\x4A", "(11)"},  // ⑪
    {"\x87\x4B", "(12)"},  // ⑫
    {"\x87\x4C", "(13)"},  // ⑬
    {"\x87\x4D", "(14)"},  // ⑭
    {"\x87\x4E", "(15)"},  // ⑮
    {"\x87\x4F", "(16)"},  // ⑯
    {"\x87\x50", "(17)"},  // ⑰
    {"\x87\x51", "(18)"},  // ⑱
    {"\x87\x52", "(19)"},  // ⑲
    {"\x87\x53", "(20)"},  // ⑳
    {"\x87\x54", "I"},  // Ⅰ
    {"\x87\x55", "II"},  // Ⅱ
    {"\x87\x56", "III"},  // Ⅲ
    {"\x87\x57", "IV"},  // Ⅳ
    {"\x87\x58", "V"},  // Ⅴ
    {"\x87\x59", "VI"},  // Ⅵ
    {"\x87\x5A", "VII"},  // Ⅶ
    {"\x87\x5B", "VIII"},  // Ⅷ
    {"\x87\x5C", "IX"},  // Ⅸ
    {"\x87\x5D", "X"},  // Ⅹ
    {"\xEE\xEF", "i"},  // ⅰ
    {"\xEE\xF0", "ii"},  // ⅱ
    {"\xEE\xF1", "iii"},  // ⅲ
    {"\xEE\xF2", "iv"},  // ⅳ
    {"\xEE\xF3", "v"},  // ⅴ
    {"\xEE\xF4", "vi"},  // ⅵ
    {"\xEE\xF5", "vii"},  // ⅶ
    {"\xEE\xF6", "viii"},  // ⅷ
    {"\xEE\xF7", "ix"},  // ⅸ
    {"\xEE\xF8", "x"},  // ⅹ
    {"\x87\x5F", "\x83\x7E\x83\x8A"},  // ㍉
    {"\x87\x60", "\x83\x4C\x83\x8D"},  // ㌔
    {"\x87\x61", "\x83\x5A\x83\x93\x83\x60"},  // ㌢
    {"\x87\x62", "\x83\x81\x81\x5B\x83\x67\x83\x8B"},  // ㍍
    {"\x87\x63", "\x83\x4F\x83\x89\x83\x80"},  // ㌘
    {"\x87\x64", "\x83\x67\x83\x93"},  // ㌧
    {"\x87\x65", "\x83\x41\x81\x5B\x83\x8B"},  // ㌃
    {"\x87\x66", "\x83\x77\x83\x4E\x83\x5E\x81\x5B\x83\x8B"},  // ㌶
    {"\x87\x67", "\x83\x8A\x83\x62\x83\x67\x83\x8B"},  // ㍑
    {"\x87\x68", "\x83\x8F\x83\x62\x83\x67"},  // ㍗
    {"\x87\x69", "\x83\x4A\x83\x8D\x83\x8A\x81\x5B"},  // ㌍
    {"\x87\x6A", "\x83\x68\x83\x8B"},  // ㌦
    {"\x87\x6B", "\x83\x5A\x83\x93\x83\x67"},  // ㌣
    {"\x87\x6C", "\x83\x70\x81\x5B\x83\x5A\x83\x93\x83\x67"},  // ㌫
    {"\x87\x6D", "\x83\x7E\x83\x8A\x83\x6F\x81\x5B\x83\x8B"},  // ㍊
    {"\x87\x6E", "\x83\x79\x81\x5B\x83\x57"},  // ㌻
    {"\x87\x6F", "mm"},  // ㎜
    {"\x87\x70", "cm"},  // ㎝
    {"\x87\x71", "km"},  // ㎞
    {"\x87\x72", "mg"},  // ㎎
    {"\x87\x73", "kg"},  // ㎏
    {"\x87\x74", "cc"},  // ㏄
    {"\x87\x75", "m2"},  // ㎡
    {"\x87\x7E", "\x95\xBD\x90\xAC"},  // ㍻
    {"\x87\x80", "\x81\x67"},  // 〝
    {"\x87\x81", "\x81\x68"},  // 〟
    {"\x87\x82", "No."},  // №
    {"\x87\x83", "K.K."},  // ㏍
    {"\x87\x84", "TEL"},  // ℡
    {"\x87\x85", "\x28\x8F\xE3\x29"},  // ㊤
    {"\x87\x86", "\x28\x92\x86\x29"},  // ㊥
    {"\x87\x87", "\x28\x89\xBA\x29"},  // ㊦
    {"\x87\x88", "\x28\x8D\xB6\x29"},  // ㊧
    {"\x87\x89", "\x28\x89\x45\x29"},  // ㊨
    {"\x87\x8A", "\x28\x8A\x94\x29"},  // ㈱
    {"\x87\x8B", "\x28\x97\x4C\x29"},  // ㈲
    {"\x87\x8C", "\x28\x91\xE3\x29"},  // ㈹
    {"\x87\x8D", "\x96\xBE\x8E\xA1"},  // ㍾
    {"\x87\x8E", "\x91\xE5\x90\xB3"},  // ㍽
    {"\x87\x8F", "\x8F\xBA\x98\x61"},  // ㍼
    {"\x87\x94", "\x83\xB0"},  // ∑
    {"\xEE\xFA", "\x81\x62"},  // ￤
    {"\xEE\xFB", "\x81\x66"},  // ＇
    {"\xEE\xFC", "\x81\x68"},  // ＂
    {"\xA1", "\x81\x42"},  // ｡
    {"\xA2", "\x81\x75"},  // ｢
    {"\xA3", "\x81\x76"},  // ｣
    {"\xA4", "\x81\x41"},  // ､
    {"\xA5", "\x81\x45"},  // ･
    {"\xA6", "\x83\x92"},  // ｦ
    {"\xA7", "\x83\x40"},  // ｧ
    {"\xA8", "\x83\x42"},  // ｨ
    {"\xA9", "\x83\x44"},  // ｩ
    {"\xAA", "\x83\x46"},  // ｪ
    {"\xAB", "\x83\x48"},  // ｫ
    {"\xAC", "\x83\x83"},  // ｬ
    {"\xAD", "\x83\x85"},  // ｭ
    {"\xAE", "\x83\x87"},  // ｮ
    {"\xAF", "\x83\x62"},  // ｯ
    {"\xB0", "\x81\x5B"},  // ｰ
    {"\xB1", "\x83\x41"},  // ｱ
    {"\xB2", "\x83\x43"},  // ｲ
    {"\xB3", "\x83\x45"},  // ｳ
    {"\xB4", "\x83\x47"},  // ｴ
    {"\xB5", "\x83\x49"},  // ｵ
    {"\xB6", "\x83\x4A"},  // ｶ
    {"\xB7", "\x83\x4C"},  // ｷ
    {"\xB8", "\x83\x4E"},  // ｸ
    {"\xB9", "\x83\x50"},  // ｹ
    {"\xBA", "\x83\x52"},  // ｺ
    {"\xBB", "\x83\x54"},  // ｻ
    {"\xBC", "\x83\x56"},  // ｼ
    {"\xBD", "\x83\x58"},  // ｽ
    {"\xBE", "\x83\x5A"},  // ｾ
    {"\xBF", "\x83\x5C"},  // ｿ
    {"\xC0", "\x83\x5E"},  // ﾀ
    {"\xC1", "\x83\x60"},  // ﾁ
    {"\xC2", "\x83\x63"},  // ﾂ
    {"\xC3", "\x83\x65"},  // ﾃ
    {"\xC4", "\x83\x67"},  // ﾄ
    {"\xC5", "\x83\x69"},  // ﾅ
    {"\xC6", "\x83\x6A"},  // ﾆ
    {"\xC7", "\x83\x6B"},  // ﾇ
    {"\xC8", "\x83\x6C"},  // ﾈ
    {"\xC9", "\x83\x6D"},  // ﾉ
    {"\xCA", "\x83\x6E"},  // ﾊ
    {"\xCB", "\x83\x71"},  // ﾋ
    {"\xCC", "\x83\x74"},  // ﾌ
    {"\xCD", "\x83\x77"},  // ﾍ
    {"\xCE", "\x83\x7A"},  // ﾎ
    {"\xCF", "\x83\x7D"},  // ﾏ
    {"\xD0", "\x83\x7E"},  // ﾐ
    {"\xD1", "\x83\x80"},  // ﾑ
    {"\xD2", "\x83\x81"},  // ﾒ
    {"\xD3", "\x83\x82"},  // ﾓ
    {"\xD4", "\x83\x84"},  // ﾔ
    {"\xD5", "\x83\x86"},  // ﾕ
    {"\xD6", "\x83\x88"},  // ﾖ
    {"\xD7", "\x83\x89"},  // ﾗ
    {"\xD8", "\x83\x8A"},  // ﾘ
    {"\xD9", "\x83\x8B"},  // ﾙ
    {"\xDA", "\x83\x8C"},  // ﾚ
    {"\xDB", "\x83\x8D"},  // ﾛ
    {"\xDC", "\x83\x8F"},  // ﾜ
    {"\xDD", "\x83\x93"},  // ﾝ
    {"\xDE", "\x81\x4A"},  // ﾞ
    {"\xDF", "\x81\x4B"},  // ﾟ
    {"\xB3\xDE", "\x83\x94"},  // ｳﾞ
    {"\xB6\xDE", "\x83\x4B"},  // ｶﾞ
    {"\xB7\xDE", "\x83\x4D"},  // ｷﾞ
    {"\xB8\xDE", "\x83\x4F"},  // ｸﾞ
    {"\xB9\xDE", "\x83\x51"},  // ｹﾞ
    {"\xBA\xDE", "\x83\x53"},  // ｺﾞ
    {"\xBB\xDE", "\x83\x55"},  // ｻﾞ
    {"\xBC\xDE", "\x83\x57"},  // ｼﾞ
    {"\xBD\xDE", "\x83\x59"},  // ｽﾞ
    {"\xBE\xDE", "\x83\x5B"},  // ｾﾞ
    {"\xBF\xDE", "\x83\x5D"},  // ｿﾞ
    {"\xC0\xDE", "\x83\x5F"},  // ﾀﾞ
    {"\xC1\xDE", "\x83\x61"},  // ﾁﾞ
    {"\xC2\xDE", "\x83\x64"},  // ﾂﾞ
    {"\xC3\xDE", "\x83\x66"},  // ﾃﾞ
    {"\xC4\xDE", "\x83\x68"},  // ﾄﾞ
    {"\xCA\xDE", "\x83\x6F"},  // ﾊﾞ
    {"\xCA\xDF", "\x83\x70"},  // ﾊﾟ
    {"\xCB\xDE", "\x83\x72"},  // ﾋﾞ
    {"\xCB\xDF", "\x83\x73"},  // ﾋﾟ
    {"\xCC\xDE", "\x83\x75"},  // ﾌﾞ
    {"\xCC\xDF", "\x83\x76"},  // ﾌﾟ
    {"\xCD\xDE", "\x83\x78"},  // ﾍﾞ
    {"\xCD\xDF", "\x83\x79"},  // ﾍﾟ
    {"\xCE\xDE", "\x83\x7B"},  // ﾎﾞ
    {"\xCE\xDF", "\x83\x7C"},  // ﾎﾟ
    {"\x82\x4F", "0"},  // ０
    {"\x82\x50", "1"},  // １
    {"\x82\x51", "2"},  // ２
    {"\x82\x52", "3"},  // ３
    {"\x82\x53", "4"},  // ４
    {"\x82\x54", "5"},  // ５
    {"\x82\x55", "6"},  // ６
    {"\x82\x56", "7"},  // ７
    {"\x82\x57", "8"},  // ８
    {"\x82\x58", "9"},  // ９
    {"\x82\x60", "A"},  // Ａ
    {"\x82\x61", "B"},  // Ｂ
    {"\x82\x62", "C"},  // Ｃ
    {"\x82\x63", "D"},  // Ｄ
    {"\x82\x64", "E"},  // Ｅ
    {"\x82\x65", "F"},  // Ｆ
    {"\x82\x66", "G"},  // Ｇ
    {"\x82\x67", "H"},  // Ｈ
    {"\x82\x68", "I"},  // Ｉ
    {"\x82\x69", "J"},  // Ｊ
    {"\x82\x6A", "K"},  // Ｋ
    {"\x82\x6B", "L"},  // Ｌ
    {"\x82\x6C", "M"},  // Ｍ
    {"\x82\x6D", "N"},  // Ｎ
    {"\x82\x6E", "O"},  // Ｏ
    {"\x82\x6F", "P"},  // Ｐ
    {"\x82\x70", "Q"},  // Ｑ
    {"\x82\x71", "R"},  // Ｒ
    {"\x82\x72", "S"},  // Ｓ
    {"\x82\x73", "T"},  // Ｔ
    {"\x82\x74", "U"},  // Ｕ
    {"\x82\x75", "V"},  // Ｖ
    {"\x82\x76", "W"},  // Ｗ
    {"\x82\x77", "X"},  // Ｘ
    {"\x82\x78", "Y"},  // Ｙ
    {"\x82\x79", "Z"},  // Ｚ
    {"\x82\x81", "a"},  // ａ
    {"\x82\x82", "b"},  // ｂ
    {"\x82\x83", "c"},  // ｃ
    {"\x82\x84", "d"},  // ｄ
    {"\x82\x85", "e"},  // ｅ
    {"\x82\x86", "f"},  // ｆ
    {"\x82\x87", "g"},  // ｇ
    {"\x82\x88", "h"},  // ｈ
    {"\x82\x89", "i"},  // ｉ
    {"\x82\x8A", "j"},  // ｊ
    {"\x82\x8B", "k"},  // ｋ
    {"\x82\x8C", "l"},  // ｌ
    {"\x82\x8D", "m"},  // ｍ
    {"\x82\x8E", "n"},  // ｎ
    {"\x82\x8F", "o"},  // ｏ
    {"\x82\x90", "p"},  // ｐ
    {"\x82\x91", "q"},  // ｑ
    {"\x82\x92", "r"},  // ｒ
    {"\x82\x93", "s"},  // ｓ
    {"\x82\x94", "t"},  // ｔ
    {"\x82\x95", "u"},  // ｕ
    {"\x82\x96", "v"},  // ｖ
    {"\x82\x97", "w"},  // ｗ
    {"\x82\x98", "x"},  // ｘ
    {"\x82\x99", "y"},  // ｙ
    {"\x82\x9A", "z"},  // ｚ
};
// clang-format on

std::string converted(std::string_view bytes, bool ascii_width) {
    const std::u16string text = decode_cp932(bytes);
    return encode_cp932(with_changes(text, make_common(text, ascii_width).changes));
}

TEST(MakeCommon, EveryConversionGivesItsBytes) {
    for (const bytes_row& row : conversions) EXPECT_EQ(converted(row.from, true), row.to) << row.from;
}

TEST(MakeCommon, EveryRowOfTheTableIsChecked) {
    for (const common_form& form : common_forms()) {
        const std::string from = encode_cp932(form.from);
        // A character with two codes may stand in the list in the other one.
        EXPECT_TRUE(std::any_of(std::begin(conversions), std::end(conversions),
                                [&](const bytes_row& row) { return decode_cp932(row.from) == form.from; }))
            << from;
        // What goes in is what the marks show; what comes out is never marked.
        if (!form.ascii_width) {
            EXPECT_TRUE(is_machine_dependent(form.from[0])) << from;
        }
        for (const char16_t c : form.to) EXPECT_FALSE(is_machine_dependent(c)) << from;
        EXPECT_TRUE(fits_cp932(form.to)) << from;
    }
}

TEST(MakeCommon, MachineDependentCharactersAreThoseJisLacks) {
    for (const char16_t c : std::u16string(u"①⑳Ⅲⅰⅹ㍉㌔㎡㍻№㏍℡㈱㊤∮∑∟⊿〝ｱﾞ｡髙﨑德")) EXPECT_TRUE(is_machine_dependent(c)) << int(c);
    // Row 13 also holds these, but row 2 has them too and writing them gives that code.
    for (const char16_t c : std::u16string(u"≒≡∫√⊥∠∵∩∪￢ア亜Aー～")) EXPECT_FALSE(is_machine_dependent(c)) << int(c);
    EXPECT_EQ(decode_cp932("\x87\x90"), u"≒");
    EXPECT_FALSE(is_machine_dependent(decode_cp932("\x87\x90")[0]));
    EXPECT_EQ(count_machine_dependent(u"①と㈱、ｶﾞ。𠮷"), 4u);
}

TEST(MakeCommon, KanjiWithoutACommonFormAreNamedAndKept) {
    const std::u16string text = u"髙橋と﨑と髙と①";
    const common_changes c = make_common(text, false);
    EXPECT_EQ(c.left, (std::vector<char16_t>{u'髙', u'﨑'}));
    EXPECT_EQ(c.left_count, 3u);
    EXPECT_EQ(with_changes(text, c.changes), u"髙橋と﨑と髙と(1)");
}

TEST(MakeCommon, FullWidthLettersAndDigitsOnlyWhenAsked) {
    const std::u16string text = u"ＡＢＣ１２３ｶﾞ";
    EXPECT_EQ(with_changes(text, make_common(text, false).changes), u"ＡＢＣ１２３ガ");
    EXPECT_EQ(with_changes(text, make_common(text, true).changes), u"ABC123ガ");
}

TEST(MakeCommon, AMarkThatJoinsNothingStandsAlone) {
    // ヷ is no character of the code page: ﾜﾞ is written as two.
    const std::u16string text = u"ﾜﾞﾞｱ";
    EXPECT_EQ(with_changes(text, make_common(text, false).changes), u"ワ゛゛ア");
}

}  // namespace
}  // namespace qv
