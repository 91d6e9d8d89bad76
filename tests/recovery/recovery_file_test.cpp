#include "recovery/recovery_file.h"

#include <gtest/gtest.h>

#include "encoding/text_encoding.h"
#include "formats/mail_file.h"
#include "platform/files.h"
#include "support/editor_text.h"

namespace qv {
namespace {

const RecoveryCopy sample{u"/home/m/\u30E1\u30FC\u30EB.txt",
                          {u"ID0001", u"\u3054\u6328\u62F6", u"Taro"},
                          u"Line one\r\n\u5143\u6C17\U0001F600\r\nend\r\n"};

using qv_test::as_editor_holds;

// The copy of the mail that a file of these bytes opens as, with the longest name a path has.
std::string copy_of_file(std::string_view bytes) {
    const ParsedMail mail = parse_mail(decode_text_file(bytes).text);
    const RecoveryCopy copy{std::u16string(4096, u'n'),
                            {mail.to.value_or(u""), mail.sub.value_or(u""), mail.from.value_or(u"")},
                            as_editor_holds(mail.body)};
    return recovery_bytes(copy);
}

TEST(RecoveryFile, AMailInAnyMixOfCharactersFitsTheCopyLimit) {
    struct mix {
        const char* what;
        std::string unit;
        std::string head = {};
    };
    const mix table[] = {
        {"half-width katakana", "\xB1"},
        {"kept bytes of code page 932", "\x80"},
        {"kanji", "\x8C\x8F"},
        {"bare line feeds", "\n"},
        {"bare carriage returns", "\r"},
        {"UTF-8 with bytes that are no character", "\xFF", "\xEF\xBB\xBF"},
        {"UTF-16 kanji", "\xF6\x4E", "\xFF\xFE"},
        {"UTF-16 lone bytes at the end", "A\x00", "\xFF\xFE"},
        {"EUC-JP half-width katakana", "\x8E\xB1"},
        {"a header of katakana", "\xB1", "TO:\xB1\xB1\r\nSUB:\xB1\r\nFROM:\xB1\r\n"},
    };
    double worst = 0;
    for (const mix& m : table) {
        std::string bytes = m.head;
        while (bytes.size() < 60000) bytes += m.unit;
        if (std::string_view(m.what).ends_with("at the end")) bytes += '\xB1';
        const std::string copy = copy_of_file(bytes);
        EXPECT_LE(copy.size(), copy_bytes_for(bytes.size())) << m.what;
        EXPECT_EQ(parse_recovery(copy).state, recovery_state::whole) << m.what;
        worst = std::max(worst, double(copy.size() - 4096) / double(bytes.size()));
    }
    // A copy takes up to three times its mail: a limit of the mail's own size would not do.
    EXPECT_GT(worst, 2.9);
    EXPECT_GE(max_recovery_bytes, copy_bytes_for(max_file_bytes));
}

TEST(RecoveryFile, WritesLengthPrefixedFieldsByteForByte) {
    EXPECT_EQ(recovery_bytes({u"NewMail 1", {u"ID", u"", u"Me"}, u"a\r\nb"}),
              "QVRECOVERY 1\n"
              "name 9\nNewMail 1\n"
              "to 2\nID\n"
              "sub 0\n\n"
              "from 2\nMe\n"
              "text 4\na\r\nb\n"
              "end\n");
}

TEST(RecoveryFile, ReadsBackWhatItWrote) {
    const RecoveryCopy table[] = {
        sample,
        {},
        {u"NewMail 12", {}, u"\r\n\r\n"},
        // Field contents that look like the format's own lines.
        {u"name 3\nabc", {u"\nend\n", u"text 99\n", u"\r"}, u"end\n"},
    };
    for (const RecoveryCopy& copy : table) {
        ParsedRecovery back = parse_recovery(recovery_bytes(copy));
        EXPECT_EQ(back.state, recovery_state::whole);
        EXPECT_EQ(back.copy, copy);
    }
}

// What the parts give, put together.
std::string in_parts(const RecoveryCopy& fields, std::u16string_view editor_text, size_t* parts = nullptr) {
    std::string out;
    size_t count = 0;
    EXPECT_TRUE(recovery_bytes_in_parts(fields.name, fields.header, editor_text, [&](std::string_view part) {
        out += part;
        ++count;
        return true;
    }));
    if (parts) *parts = count;
    return out;
}

TEST(RecoveryFile, ACopyWrittenInPartsIsTheCopyWrittenWhole) {
    // The editor's document ends a line with U+2029 (U+2028 from a pasted line separator); the
    // copy holds CR LF. Parts are cut every 2^19 units: a pair and a kept byte stand at the cut.
    constexpr size_t cut = size_t{1} << 19;
    std::u16string long_text(cut - 1, u'\u5143');
    long_text += u"\U0001F600";
    long_text += std::u16string(cut - 2, u'a');
    long_text += u"\xDC81\u2029\xD83D";  // a kept byte, a line end, and a lone high half at the end
    const std::u16string table[] = {
        u"",
        u"a\u2029b\u2028c\u2029",
        u"\u2029\u2029",
        u"a\xDC00\xDC41z\xDCC3\xDCA9\xDCFF\U0001F600\xD800z",
        long_text,
    };
    for (const std::u16string& editor_text : table) {
        std::u16string crlf;
        for (char16_t c : editor_text) {
            if (c == u'\u2029' || c == u'\u2028')
                crlf += u"\r\n";
            else
                crlf += c;
        }
        const RecoveryCopy whole{sample.name, sample.header, crlf};
        size_t parts = 0;
        EXPECT_EQ(in_parts(whole, editor_text, &parts), recovery_bytes(whole)) << editor_text.size();
        if (editor_text.size() > 2 * cut) {
            EXPECT_GE(parts, 3u);
        }
    }
    // A sink that says no ends the parts there.
    size_t asked = 0;
    EXPECT_FALSE(recovery_bytes_in_parts(u"n", {}, long_text, [&](std::string_view) { return ++asked < 2; }));
    EXPECT_EQ(asked, 2u);
}

TEST(RecoveryFile, ANameThatIsNoUtf8ComesBackAsTheSameFile) {
    const std::filesystem::path file("/m/\xFF\x81.txt");
    const std::string bytes = recovery_bytes({to_text(file), {}, u""});
    EXPECT_NE(bytes.find("name 9\n/m/\xFF\x81.txt\n"), std::string::npos);
    EXPECT_EQ(to_path(parse_recovery(bytes).copy.name), file);
}

TEST(RecoveryFile, BytesKeptFromAFileComeBackAsTheyWere) {
    // Every kept byte, also those below 0x80, and two that as raw bytes would read as "é".
    const std::u16string kept = u"a\xDC00\xDC41z\xDCC3\xDCA9\xDCFF";
    const RecoveryCopy copy{u"n", {u"ID\xDC80", u"\xDCFF", u""}, kept + u"\U0001F600"};
    const std::string bytes = recovery_bytes(copy);
    EXPECT_NE(bytes.find("a\xED\xB0\x80\xED\xB1\x81z"), std::string::npos);
    ParsedRecovery back = parse_recovery(bytes);
    EXPECT_EQ(back.state, recovery_state::whole);
    EXPECT_EQ(back.copy, copy);
}

TEST(RecoveryFile, ALoneSurrogateComesBackAsReplacementCharacter) {
    // Code page 932 writes both as "?", so the saved mail is the same.
    ParsedRecovery back = parse_recovery(recovery_bytes({u"n", {}, u"a\xD800z"}));
    EXPECT_EQ(back.copy.text, u"a\uFFFDz");
}

TEST(RecoveryFile, ACopyCutAnywhereGivesWhatCameBeforeTheCut) {
    const std::string whole = recovery_bytes(sample);
    const size_t name_end = whole.find("\nto ") + 1;
    const size_t text_start = whole.find("text ");
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        ParsedRecovery back = parse_recovery(std::string_view(whole).substr(0, cut));
        if (cut < name_end) {
            EXPECT_EQ(back.state, recovery_state::unreadable);
            EXPECT_TRUE(back.copy.name.empty());
            continue;
        }
        EXPECT_EQ(back.state, recovery_state::cut_short);
        EXPECT_EQ(back.copy.name, sample.name);
        // Header values are whole or empty, never cut.
        for (auto [got, want] : {std::pair{back.copy.header.to, sample.header.to},
                                 {back.copy.header.sub, sample.header.sub},
                                 {back.copy.header.from, sample.header.from}})
            EXPECT_TRUE(got.empty() || got == want);
        if (cut > text_start) {
            EXPECT_EQ(back.copy.header, sample.header);
        }
        // The text keeps its whole characters up to the cut.
        EXPECT_EQ(sample.text.substr(0, back.copy.text.size()), back.copy.text);
    }
    EXPECT_EQ(parse_recovery(whole.substr(0, whole.size() - 5)).copy.text, sample.text);
}

TEST(RecoveryFile, MalformedCopiesAreReadAsFarAsTheyGo) {
    struct Case {
        const char* bytes;
        recovery_state state;
        const char16_t* name;
        const char16_t* to;
    } table[] = {
        {"", recovery_state::unreadable, u"", u""},
        // A later format's copy is not read, and is no damage either.
        {"QVRECOVERY 2\nname 1\nx\n", recovery_state::newer, u"", u""},
        {"QVRECOVERY 0\nname 1\nx\n", recovery_state::unreadable, u"", u""},
        {"QVRECOVERY 2", recovery_state::unreadable, u"", u""},
        {"TO:ID\r\nSUB:x\r\n", recovery_state::unreadable, u"", u""},
        {"QVRECOVERY 1\nname x\nx\n", recovery_state::unreadable, u"", u""},
        {"QVRECOVERY 1\nname -1\nx\n", recovery_state::unreadable, u"", u""},
        {"QVRECOVERY 1\nname 99999999999999999999\nx\n", recovery_state::unreadable, u"", u""},
        {"QVRECOVERY 1\nname 1\nxy\n", recovery_state::unreadable, u"", u""},
        {"QVRECOVERY 1\nname 1\nx\nto 2\nA\n", recovery_state::cut_short, u"x", u""},
        {"QVRECOVERY 1\nname 1\nx\nsub 0\n\n", recovery_state::cut_short, u"x", u""},
        {"QVRECOVERY 1\nname 1\nx\nto 1\nA\nsub 0\n\nfrom 0\n\ntext 0\n\nend\nmore", recovery_state::cut_short,
         u"x", u"A"},
        // Bytes that are no UTF-8 are kept as file names keep them.
        {"QVRECOVERY 1\nname 2\n\xFF\xFE\nto 0\n\nsub 0\n\nfrom 0\n\ntext 0\n\nend\n", recovery_state::whole,
         u"\xDCFF\xDCFE", u""},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.bytes);
        ParsedRecovery back = parse_recovery(c.bytes);
        EXPECT_EQ(back.state, c.state);
        EXPECT_EQ(back.copy.name, c.name);
        EXPECT_EQ(back.copy.header.to, c.to);
    }
}

}  // namespace
}  // namespace qv
