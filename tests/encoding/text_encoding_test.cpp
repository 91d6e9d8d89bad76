#include "encoding/text_encoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "encoding/cp932.h"
#include "encoding/utf8.h"

namespace qv {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QV_FIXTURES) + "/encodings/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::u16string long_text =
    u"件名の通り、来週の打ち合わせは木曜日の午後二時からに変更になりました。\n"
    u"会議室は三階の第二会議室です。資料は前日までにお送りします。\n"
    u"ご都合の悪い方は、お手数ですがご連絡ください。よろしくお願いいたします。";

TEST(TextEncoding, FilesReadInTheEncodingTheyAreIn) {
    struct Case {
        const char* file;
        text_encoding encoding;
        std::u16string text;
    };
    const Case table[] = {
        {"ascii.txt", text_encoding::cp932, u"Hello, world.\r\n"},
        {"sjis_short.txt", text_encoding::cp932, u"あい"},
        {"sjis_long.txt", text_encoding::cp932, long_text},
        {"sjis_bad_byte.txt", text_encoding::cp932, u"あ\xDC80い"},  // valid nowhere: its byte kept
        {"latin1.txt", text_encoding::cp932, u"caf\xDCE9"},     // one byte kept either way
        {"utf8_cut.txt", text_encoding::utf8, long_text + u"\xDCE3\xDC81"},  // cut inside "あ"
        {"utf8_short.txt", text_encoding::utf8, u"é"},
        {"utf8_long.txt", text_encoding::utf8, long_text},
        {"utf8_bom.txt", text_encoding::utf8, u"あい"},
        {"utf8_bom_bad_byte.txt", text_encoding::utf8, u"a\xDCFF" u"b"},
        {"utf16le_bom.txt", text_encoding::utf16le, u"あい😀"},
        {"utf16be_bom.txt", text_encoding::utf16be, u"あい😀"},
        {"eucjp_short.txt", text_encoding::euc_jp, u"漢字"},
        {"eucjp_long.txt", text_encoding::euc_jp, long_text},
        {"iso2022jp_short.txt", text_encoding::iso2022jp, u"あい"},
        {"iso2022jp_long.txt", text_encoding::iso2022jp, long_text},
        {"iso2022jp_katakana.txt", text_encoding::iso2022jp, u"a\uFF71\uFF72b"},  // ESC ( I: ｱｲ
        {"iso2022jp_jisx0212.txt", text_encoding::iso2022jp, u"\u4E02"},
        // JIS X 0213 plane 1 (one character is two code points) and plane 2.
        {"iso2022jp_jisx0213.txt", text_encoding::iso2022jp, u"\u4FF1\u304B\u309A\U00020089"},
        // An escape of another kind (ESC $ A, Chinese) is kept as its bytes, not read as text.
        {"iso2022jp_unknown_escape.txt", text_encoding::iso2022jp, u"a\u3042\xDC1B\xDC24\xDC41" u"b"},
        // Valid in two encodings. E3 81 82 E3 81 84 is also code page 932 (罨ゃ≠): UTF-8 wins.
        {"utf8_also_sjis.txt", text_encoding::utf8, u"あい"},
        // A4 A2 A4 A4 is also code page 932, as half-width katakana alone (､｢､､): EUC-JP.
        {"eucjp_also_sjis.txt", text_encoding::euc_jp, u"あい"},
        // C2 B0 is "ﾂｰ" in code page 932 and "°" in UTF-8; uchardet names UTF-8.
        {"sjis_also_utf8.txt", text_encoding::utf8, u"°"},
        // B1 B2 is "ｱｲ" in code page 932 and a kanji in EUC-JP: the half-width rule reads EUC-JP.
        {"sjis_also_eucjp.txt", text_encoding::euc_jp, u"渦"},
    };
    for (const Case& c : table) {
        const std::string bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        const decoded_file f = decode_text_file(bytes);
        EXPECT_EQ(f.encoding, c.encoding) << c.file;
        EXPECT_EQ(f.text, c.text) << c.file;
    }
}

TEST(TextEncoding, ShortTextsFollowThePlainRules) {
    struct Case {
        std::string bytes;
        text_encoding encoding;
    };
    const Case table[] = {
        {"", text_encoding::cp932},
        {"plain", text_encoding::cp932},
        {"\x1B", text_encoding::cp932},                  // an escape that is no ISO-2022-JP
        {"a\x1B$Bx", text_encoding::cp932},              // cut inside a double-byte character
        {"\x1B$B$\"\x1B(B", text_encoding::iso2022jp},  // あ
        {"a\x1B(I\x60\x1B(B", text_encoding::cp932},   // no half-width katakana at 0x60
        {"\x1B[1mbold\x1B[0m", text_encoding::cp932},   // terminal colours are no Japanese
        {"\xEF\xBB\xBF", text_encoding::utf8},           // a mark and nothing else
        {"\xFF\xFE", text_encoding::utf16le},
        {"\xFE\xFF", text_encoding::utf16be},
        {"\x82\xA0", text_encoding::cp932},              // あ
        {"\xE9", text_encoding::cp932},                  // valid nowhere
        {"x\x80y", text_encoding::cp932},               // no C1 control is EUC-JP
        {"\xC3\xA9\x82\xA0", text_encoding::cp932},      // é in UTF-8 and あ: no UTF-8 then
    };
    for (const Case& c : table) EXPECT_EQ(decode_text_file(c.bytes).encoding, c.encoding) << c.bytes;
}

