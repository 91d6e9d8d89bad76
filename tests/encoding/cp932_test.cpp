#include "encoding/cp932.h"

#include "encoding/iconv_converter.h"
#include "encoding/utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace qv {
namespace {

struct Mapping {
    std::u16string text;
    std::string bytes;
};

// One conversion through iconv itself: the units, or nothing when iconv refuses any of it.
std::optional<std::u16string> iconv_decoded(iconv_converter& c, std::string_view bytes) {
    const char* in = bytes.data();
    size_t in_left = bytes.size();
    char16_t out[8];
    char* dst = reinterpret_cast<char*>(out);
    size_t out_left = sizeof out;
    if (c.run(in, in_left, dst, out_left) != 0) return std::nullopt;
    return std::u16string(out, (sizeof out - out_left) / 2);
}

TEST(Cp932, TheCompiledTablesAreWhatIconvGives) {
    iconv_converter from("UTF-16LE", "CP932"), to("CP932", "UTF-16LE");
    // Every byte alone and every pair after a lead byte reads as iconv reads it; where iconv
    // refuses, the bytes are kept.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::optional<std::u16string> alone = iconv_decoded(from, one);
        if (alone) EXPECT_EQ(decode_cp932(one), *alone) << "byte " << b;
        else EXPECT_EQ(decode_cp932(one), std::u16string(1, kept_byte_unit(static_cast<unsigned char>(b)))) << b;
        if (alone || b < 0x80) continue;
        for (int t = 0; t < 256; ++t) {
            const std::string pair{static_cast<char>(b), static_cast<char>(t)};
            const std::optional<std::u16string> read = iconv_decoded(from, pair);
            if (read && read->size() == 1 && (*read)[0] != 0) EXPECT_EQ(decode_cp932(pair), *read) << b << " " << t;
            else EXPECT_NE(decode_cp932(pair).size(), 1u) << b << " " << t;
        }
    }
    // Every character is written as iconv writes it, or as "?" when iconv cannot.
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const char16_t unit = static_cast<char16_t>(u);
        const char* in = reinterpret_cast<const char*>(&unit);
        size_t in_left = 2;
        char out[8];
        char* dst = out;
        size_t out_left = sizeof out;
        const bool written = to.run(in, in_left, dst, out_left) == 0;
        const std::string expected = written ? std::string(out, sizeof out - out_left) : std::string("?");
        ASSERT_EQ(encode_cp932(std::u16string(1, unit)), expected) << "U+" << std::hex << static_cast<unsigned>(u);
        ASSERT_EQ(cp932_length(u), written ? static_cast<int>(expected.size()) : 0) << static_cast<unsigned>(u);
    }
}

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

TEST(Cp932, ACharacterWithTwoCodesIsWrittenInTheOneWritingGives) {
    // NEC-selected IBM, NEC row 13 and IBM duplicates read as the same characters; these are
    // the only bytes that the round trip does not give back.
    const Mapping table[] = {
        {u"\u7E8A", "\xED\x40"},  // written FA 5C
        {u"\u2252", "\x87\x90"},  // written 81 E0
        {u"\uFFE2", "\xFA\x54"},  // written 81 CA
        {u"\u2160", "\xFA\x4A"},  // written 87 54
    };
    for (const Mapping& m : table) {
        EXPECT_EQ(decode_cp932(m.bytes), m.text);
        EXPECT_NE(encode_cp932(m.text), m.bytes);
        EXPECT_EQ(decode_cp932(encode_cp932(m.text)), m.text);
    }
}

TEST(Cp932, UnrepresentableCharacterBecomesOneQuestionMark) {
    EXPECT_EQ(encode_cp932(u"a\u0100b"), "a?b");
    EXPECT_EQ(encode_cp932(u"x\U0001F600y"), "x?y");  // a surrogate pair is one character
    EXPECT_EQ(encode_cp932(u"\xD800z\xDE00"), "?z?");  // lone surrogates that are no kept bytes
    EXPECT_EQ(encode_cp932(u"\xD83D"), "?");           // a pair cut at the end
    EXPECT_EQ(encode_cp932(u"\u00E9\u00E9"), "??");
    EXPECT_EQ(encode_cp932(u"a\U000E004Ab"), "a?b");  // iconv alone would drop a tag character
}

