/*
 * Checks the mail file format in both directions. mail_text and mail_bytes put the three header
 * lines, the body and a footer together, and parse_mail takes such a text apart again or marks it
 * as not a mail. Most tests write a mail and read it back, because what the reader drops has to
 * match what the writer added.
 */
#include "formats/mail_file.h"

#include <gtest/gtest.h>

#include "encoding/cp932.h"
#include "support/temp_home.h"

namespace qv {
namespace {

// Builds the run of lone line ends in the table below. Its 20 LFs grow by 20 characters, more than
// the 15 that the empty header lines give up.
std::u16string repeated(std::u16string_view text, int times) {
    std::u16string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Body and footer each get a line end of their own, even when empty. That is why an empty mail
// closes with two bare CR LF after its headers.
TEST(MailFile, WritesTheExampleMailLineByLine) {
    EXPECT_EQ(mail_bytes({u"ID0001", u"Greetings", u"Sender"}, u"First line\r\nSecond line", u"/POST"),
              "TO:ID0001\r\nSUB:Greetings\r\nFROM:Sender\r\nFirst line\r\nSecond line\r\n/POST\r\n");
    EXPECT_EQ(mail_bytes({}, u"", u""), "TO:\r\nSUB:\r\nFROM:\r\n\r\n\r\n");
}

TEST(MailFile, JapaneseMailMatchesItsFixtureBothWays) {
    const std::string fixture = test::read_bytes(QV_FIXTURES "/japanese_mail.txt");
    const MailHeader header{u"ID0001", u"\u3054\u6328\u62F6", u"\u5C71\u7530\u592A\u90CE"};
    const std::u16string body = u"\u3053\u3093\u306B\u3061\u306F\uFF5E\u3000\u5143\u6C17\u3067\u3059\u304B\uFF1F\r\n"
                                u"\u534A\u89D2\uFF76\uFF80\uFF76\uFF85 \u2460";
    EXPECT_EQ(mail_bytes(header, body, u"/POST"), fixture);

    ParsedMail mail = parse_mail(decode_cp932(fixture));
    EXPECT_FALSE(mail.not_mail);
    EXPECT_EQ(mail.to, header.to);
    EXPECT_EQ(mail.sub, header.sub);
    EXPECT_EQ(mail.from, header.from);
    EXPECT_EQ(mail.body, body);
}

// Lines starting with /POST or /EOF are dropped wherever they stand in the body, together with the
// break before them; /POSTSCRIPT goes as well. Any other footer, such as /END, stays and comes
// back as part of the body. With no footer line to drop, "a" comes back with the line end the
// writer added.
TEST(MailFile, ReadingBackGivesTheBodyAccordingToTheFooter) {
    struct Case {
        std::u16string body, footer, read_back;
    } table[] = {
        {u"a\r\nb", u"/POST", u"a\r\nb"},
        {u"a\r\nb\r\n", u"/POST", u"a\r\nb\r\n"},
        {u"", u"/POST", u""},
        {u"a", u"", u"a\r\n"},  // each save and open adds one line end
        {u"a", u"/END", u"a\r\n/END"},
        {u"a\r\n/POST\r\nb", u"/POST", u"ab"},  // the dropped line takes its break along
        {u"a\r\n/EOF\r\nb", u"/POST", u"ab"},
        {u"x\r\n/POSTSCRIPT\r\ny", u"/POST", u"xy"},
        {u"/END\r\nlast", u"/POST", u"/END\r\nlast"},
    };
    for (const Case& c : table) {
        ParsedMail mail = parse_mail(mail_text({u"T", u"S", u"F"}, c.body, c.footer));
        EXPECT_FALSE(mail.not_mail);
        EXPECT_EQ(mail.body, c.read_back) << std::string(c.body.begin(), c.body.end());
        EXPECT_EQ(mail.to, u"T");
    }
}

// A header line that is present but lacks its exact, case-sensitive prefix makes the file plain
// text. Its body is then the whole text, headers and /POST lines included. Running out of lines
// early is no such failure, so an empty file still counts as a mail. In both cases every line end
// becomes CR LF.
TEST(MailFile, TellsMailsFromPlainText) {
    struct Case {
        std::u16string file;
        bool not_mail;
        // nullopt means the header was not found; an empty string means it was there with nothing
        // after the colon.
        std::optional<std::u16string> to, sub, from;
        std::u16string body;
    } table[] = {
        {u"Hello\r\nTO:x\r\n/POST\r\n", true, {}, {}, {}, u"Hello\r\nTO:x\r\n/POST\r\n"},
        {u"TO:x\r\nbody\r\n", true, u"x", {}, {}, u"TO:x\r\nbody\r\n"},
        {u"TO:x\r\nSUB:y\r\n", false, u"x", u"y", {}, u""},
        {u"", false, {}, {}, {}, u""},
        {u"TO: x\r\nSUB:\r\nFROM:f", false, u" x", u"", u"f", u""},
        {u"to:x\r\nSUB:y\r\nFROM:z\r\n", true, {}, {}, {}, u"to:x\r\nSUB:y\r\nFROM:z\r\n"},
        {u"/POST\r\nTO:x\r\nSUB:y\r\nFROM:z\r\n", true, {}, {}, {}, u"/POST\r\nTO:x\r\nSUB:y\r\nFROM:z\r\n"},
        {u"/POST\r\n/EOF\r\n", false, {}, {}, {}, u""},
        {u"TO:a\nSUB:b\rFROM:c\nline1\rline2", false, u"a", u"b", u"c", u"line1\r\nline2"},
        {u"plain\nlf\rcr", true, {}, {}, {}, u"plain\r\nlf\r\ncr"},
        // Runs of lines ended by CR LF next to other line ends and empty lines.
        {u"TO:a\r\nSUB:b\r\nFROM:c\r\nx\r\n\r\ny\nz\r\nw\rv\r\n\r\n", false, u"a", u"b", u"c",
         u"x\r\n\r\ny\r\nz\r\nw\r\nv\r\n"},
        {u"TO:a\r\nSUB:b\r\nFROM:c\r\nx\r\ny\r\n/POST\r\nz\r\n\r\n/EOF", false, u"a", u"b", u"c", u"x\r\nyz\r\n"},
        {u"a\r\n\r\nb\nc\r\n\rd\r", true, {}, {}, {}, u"a\r\n\r\nb\r\nc\r\n\r\nd\r\n"},
        // Lone line ends each grow by one; short headers leave little room for that.
        {u"TO:\nSUB:\nFROM:\n" + repeated(u"ab\n", 20) + u"c\r\nd", false, u"", u"", u"",
         repeated(u"ab\r\n", 20) + u"c\r\nd"},
    };
    for (const Case& c : table) {
        // From a view of the text, and put together in the text itself.
        for (ParsedMail mail : {parse_mail(c.file), parse_mail(std::u16string(c.file))}) {
            EXPECT_EQ(mail.not_mail, c.not_mail) << std::string(c.file.begin(), c.file.end());
            EXPECT_EQ(mail.to, c.to);
            EXPECT_EQ(mail.sub, c.sub);
            EXPECT_EQ(mail.from, c.from);
            EXPECT_EQ(mail.body, c.body);
        }
    }
}

// 100000 lines of 20 characters are followed by one unbroken line of 1048576, so both many lines
// and one very long line pass through encoding, decoding and parsing.
TEST(MailFile, LargeBodiesReadWhole) {
    std::u16string body;
    for (int i = 0; i < 100000; ++i) body += u"\u3042\u3044\u3046 line with text\r\n";
    body += std::u16string(1 << 20, u'x');
    ParsedMail mail = parse_mail(decode_cp932(mail_bytes({u"T", u"S", u"F"}, body, u"/POST")));
    EXPECT_FALSE(mail.not_mail);
    EXPECT_EQ(mail.body, body);
}

}  // namespace
}  // namespace qv
