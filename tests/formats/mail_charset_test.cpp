/*
 * Checks the sentences shown to the user when a mail's text does not fit Shift-JIS or was read
 * from another encoding. unwritable_in_cp932 collects the characters that have no place there, and
 * unwritable_question turns that result into the question. A byte kept from another encoding
 * travels as a lone surrogate, 0xDC00 plus the byte, so 0xDC81 is named as byte 0x81.
 */
#include "formats/mail_charset.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Every occurrence counts, but a character is named once, and at most eight are named. In the last
// row U+0100 occurs twice, so ten characters are counted, nine differ, and the ninth falls under
// "and others".
TEST(MailCharset, TheQuestionNamesTheCharactersWithTheirCodePointsAndCountsThem) {
    struct Case {
        std::u16string text;
        std::u16string question;
    };
    const Case table[] = {
        {u"caf\u00E9", u"1 character cannot be written in Shift-JIS: \u00E9 (U+00E9). Write it as \"?\"?"},
        {u"\u00E9\U0001F600\u00E9",
         u"3 characters cannot be written in Shift-JIS: \u00E9 (U+00E9), \U0001F600 (U+1F600). Write them as \"?\"?"},
        // A character that shows nothing is named by its code point alone.
        {u"a\u200Db\u0085", u"2 characters cannot be written in Shift-JIS: U+200D, U+0085. Write them as \"?\"?"},
        {u"\U0010FFFD", u"1 character cannot be written in Shift-JIS: \U0010FFFD (U+10FFFD). Write it as \"?\"?"},
        {u"\u0100\u0101\u0102\u0103\u0104\u0105\u0106\u0107\u0108\u0100",
         u"10 characters cannot be written in Shift-JIS: \u0100 (U+0100), \u0101 (U+0101), \u0102 (U+0102), "
         u"\u0103 (U+0103), \u0104 (U+0104), \u0105 (U+0105), \u0106 (U+0106), \u0107 (U+0107) and others. "
         u"Write them as \"?\"?"},
    };
    for (const Case& c : table) EXPECT_EQ(unwritable_question(unwritable_in_cp932(c.text)), c.question);
    // Bytes kept from a file in another encoding are named as bytes.
    EXPECT_EQ(unwritable_question(unwritable_in_cp932(u"a\xDC81" u"A\u00E9\xDC00", 8, kept_bytes::as_question_marks)),
              u"3 characters cannot be written in Shift-JIS: byte 0x81, \u00E9 (U+00E9), byte 0x00. Write them as \"?\"?");
}

// Both sentences name the encoding the file was read in; the question's target is Shift-JIS either
// way.
TEST(MailCharset, TheEncodingIsNamedInTheNoticeAndTheQuestion) {
    EXPECT_EQ(read_as_notice(text_encoding::utf8), u"Read as UTF-8");
    EXPECT_EQ(read_as_notice(text_encoding::iso2022jp), u"Read as ISO-2022-JP");
    EXPECT_EQ(reencoding_question(text_encoding::utf8), u"This file was UTF-8. Write it as a Shift-JIS mail?");
    EXPECT_EQ(reencoding_question(text_encoding::utf16le), u"This file was UTF-16LE. Write it as a Shift-JIS mail?");
}

}  // namespace
}  // namespace qv