TEST(Cp932, InvalidBytesAreKeptAndWrittenBackAsTheyCame) {
    const Mapping table[] = {
        {u"\xDC81", "\x81"},                      // a lead byte cut at the end
        {u"a\xDC82", "a\x82"},
        {u"\xDC81 ", "\x81\x20"},                // a wrong trail byte is read on its own
        {u"\xDC85\x40", "\x85\x40"},            // a lead byte of a row without characters
        {u"\xDC80\xDCA0\xDCFD\xDCFE\xDCFFx", "\x80\xA0\xFD\xFE\xFFx"},
        {u"\xDC81\x7F\x3042", "\x81\x7F\x82\xA0"},   // 7F is never a trail byte
        {u"\x3042\xDCFC\xDCFC\xDC82", "\x82\xA0\xFC\xFC\x82"},  // FC FC is no character either
    };
    for (const Mapping& m : table) {
        EXPECT_EQ(decode_cp932(m.bytes), m.text) << m.bytes;
        EXPECT_EQ(encode_cp932(m.text), m.bytes) << m.bytes;
        EXPECT_FALSE(decode_cp932_strict(m.bytes).has_value()) << m.bytes;
    }
    EXPECT_EQ(decode_cp932_strict("ok\x82\xA0"), u"ok\u3042");
    // After a high surrogate the same unit is half of a pair, one character without a code.
    EXPECT_EQ(encode_cp932(u"\xD800\xDC80"), "?");
}

TEST(Cp932, TheUserDefinedAreaIsCharactersNotKeptBytes) {
    // F0 40..F9 FC are the private-use characters U+E000..U+E757 both ways.
    EXPECT_EQ(decode_cp932("\xF0\x40\xF9\xFC"), u"\uE000\uE757");
    EXPECT_EQ(encode_cp932(u"\uE000\uE757"), "\xF0\x40\xF9\xFC");
    EXPECT_EQ(encode_cp932(u"\uE758"), "?");
}

TEST(Cp932, MisfitsAreTheUnwritableCharactersAndTheKeptBytes) {
    const std::u16string text = u"a\u00E9\u3042\U0001F600\xDC80" u"b\u00E9\u20AC\xDCFF";
    const std::vector<cp932_misfit> misfits = cp932_misfits(text);
    ASSERT_EQ(misfits.size(), 6u);
    const size_t pos[] = {1, 3, 5, 7, 8, 9};
    const size_t units[] = {1, 2, 1, 1, 1, 1};
    const bool kept[] = {false, false, true, false, false, true};
    for (size_t i = 0; i < misfits.size(); ++i) {
        EXPECT_EQ(misfits[i].pos, pos[i]) << i;
        EXPECT_EQ(misfits[i].units, units[i]) << i;
        EXPECT_EQ(misfits[i].kept_byte, kept[i]) << i;
    }
    const cp932_unwritable u = unwritable_in_cp932(text);
    EXPECT_EQ(u.count, 4u);
    EXPECT_EQ(u.first, 1u);
    EXPECT_EQ(u.listed, (std::vector<char32_t>{U'\u00E9', U'\U0001F600', U'\u20AC'}));
    EXPECT_FALSE(u.others);
    EXPECT_EQ(unwritable_in_cp932(u"\u3042\xDC81" u"abc").count, 0u);
    EXPECT_EQ(unwritable_in_cp932(u"\u3042\xDC81" u"abc").first, std::u16string_view::npos);
    // Only the first different ones are listed; all are counted.
    std::u16string many;
    for (char16_t c = 0x100; c < 0x10C; ++c) many += std::u16string(2, c);
    const cp932_unwritable m = unwritable_in_cp932(many, 8);
    EXPECT_EQ(m.count, 24u);
    ASSERT_EQ(m.listed.size(), 8u);
    EXPECT_EQ(m.listed.back(), U'\u0107');
    EXPECT_TRUE(m.others);
    EXPECT_FALSE(unwritable_in_cp932(many.substr(0, 16), 8).others);
}

TEST(Cp932, BytesKeptFromAnotherEncodingAreWrittenAndCountedAsQuestionMarks) {
    const std::u16string text = u"a\xDC81" u"A\u00E9\xDC00\xDCD8\xDC81\U0001F600";
    EXPECT_EQ(encode_cp932(text), std::string("a\x81" "A?\x00\xD8\x81?", 8));
    EXPECT_EQ(encode_cp932(text, kept_bytes::as_question_marks), "a?A?????");
    const cp932_unwritable u = unwritable_in_cp932(text, 8, kept_bytes::as_question_marks);
    EXPECT_EQ(u.count, 6u);
    EXPECT_EQ(u.first, 1u);
    EXPECT_EQ(u.listed, (std::vector<char32_t>{0xDC81, U'\u00E9', 0xDC00, 0xDCD8, U'\U0001F600'}));
    // A low surrogate after a high one is half of the pair, never a kept byte.
    EXPECT_EQ(encode_cp932(u"\U0001F600", kept_bytes::as_question_marks), "?");
    // The writer and the question agree on every place.
    for (const kept_bytes kept : {kept_bytes::as_bytes, kept_bytes::as_question_marks}) {
        size_t marks = 0;
        for (const cp932_misfit& m : cp932_misfits(text)) marks += written_as_question_mark(m, kept);
        EXPECT_EQ(unwritable_in_cp932(text, 8, kept).count, marks);
    }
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
    struct Length {
        char32_t c;
        int columns;
    };
    for (const Length& l : {Length{U'A', 1}, Length{U'\uFF71', 1}, Length{U'\u3042', 2}, Length{U'\uFF1E', 2},
                            Length{U'\u00A7', 2}, Length{U'\u00E9', 0}, Length{U'\u0100', 0},
                            Length{U'\U0001F600', 0}})
        EXPECT_EQ(cp932_length(l.c), l.columns) << std::hex << static_cast<unsigned>(l.c);
    EXPECT_TRUE(fits_cp932(u"\u3042A"));
    EXPECT_FALSE(fits_cp932(u"\u3042\u0100"));
}

