/*
 * Checks text search through one table that pairs a pattern and its options with the ranges
 * expected in the text, then checks stepping from a given place and the escapes of the pattern
 * field. Matching may treat case, width or kana as one. The ranges still count UTF-16 units of the
 * text as it was given, so a match can be longer or shorter than its pattern.
 */
#include "text/text_search.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr search_options plain{};
constexpr search_options with_case{.match_case = true};
constexpr search_options width{.width_as_one = true};
constexpr search_options width_and_case{.match_case = true, .width_as_one = true};
constexpr search_options kana{.kana_as_one = true};
constexpr search_options width_and_kana{.width_as_one = true, .kana_as_one = true};

struct search_case {
    const char* behaviour;
    std::u16string text;
    std::u16string pattern;
    search_options options;
    std::vector<text_range> found;
};

void PrintTo(const search_case& c, std::ostream* os) { *os << c.behaviour; }

class Search : public ::testing::TestWithParam<search_case> {};

TEST_P(Search, FindsEveryMatchInTheOriginalText) {
    const search_case& c = GetParam();
    EXPECT_EQ(text_search(c.pattern, c.options).all(c.text), c.found) << c.behaviour;
}

// With width as one, ｶﾞ is two units but one character: ｶﾞｲﾄﾞ is found as {4, 5} for a pattern of
// three, and カ is found in ｶﾞｶ only at 2. CR LF counts as one line end, so b\ncd\n covers 1 + 2 +
// 2 + 2 = 7 units.
INSTANTIATE_TEST_SUITE_P(
    Options, Search,
    ::testing::Values(
        search_case{"case is ignored unless asked", u"Hello hello HELLO", u"hello", plain, {{0, 5}, {6, 5}, {12, 5}}},
        search_case{"match case", u"Hello hello HELLO", u"hello", with_case, {{6, 5}}},
        search_case{"full width is apart without the option", u"ＡＢＣ ABC", u"abc", plain, {{4, 3}}},
        search_case{"full-width letters as half-width", u"ＡＢＣ ABC", u"abc", width, {{0, 3}, {4, 3}}},
        search_case{"full-width digits as half-width", u"１２ 12 ３", u"12", width, {{0, 2}, {3, 2}}},
        search_case{"width keeps case when asked", u"ＡＢＣ ａｂｃ", u"abc", width_and_case, {{4, 3}}},
        search_case{"half-width katakana with voiced marks joined", u"ガイド ｶﾞｲﾄﾞ", u"ガイド", width,
                    {{0, 3}, {4, 5}}},
        search_case{"a half-width pattern finds full width", u"ガイドとｶﾞｲﾄﾞ", u"ｶﾞｲﾄﾞ", width, {{0, 3}, {4, 5}}},
        search_case{"semi-voiced marks and the long vowel", u"ﾊﾟｰﾃｨｰ", u"パーティー", width, {{0, 6}}},
        search_case{"no match inside a joined character", u"ｶﾞｶ", u"カ", width, {{2, 1}}},
        search_case{"width alone keeps kana apart", u"ｶﾅ かな", u"かな", width, {{3, 2}}},
        search_case{"hiragana as katakana", u"かな カナ ｶﾅ", u"かな", kana, {{0, 2}, {3, 2}}},
        search_case{"hiragana, katakana and half width as one", u"かな カナ ｶﾅ", u"かな", width_and_kana,
                    {{0, 2}, {3, 2}, {6, 2}}},
        search_case{"voiced hiragana finds half-width katakana", u"ｶﾞｲﾄﾞ", u"がいど", width_and_kana, {{0, 5}}},
        search_case{"a line end across CR LF", u"ab\r\ncd\r\n", u"b\ncd\n", plain, {{1, 7}}},
        search_case{"a line end as the editor holds it", u"ab\u2029cd", u"b\ncd", plain, {{1, 4}}},
        search_case{"matches do not overlap", u"aaaa", u"aa", plain, {{0, 2}, {2, 2}}},
        search_case{"nothing found", u"かな", u"カナ", plain, {}},
        search_case{"an empty pattern finds nothing", u"abc", u"", plain, {}}));

// The search does not wrap round: next from 7 and previous from 0 find nothing. previous leaves
// out a match that starts at the place itself, so from 3 it gives the one at 0.
TEST(Search, NextAndPreviousStartFromThePlaceGiven) {
    const text_search s(u"ab", plain);
    const std::u16string text = u"ab-ab-ab";
    EXPECT_EQ(s.next(text, 1), (text_range{3, 2}));
    EXPECT_EQ(s.next(text, 7), std::nullopt);
    EXPECT_EQ(s.previous(text, 6), (text_range{3, 2}));
    EXPECT_EQ(s.previous(text, 3), (text_range{0, 2}));
    EXPECT_EQ(s.previous(text, 0), std::nullopt);
}

TEST(Search, TheFieldWritesALineEndAsBackslashN) {
    // A doubled backslash stands for one and keeps the n after it a letter; a backslash before
    // another character or at the end stays as it is.
    EXPECT_EQ(pattern_text(u"a\\nb"), u"a\nb");
    EXPECT_EQ(pattern_text(u"a\\\\nb"), u"a\\nb");
    EXPECT_EQ(pattern_text(u"C:\\mail\\"), u"C:\\mail\\");
}

}  // namespace
}  // namespace qv
