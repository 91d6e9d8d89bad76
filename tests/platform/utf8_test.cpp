/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, and the search for the point up
 * to which a buffer holds whole sequences.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Utf8, ConvertsBothWaysAndRefusesWhatIsNoUtf8) {
    EXPECT_EQ(utf8_bytes(u"a\u00E9\u30E1\U0001F600"), "a\xC3\xA9\xE3\x83\xA1\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8_text("a\xC3\xA9\xE3\x83\xA1\xF0\x9F\x98\x80"), u"a\u00E9\u30E1\U0001F600");
    // Each refused byte gives its own U+FFFD: the three bytes ED A0 80 become three marks, not
    // one.
    struct Case {
        const char* bytes;
        const char16_t* text;
    } bad[] = {
        {"\xFF", u"\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},          // an overlong "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xE3\x83", u"\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
    };
    for (const Case& c : bad) EXPECT_EQ(utf8_text(c.bytes), c.text) << c.bytes;
}

// Only a sequence that more bytes could complete is held back: in "a\xE3\x83" E3 needs two bytes
// after it and has one, so the prefix is 1.
TEST(Utf8, WholePrefixStopsBeforeACutSequence) {
    struct Case {
        std::string bytes;
        size_t whole;
    } table[] = {
        {"", 0},
        {"ab", 2},
        {"a\xE3\x83\xA1", 4},
        {"a\xE3\x83", 1},
        {"a\xE3", 1},
        {"a\xF0\x9F\x98", 1},
        {"\x80\x80", 2},  // no lead byte to wait for: the reader turns it into U+FFFD
    };
    for (const Case& c : table) EXPECT_EQ(utf8_whole_prefix(c.bytes), c.whole) << c.bytes;
}

}  // namespace
}  // namespace qv
