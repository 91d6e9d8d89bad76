#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace qv {
namespace {

struct Mapping {
    std::u16string text;
    std::string bytes;
};

TEST(Cp932, MapsTheCharactersWindowsMapsDifferentlyFromJis) {
    const Mapping table[] = {
        {u"\uFF5E", "\x81\x60"},            // fullwidth tilde, not the wave dash
        {u"\uFF3C", "\x81\x5F"},            // fullwidth reverse solidus
        {u"\uFF0D", "\x81\x7C"},            // fullwidth hyphen-minus
        {u"\uFF71\uFF9F", "\xB1\xDF"},      // half-width katakana are single bytes
        {u"\u2460\u2161", "\x87\x40\x87\x55"},  // NEC row 13: circled one, Roman numeral two
        {u"\u7E8A", "\xFA\x5C"},            // IBM extension
        {u"\u3042\u6F22", "\x82\xA0\x8A\xBF"},
        {u"A\\~", "A\\~"},                  // ASCII stays ASCII (no yen sign, no overline)
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Mapping& m : table) {
        EXPECT_EQ(encode_cp932(m.text), m.bytes);
        EXPECT_EQ(decode_cp932(m.bytes), m.text);
    }
}

TEST(Cp932, NecSelectedIbmRowDecodesToTheSameCharacters) {
    EXPECT_EQ(decode_cp932("\xED\x40"), u"\u7E8A");
}

TEST(Cp932, UnrepresentableCharacterBecomesOneQuestionMark) {
    EXPECT_EQ(encode_cp932(u"a\u0100b"), "a?b");
    EXPECT_EQ(encode_cp932(u"x\U0001F600y"), "x?y");  // a surrogate pair is one character
    EXPECT_EQ(encode_cp932(u"\xD800z\xDC00"), "?z?");  // lone surrogates
    EXPECT_EQ(encode_cp932(u"\xD83D"), "?");           // a pair cut at the end
    EXPECT_EQ(encode_cp932(u"\u00E9\u00E9"), "??");
    EXPECT_EQ(encode_cp932(u"a\U000E004Ab"), "a?b");  // iconv alone would drop a tag character
}

TEST(Cp932, InvalidBytesDecodeToOneReplacementEach) {
    const Mapping table[] = {
        {u"\uFFFD", "\x81"},                    // truncated at the end
        {u"a\uFFFD", "a\x82"},
        {u"\uFFFD ", "\x81\x20"},               // a bad trail byte is read on its own
        {u"\uFFFD\uFFFD\uFFFDx", "\x80\xFD\xFEx"},
    };
    for (const Mapping& m : table) EXPECT_EQ(decode_cp932(m.bytes), m.text) << m.bytes;
    EXPECT_FALSE(decode_cp932_strict("ok\x81").has_value());
    EXPECT_EQ(decode_cp932_strict("ok\x82\xA0"), u"ok\u3042");
}

TEST(Cp932, EveryRepresentableCharacterSurvivesTheRoundTrip) {
    // The JIS forms that have no code of their own are written as their look-alikes, which is
    // what they read back as: the wave dash comes back as the fullwidth tilde.
    const std::map<char16_t, char16_t> folded = {
        {u'\u00A2', u'\uFFE0'}, {u'\u00A3', u'\uFFE1'}, {u'\u00A5', u'\\'},     {u'\u00AC', u'\uFFE2'},
        {u'\u2014', u'\u2015'}, {u'\u2016', u'\u2225'}, {u'\u203E', u'~'},      {u'\u2212', u'\uFF0D'},
        {u'\u301C', u'\uFF5E'},
    };
    int representable = 0;
    for (char32_t c = 1; c < 0x10000; ++c) {
        int length = cp932_length(c);
        if (length == 0) continue;
        ++representable;
        std::u16string text(1, static_cast<char16_t>(c));
        std::string bytes = encode_cp932(text);
        ASSERT_EQ(static_cast<int>(bytes.size()), length) << std::hex << static_cast<unsigned>(c);
        auto fold = folded.find(static_cast<char16_t>(c));
        std::u16string expected = fold == folded.end() ? text : std::u16string(1, fold->second);
        ASSERT_EQ(decode_cp932(bytes), expected) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_GT(representable, 7000);
}

TEST(Cp932, LengthsCountColumns) {
    EXPECT_EQ(cp932_length(U'A'), 1);
    EXPECT_EQ(cp932_length(U'\uFF71'), 1);
    EXPECT_EQ(cp932_length(U'\u3042'), 2);
    EXPECT_EQ(cp932_length(U'\u0100'), 0);
    EXPECT_EQ(cp932_length(U'\U0001F600'), 0);
    EXPECT_TRUE(fits_cp932(u"\u3042A"));
    EXPECT_FALSE(fits_cp932(u"\u3042\u0100"));
}

TEST(Cp932, AppendingKeepsWhatTheBufferHeldAndCountsBadBytes) {
    std::string bytes = "kept";
    append_encoded_cp932(bytes, u"a\u3042\u0100");
    EXPECT_EQ(bytes, "kepta\x82\xA0?");
    std::u16string text = u"kept";
    EXPECT_EQ(append_decoded_cp932(text, "a\x82\xA0\x81 \x80"), 2u);
    EXPECT_EQ(text, u"kepta\u3042\uFFFD \uFFFD");
    EXPECT_EQ(append_decoded_cp932(text, ""), 0u);
    EXPECT_EQ(text, u"kepta\u3042\uFFFD \uFFFD");
}

TEST(Cp932, RunsOfAsciiConvertLikeSingleCharacters) {
    // ASCII goes eight at a time: runs of every length around that, next to every other kind of
    // character, must come out as the characters one by one do.
    const std::u16string others[] = {u"\u3042", u"\uFF71", u"\u0100", u"\U0001F600", u"\r\n", std::u16string(1, u'\0')};
    for (size_t run = 0; run <= 25; ++run) {
        for (const std::u16string& other : others) {
            std::u16string text = other;
            for (size_t i = 0; i < run; ++i) text += static_cast<char16_t>(u' ' + (i * 7) % 95);
            text += other;
            text += std::u16string(run % 9, u'x');
            std::string expected;
            for (size_t i = 0; i < text.size(); ++i) {
                size_t units = text[i] >= 0xD800 && text[i] <= 0xDBFF ? 2 : 1;
                expected += encode_cp932(text.substr(i, units));
                i += units - 1;
            }
            ASSERT_EQ(encode_cp932(text), expected) << "run of " << run;
            std::u16string one_by_one;
            for (size_t i = 0; i < expected.size(); ++i) {
                const unsigned b = static_cast<unsigned char>(expected[i]);
                const size_t bytes = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
                one_by_one += decode_cp932(expected.substr(i, bytes));
                i += bytes - 1;
            }
            ASSERT_EQ(decode_cp932(expected), one_by_one) << "run of " << run;
        }
    }
}

// Runs of every kind and length, next to each other, at every place relative to the sixteen
// taken at a time and to the parts the conversion goes through: each must come out as its
// characters do one by one.
TEST(Cp932, MixedRunsConvertLikeTheirCharactersOneByOne) {
    struct Token {
        std::u16string text;
        std::string bytes;
        bool decodes_back;  // the bytes read back as the text
        bool encodes;       // the text written gives the bytes
    };
    std::vector<Token> tokens = {
        {u"A", "A", true, true},
        {u"~", "~", true, true},
        {u"\uFF71", "\xB1", true, true},               // half-width katakana, first and last
        {u"\uFF9F", "\xDF", true, true},
        {u"\uFF61", "\xA1", true, true},
        {u"\u3042", "\x82\xA0", true, true},
        {u"\u7E8A", "\xFA\x5C", true, true},           // the trail byte is a backslash
        {u"\u6F22", "\x8A\xBF", true, true},           // the trail byte is in the katakana range
        {u"\u6ECC\u6F3E\u9ED1", "\x9F\xFC\xE0\x40\xFC\x4B", true, true},  // lead bytes at the range ends
        {u"\u3000", "\x81\x40", true, true},
        {u"\r\n", "\r\n", true, true},
        {std::u16string(1, u'\0'), std::string(1, '\0'), true, true},
        {u"\uFFFD", "\x80", true, false},              // a byte that is no character
        {u"\uFFFD ", "\x81 ", true, false},            // a lead byte with a wrong trail
        {u"\u0100", "?", false, true},                 // a character the code page lacks
        {u"\U0001F600", "?", false, true},
        {u"\xD800", "?", false, true},                 // a lone high surrogate
        {u"\uFF60\uFFA0", "??", false, true},          // next to the half-width katakana
    };
    // Bytes next to the katakana and after the last lead byte, whatever the system makes of them.
    for (const char* b : {"\xA0", "\xFD", "\xFE", "\xFF"}) tokens.push_back({decode_cp932(b), b, true, false});
    std::mt19937 rng(932);
    for (int round = 0; round < 400; ++round) {
        const size_t runs = round < 390 ? rng() % 12 : 2000;  // the long ones cross several parts
        std::u16string text, decoded;
        std::string encoded, bytes;
        for (size_t r = 0; r < runs; ++r) {
            const Token& token = tokens[rng() % tokens.size()];
            for (size_t n = rng() % 40 + 1; n > 0; --n) {
                if (token.encodes) {
                    text += token.text;
                    encoded += token.bytes;
                }
                if (token.decodes_back) {
                    bytes += token.bytes;
                    decoded += token.text;
                }
            }
        }
        ASSERT_EQ(encode_cp932(text), encoded) << "round " << round;
        ASSERT_EQ(decode_cp932(bytes), decoded) << "round " << round;
        // A lead byte cut at the end.
        ASSERT_EQ(decode_cp932(bytes + "\x82"), decoded + u"\uFFFD") << "round " << round;
        const bool valid = decoded.find(u'\uFFFD') == std::u16string::npos;
        ASSERT_EQ(decode_cp932_strict(bytes).has_value(), valid) << "round " << round;
        if (valid) {
            ASSERT_EQ(*decode_cp932_strict(bytes), decoded);
        }
    }
}

TEST(Cp932, LargeGarbageDecodesAndEncodesWhole) {
    std::string garbage;
    for (int i = 0; i < 1 << 20; ++i) garbage += static_cast<char>((i * 2654435761u) >> 24);
    std::u16string text = decode_cp932(garbage);
    EXPECT_GE(text.size(), garbage.size() / 2);
    EXPECT_LE(text.size(), garbage.size());
    EXPECT_FALSE(encode_cp932(text).empty());
}

}  // namespace
}  // namespace qv