TEST(TextEncoding, Utf8KeepsEveryByteThatIsNoPartOfACharacter) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case table[] = {
        {"a\xC3\xA9z", u"a\u00E9z"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xC3", u"\xDCC3"},                                  // cut at the end
        {"\xC3z", u"\xDCC3z"},
        {"\xC0\xAF", u"\xDCC0\xDCAF"},                        // an overlong "/"
        {"\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},              // U+DC80 itself: kept, not taken
        {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},    // above U+10FFFF
        {"\xE3\x81", u"\xDCE3\xDC81"},
        {"\x80\xBF", u"\xDC80\xDCBF"},
    };
    for (const Case& c : table) {
        std::u16string out = u"x";
        append_decoded_utf8(out, c.bytes);
        EXPECT_EQ(out, u"x" + c.text) << c.bytes;
    }
    // What is kept goes into a code page 932 mail as it came.
    EXPECT_EQ(encode_cp932(decode_text_file("\xEF\xBB\xBF\xC0\xAF\xE9").text), "\xC0\xAF\xE9");
}

TEST(TextEncoding, Utf16KeepsTheBytesOfALoneSurrogateAndAnOddLastByte) {
    EXPECT_EQ(decode_text_file(std::string("\xFF\xFE" "a\0\x00\xD8" "b\0z", 9)).text, u"a\xDC00\xDCD8" u"b\xDC7A");
    EXPECT_EQ(decode_text_file(std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)).text, u"\U0001F600");
}

TEST(TextEncoding, Iso2022JpSwitchesSetsByItsEscapesAndShifts) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case table[] = {
        {"a\x1B(I12\x1B(Bb", u"a\uFF71\uFF72b"},            // ESC ( I: half-width katakana
        {"\x1B(Ba\x0E" "12\x0F" "b", u"a\uFF71\uFF72b"},     // SO and SI do the same
        {"\x1B$B$\"\r\n$$\x1B(B", u"\u3042\r\n\u3044"},     // a line end inside JIS X 0208
        {"\x1B(J\\~\x1B(B", u"\\~"},                         // JIS X 0201 Roman as ASCII
        {"\x1B$(Dx\x1B(B", u""},                               // an odd byte: no ISO-2022-JP
    };
    for (const Case& c : table) {
        const decoded_file f = decode_text_file(c.bytes);
        if (c.text.empty()) {
            EXPECT_EQ(f.encoding, text_encoding::cp932) << c.bytes;
            continue;
        }
        EXPECT_EQ(f.encoding, text_encoding::iso2022jp) << c.bytes;
        EXPECT_EQ(f.text, c.text) << c.bytes;
    }
}

// The start-up read decodes the command line's mail while the window's thread may decode another.
TEST(TextEncoding, TwoThreadsDecodeAtOnceEachGettingItsOwnText) {
    struct Job {
        std::string bytes;
        std::u16string text;
    };
    auto many = [](const std::string& bytes) {
        std::string out;
        for (int i = 0; i < 512; ++i) out += bytes;
        return out;
    };
    // Two texts of one encoding, so that both threads want the same converter.
    const std::string a = fixture("eucjp_long.txt"), b = fixture("eucjp_short.txt");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    std::vector<Job> jobs = {{many(a), {}}, {many(b + "\n"), {}}};
    for (Job& job : jobs) job.text = decode_text_file(job.bytes).text;
    std::vector<int> wrong(jobs.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < jobs.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round)
                if (decode_text_file(jobs[t].bytes).text != jobs[t].text) ++wrong[t];
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(jobs.size(), 0));
}

TEST(TextEncoding, EveryEncodingHasItsName) {
    EXPECT_EQ(encoding_name(text_encoding::cp932), u"Shift-JIS");
    EXPECT_EQ(encoding_name(text_encoding::utf8), u"UTF-8");
    EXPECT_EQ(encoding_name(text_encoding::euc_jp), u"EUC-JP");
    EXPECT_EQ(encoding_name(text_encoding::iso2022jp), u"ISO-2022-JP");
}

}  // namespace
}  // namespace qv