TEST(Cp932, AppendingKeepsWhatTheBufferHeldAndCountsBadBytes) {
    std::string bytes = "kept";
    append_encoded_cp932(bytes, u"a\u3042\u0100");
    EXPECT_EQ(bytes, "kepta\x82\xA0?");
    std::u16string text = u"kept";
    EXPECT_EQ(append_decoded_cp932(text, "a\x82\xA0\x81 \x80"), 2u);
    EXPECT_EQ(text, u"kepta\u3042\xDC81 \xDC80");
    EXPECT_EQ(append_decoded_cp932(text, ""), 0u);
    EXPECT_EQ(text, u"kepta\u3042\xDC81 \xDC80");
}

TEST(Cp932, TheTextAsWrittenHasAQuestionMarkWhereTheWriterPutsOne) {
    struct row {
        std::u16string text, as_written;
    };
    for (const row& r : {row{u"", u""}, row{u"abc\u3042", u"abc\u3042"},
                         row{u"caf\u00E9 \U0001F600!", u"caf? ?!"},
                         row{u"\xDC80\u00E9\xDCFF", u"\xDC80?\xDCFF"},  // kept bytes stay
                         row{u"\xD800x\xDFFF", u"?x?"},                    // lone surrogates
                         row{u"\u20AC\u20AC", u"??"}}) {
        EXPECT_EQ(with_unwritable_as_written(r.text), r.as_written);
        // Written, both give the same bytes; nothing is left to ask about.
        EXPECT_EQ(encode_cp932(with_unwritable_as_written(r.text)), encode_cp932(r.text));
        EXPECT_EQ(unwritable_in_cp932(with_unwritable_as_written(r.text)).count, 0u);
        EXPECT_EQ(unwritable_places(r.text).size(), unwritable_in_cp932(r.text).count);
    }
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
        {u"\xDC80", "\x80", true, true},              // a byte that is no character, kept
        {u"\xDC81 ", "\x81 ", true, true},            // a lead byte with a wrong trail
        {u"\u0100", "?", false, true},                 // a character the code page lacks
        {u"\U0001F600", "?", false, true},
        {u"\xD800x", "?x", false, true},               // a lone high surrogate (never before a low one)
        {u"\xDE00", "?", false, true},                 // a lone low one above the kept bytes
        {u"\uFF60\uFFA0", "??", false, true},          // next to the half-width katakana
    };
    // Bytes next to the katakana and after the last lead byte.
    for (const char* b : {"\xA0", "\xFD", "\xFE", "\xFF"})
        tokens.push_back({std::u16string(1, kept_byte_unit(static_cast<unsigned char>(*b))), b, true, true});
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
        ASSERT_EQ(decode_cp932(bytes + "\x82"), decoded + u"\xDC82") << "round " << round;
        ASSERT_EQ(encode_cp932(decoded), bytes) << "round " << round;
        const bool valid = std::none_of(decoded.begin(), decoded.end(), is_kept_byte_unit);
        ASSERT_EQ(decode_cp932_strict(bytes).has_value(), valid) << "round " << round;
        if (valid) {
            ASSERT_EQ(*decode_cp932_strict(bytes), decoded);
        }
    }
}

TEST(Cp932, LargeGarbageComesBackByteForByte) {
    std::string garbage;
    for (int i = 0; i < 1 << 20; ++i) garbage += static_cast<char>((i * 2654435761u) >> 24);
    std::u16string text = decode_cp932(garbage);
    EXPECT_GE(text.size(), garbage.size() / 2);
    EXPECT_LE(text.size(), garbage.size());
    // Only characters with two codes may come back in their other code, of the same length.
    const std::string again = encode_cp932(text);
    EXPECT_EQ(again.size(), garbage.size());
    EXPECT_EQ(decode_cp932(again), text);
}

}  // namespace
}  // namespace qv
