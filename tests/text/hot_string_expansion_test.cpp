/*
 * Checks how a hot string is expanded: % fields take date and time from the clock, ASCII letters
 * become upper case and a CR LF is added. Two tests set a fixed reading through the fixture; the
 * last sets none and so checks only the shape of the texts.
 */
#include "text/hot_string_expansion.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace qv {
namespace {

class HotStringExpansion : public ::testing::Test {
protected:
    // A reading left set would carry over into the next test.
    void TearDown() override { set_clock({}); }
    void set(clock_reading r) {
        set_clock([r] { return r; });
    }
};

TEST_F(HotStringExpansion, FillsFieldsAndUpperCases) {
    set({1996, 12, 14, 11, 33, 58});
    struct Case {
        std::u16string text, result;
    } table[] = {
        {u"Hello", u"HELLO\r\n"},
        {u"", u"\r\n"},
        {u"%Y/%M/%D %H:%F", u"96/12/14 11:58\r\n"},
        {u"%y%m%d", u"961214\r\n"},
        {u"A%\\B", u"A\r\nB\r\n"},
        {u"%%Y", u"%96\r\n"},
        {u"100%", u"100%\r\n"},
        {u"%q", u"%Q\r\n"},
        {u"\u65E5\u4ED8 %d\u65E5", u"\u65E5\u4ED8 14\u65E5\r\n"},
        {u"\uFF41\u00E9", u"\uFF41\u00E9\r\n"},  // only ASCII letters change case
        {u"%\U0001F600", u"%\U0001F600\r\n"},    // a surrogate pair stays whole
    };
    // %%Y gives %96: the first % starts no field and stays, the second begins %Y. %F takes the
    // last value of the reading, 58 and not 33.
    for (const Case& c : table) EXPECT_EQ(expand_hot_string(c.text), c.result);
}

TEST_F(HotStringExpansion, FieldsAlwaysHaveTwoDigits) {
    set({1996, 1, 5, 9, 7, 42});
    EXPECT_EQ(expand_hot_string(u"%M %D %H %F"), u"01 05 09 42\r\n");
}

TEST_F(HotStringExpansion, SystemClockGivesTextsOfTheRightShape) {
    std::u16string date = clock_date_text(), time = clock_time_text();
    ASSERT_EQ(date.size(), 10u);
    EXPECT_EQ(date[4], u'-');
    ASSERT_EQ(time.size(), 8u);
    EXPECT_EQ(time[2], u':');
}

}  // namespace
}  // namespace qv
