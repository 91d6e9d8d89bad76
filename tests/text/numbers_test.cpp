/*
 * Checks how numbers are written out, with a leading blank or minus sign from number_text and bare
 * from count_text, and how typed_number normalises typed ones.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

TEST(Numbers, NumbersGetABlankOrASign) {
    EXPECT_EQ(number_text(1), u" 1");
    EXPECT_EQ(number_text(0), u" 0");
    EXPECT_EQ(number_text(-1), u"-1");
    EXPECT_EQ(number_text(16777215), u" 16777215");
    // The literal is right only for a 64-bit long, whose smallest value has no positive
    // counterpart.
    if constexpr (sizeof(long) == 8) {
        EXPECT_EQ(number_text(std::numeric_limits<long>::min()), u"-9223372036854775808");
    }
    EXPECT_EQ(count_text(0), u"0");
    EXPECT_EQ(count_text(12), u"12");
}

TEST(Numbers, TypedNumbersComeInHalfWidthForm) {
    struct Case {
        std::u16string_view typed, number;
    } table[] = {
        {u"７２", u"72"},          {u"１２．５", u"12.5"},   {u" 72 ", u"72"},
        {u"\u3000７２\u3000", u"72"}, {u"－５", u"-5"},      {u"7 2", u"7 2"},
        {u"abc", u"abc"},          {u"", u""},               {u"\u3000", u""},
    };
    // Blanks go only at the ends; 7 2 keeps its inner one.
    for (const Case& c : table) EXPECT_EQ(typed_number(c.typed), c.number);
}

}  // namespace
}  // namespace qv
