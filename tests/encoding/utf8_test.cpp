#include "encoding/utf8.h"

#include <gtest/gtest.h>

#include "encoding/utf16.h"

namespace qv {
namespace {

// Kept bytes beside characters: raw, a kept byte of 0x80 or above goes back as itself (and may
// join its neighbours); as units, every kept byte comes back as the very unit it was.
TEST(Utf8, KeptBytesGoRawForNamesAndAsUnitsForCopies) {
    struct Case {
        std::u16string text;
        std::string raw;
        std::string units;
    } table[] = {
        {u"a\u3042", "a\xE3\x81\x82", "a\xE3\x81\x82"},
        {std::u16string{u'x', kept_byte_unit(0xFF)}, "x\xFF", "x\xED\xB3\xBF"},
        {std::u16string{kept_byte_unit(0x41)}, "\xEF\xBF\xBD", "\xED\xB1\x81"},
        {std::u16string{kept_byte_unit(0xE3), u'\x81'}, "\xE3\xC2\x81", "\xED\xB3\xA3\xC2\x81"},
        {u"\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {std::u16string{u'\xD83D'}, "\xEF\xBF\xBD", "\xEF\xBF\xBD"},  // a lone high surrogate
    };
    for (const Case& c : table) {
        std::string raw;
        append_encoded_utf8(raw, c.text);
        EXPECT_EQ(raw, c.raw);
        EXPECT_EQ(utf8_with_kept_units(c.text), c.units);
    }
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(text_with_kept_units(table[i].units), table[i].text) << i;
}

TEST(Utf8, ValidUtf8StopsAtTheFirstByteThatIsNoCharacter) {
    std::u16string out;
    EXPECT_TRUE(append_valid_utf8(out, "a\xE3\x81\x82"));
    EXPECT_EQ(out, u"a\u3042");
    out.clear();
    EXPECT_FALSE(append_valid_utf8(out, "a\xE3\x81"));
    out.clear();
    EXPECT_EQ(append_decoded_utf8(out, "a\xE3\x81"), 2u);
    EXPECT_EQ(out, (std::u16string{u'a', kept_byte_unit(0xE3), kept_byte_unit(0x81)}));
}

}  // namespace
}  // namespace qv
