/*
 * Checks the blanks that centre a selection in a width W: half of what W leaves over, with exact
 * halves rounded to the even neighbour. A parameterised suite runs whole selections through
 * centered_text at width 60, and plain tests check the column count and the indent on their own.
 * The count differs from the one in width_columns, and one test holds the two apart.
 */
#include "text/centering.h"

#include "text/reformat_width.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace qv {
namespace {

std::u16string blanks(size_t n) { return std::u16string(n, u' '); }

struct centering_case {
    const char* behaviour;
    std::u16string selection;
    std::u16string expected;
};

// Test names show the behaviour, not the bytes of the case.
void PrintTo(const centering_case& c, std::ostream* os) { *os << c.behaviour; }

class CenteringAtSixty : public ::testing::TestWithParam<centering_case> {};

TEST_P(CenteringAtSixty, IndentsTheSelection) {
    const centering_case& c = GetParam();
    // A negative indent adds nothing: 62 columns give (60 - 62) / 2 = -1 and the text comes back
    // as it was, while 61 give -0.5, which rounds to 0. The line break in the two-line case counts
    // 2, so its 6 columns give 27 blanks, put before the first line alone.
    EXPECT_EQ(centered_text(c.selection, 60), c.expected) << c.behaviour;
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, CenteringAtSixty,
    ::testing::Values(
        centering_case{"5 characters: 27.5 gives 28 blanks", u"abcde", blanks(28) + u"abcde"},
        centering_case{"6 characters: 27 blanks", u"abcdef", blanks(27) + u"abcdef"},
        centering_case{"3 characters: 28.5 gives 28 blanks", u"abc", blanks(28) + u"abc"},
        centering_case{"W + 1 columns: -0.5 gives no blank", std::u16string(61, u'x'), std::u16string(61, u'x')},
        centering_case{"an empty selection gives 30 blanks", u"", blanks(30)},
        centering_case{"W + 2 columns come back unchanged", std::u16string(62, u'x'), std::u16string(62, u'x')},
        centering_case{"a far too wide selection comes back unchanged", std::u16string(500, u'x') + u"漢",
                       std::u16string(500, u'x') + u"漢"},
        centering_case{"blanks before the first line only; line breaks count 1 each", u"ab\r\ncd",
                       blanks(27) + u"ab\r\ncd"},
        centering_case{"Japanese counts 2", u"あいう", blanks(27) + u"あいう"},
        centering_case{"blanks in the selection are kept and counted", u"  ab  ", blanks(27) + u"  ab  "},
        centering_case{"a surrogate pair is one character of 2", u"😀", blanks(29) + u"😀"}),
    [](const ::testing::TestParamInfo<centering_case>& info) { return "case" + std::to_string(info.index); });

TEST(Centering, CountsOneColumnUpToU00FFAndTwoAbove) {
    EXPECT_EQ(centering_width(u""), 0);
    // The length 3 is given because the literal starts with U+0000, where a view built from the
    // pointer alone would end.
    EXPECT_EQ(centering_width(std::u16string_view(u"\u0000\u007F\u00FF", 3)), 3);
    EXPECT_EQ(centering_width(u"\u0100"), 2);
    EXPECT_EQ(centering_width(u"\r\n\t"), 3);
    EXPECT_EQ(centering_width(u"é"), 1);
    EXPECT_EQ(centering_width(u"😀😀"), 4);
    EXPECT_EQ(centering_width(u"\xD800"), 2);  // a lone surrogate is one character above U+00FF
}

TEST(Centering, CountsApartFromWidth) {
    // § is double-byte in code page 932 but below U+0100; half-width katakana the other way.
    EXPECT_EQ(centering_width(u"§"), 1);
    EXPECT_EQ(width_columns(U'§'), 2);
    EXPECT_EQ(centering_width(u"ｱ"), 2);
    EXPECT_EQ(width_columns(U'ｱ'), 1);
}

TEST(Centering, IndentRoundsHalfToEven) {
    struct row { int W; std::int64_t w; std::int64_t n; };
    // At W = 60, w = 5 gives 27.5 and w = 3 gives 28.5, and both become 28. The same holds below
    // zero: 63 and 65 columns give -1.5 and -2.5, and both become -2.
    for (row r : {row{60, 5, 28}, row{60, 6, 27}, row{60, 3, 28}, row{60, 61, 0}, row{60, 62, -1},
                  row{60, 63, -2}, row{60, 64, -2}, row{60, 65, -2}, row{60, 0, 30}, row{61, 0, 30},
                  row{63, 0, 32}, row{10, 9, 0}, row{10, 7, 2}, row{32767, 0, 16384}, row{32767, 2, 16382}})
        EXPECT_EQ(centering_indent(r.W, r.w), r.n) << "W = " << r.W << ", w = " << r.w;
}

}  // namespace
}  // namespace qv
