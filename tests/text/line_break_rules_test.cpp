/*
 * Tests the line-break rules of reformat_width against a plain reference, reference_ruled, which
 * borrows only cp932_length from the program. A table of worked cases first holds both to the same
 * written results, so that the reference can then judge random texts. The later tests take
 * reformat_width as their measure: from its output they derive what width_breaks, width_break and
 * reformat_width_stream must give, and they compare its output with and without the rules. The
 * random generators have fixed seeds, so a failing round comes back on the next run.
 */
#include "text/line_break_rules.h"

#include "encoding/cp932.h"
#include "text/reformat_width.h"
#include "text/reformat_width_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

// The rules written out on their own, as a reader of the rule would do them by hand: each line
// as a list of characters, the column rule's break proposed at each piece, and a walk back over
// the list to the last pair of characters that may be parted. Only CR LF ends a line here.
bool may_not_start(std::u16string_view c) {
    static const std::u16string_view set =
        u"）］｝〕〉》」』】”’｣)]}、。，．・：；？！､｡･,.:;?!ゝゞヽヾ々ーｰ"
        u"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶｧｨｩｪｫｯｬｭｮ゛゜ﾞﾟ";
    // A surrogate pair comes in as two units and so never matches; the size test also keeps c[0]
    // from being read on an empty view.
    return c.size() == 1 && set.find(c[0]) != std::u16string_view::npos;
}
bool may_not_end(std::u16string_view c) {
    static const std::u16string_view set = u"（［｛〔〈《「『【“‘｢([{";
    return c.size() == 1 && set.find(c[0]) != std::u16string_view::npos;
}
bool alnum(std::u16string_view c) {
    // Only ASCII letters and digits hold together. Full-width ones and letters such as é may be
    // parted from their neighbours.
    return c.size() == 1 && ((c[0] >= u'0' && c[0] <= u'9') || (c[0] >= u'a' && c[0] <= u'z') || (c[0] >= u'A' && c[0] <= u'Z'));
}
// a is the last character before the break and b the first after it. With え and お a break is
// allowed; with お and 。 it is not, because of b; with r and i it is not, because both belong to
// one word.
bool may_part(std::u16string_view a, std::u16string_view b) {
    return !may_not_start(b) && !may_not_end(a) && !(alnum(a) && alnum(b));
}

// Fills each piece up to W columns, then moves its end back to an allowed break. For あいうえお。かきく and
// W = 10 the first five characters fill the width, but 。 may not start a line, so the break moves
// before お; the other five take exactly 10 columns and end the line. W must be at least 1, or a
// piece would hold no character.
std::u16string reference_ruled(std::u16string_view text, int W) {
    // The added CR LF means the find below always succeeds, even for the last line. A text that
    // already ends with CR LF therefore gains an empty line, and an empty text becomes one CR LF.
    std::u16string file = std::u16string(text) + u"\r\n";
    std::u16string R;
    for (size_t pos = 0; pos < file.size();) {
        const size_t end = file.find(u"\r\n", pos);
        const std::u16string_view L = std::u16string_view(file).substr(pos, end - pos);
        pos = end + 2;
        // A quote line goes out whole, whatever its width; the full-width mark counts as well as
        // the ASCII one.
        if (!L.empty() && (L[0] == u'>' || L[0] == u'＞')) {
            R += std::u16string(L) + u"\r\n";
            continue;
        }
        // chars and cols run in parallel: cols[i] is the width in columns of chars[i].
        std::vector<std::u16string> chars;
        std::vector<int> cols;
        for (size_t i = 0; i < L.size(); ++i) {
            // A high surrogate joins the next unit only when that is a low one. A surrogate
            // standing alone stays a character of its own, and nothing past the end is read.
            const bool pair = L[i] >= 0xD800 && L[i] <= 0xDBFF && i + 1 < L.size() && L[i + 1] >= 0xDC00 && L[i + 1] <= 0xDFFF;
            chars.emplace_back(L.substr(i, pair ? 2 : 1));
            // A pair takes one column, as does anything that cp932_length does not put at two
            // bytes.
            cols.push_back(!pair && cp932_length(L[i]) == 2 ? 2 : 1);
            if (pair) ++i;
        }
        size_t first = 0;
        while (first < chars.size()) {
            int w = 0;
            // j ends one past the last character taken. The width is tested before a character is
            // added, so a double-width one may straddle the edge: in 123456789あ with W = 10, あ is
            // taken at w = 9 and the piece has 11 columns.
            size_t j = first;
            while (j < chars.size() && w < W) w += cols[j++];
            if (j == chars.size()) break;  // the line's last piece, W + 1 columns at most
            // k is the proposed break, between chars[k - 1] and chars[k]. It stops at first + 1,
            // so a piece keeps at least one character and the outer loop always moves on.
            size_t k = j;
            while (k > first + 1 && !may_part(chars[k - 1], chars[k])) --k;
            // The walk can also stop because it ran out of characters, so the pair is tested once
            // more. In abcdefghijklmnop with W = 10, k comes down to 1 between a and b, which may
            // not be parted, and the break returns to 10.
            if (!may_part(chars[k - 1], chars[k])) k = j;
            for (size_t c = first; c < k; ++c) R += chars[c];
            R += u"\r\n";
            first = k;
        }
        // What is left is the last piece, or nothing for an empty line, which still gets its CR
        // LF.
        for (size_t c = first; c < chars.size(); ++c) R += chars[c];
        R += u"\r\n";
    }
    return R;
}

// behaviour is the message shown on failure. The expected text ends with CR LF even though the
// input does not.
struct rule_case {
    const char* behaviour;
    int W;
    std::u16string text;
    std::u16string expected;
};

TEST(LineBreakRules, MoveEachBreakBackToWhereTheRulesAllowOne) {
    const std::vector<rule_case> cases = {
        {"a line does not start with 。", 10, u"あいうえお。かきく", u"あいうえ\r\nお。かきく\r\n"},
        {"nor with 、", 10, u"あいうえお、かきく", u"あいうえ\r\nお、かきく\r\n"},
        {"nor with a closing bracket", 10, u"あいうえお」です", u"あいうえ\r\nお」です\r\n"},
        {"nor with ）", 10, u"あいうえお）です", u"あいうえ\r\nお）です\r\n"},
        {"nor with a half-width closing bracket", 10, u"ｱｲｳｴｵｶｷｸｹｺ｣", u"ｱｲｳｴｵｶｷｸｹ\r\nｺ｣\r\n"},
        {"nor with an ASCII full stop", 10, u"abcd efghi. j", u"abcd \r\nefghi. j\r\n"},
        {"nor with a small kana", 10, u"あいうえおっと", u"あいうえ\r\nおっと\r\n"},
        {"nor with a small katakana", 10, u"アイウエオャ", u"アイウエ\r\nオャ\r\n"},
        {"nor with a half-width small katakana", 10, u"ｱｲｳｴｵｶｷｸｹｺｯ", u"ｱｲｳｴｵｶｷｸｹ\r\nｺｯ\r\n"},
        {"nor with the prolonged-sound mark", 10, u"コーヒーコーヒー", u"コーヒー\r\nコーヒー\r\n"},
        {"nor with a half-width prolonged-sound mark", 10, u"ｱｲｳｴｵｶｷｸｹｺｰ", u"ｱｲｳｴｵｶｷｸｹ\r\nｺｰ\r\n"},
        {"nor with 々", 10, u"あいうえ時々です", u"あいうえ\r\n時々です\r\n"},
        {"nor with ゝ", 10, u"あいうえすゝむ", u"あいうえ\r\nすゝむ\r\n"},
        {"nor with a half-width sound mark", 10, u"ｱｲｳｴｵｶｷｸｹｶﾞ", u"ｱｲｳｴｵｶｷｸｹ\r\nｶﾞ\r\n"},
        {"nor with ゛", 10, u"あいうえか゛き", u"あいうえ\r\nか゛き\r\n"},
        {"a line does not end with 「", 10, u"あいうえ「お」", u"あいうえ\r\n「お」\r\n"},
        {"nor with （", 10, u"あいうえ（お）", u"あいうえ\r\n（お）\r\n"},
        {"nor with an ASCII opening bracket", 10, u"abcdefghi(jk)", u"abcdefghi\r\n(jk)\r\n"},
        {"an English word is not cut", 10, u"the riverbank", u"the \r\nriverbank\r\n"},
        {"nor a number", 10, u"price 12345678", u"price \r\n12345678\r\n"},
        {"a word longer than the width is cut as before", 10, u"abcdefghijklmnop", u"abcdefghij\r\nklmnop\r\n"},
        {"a run of 。 longer than the width is cut as before", 10, u"。。。。。。。", u"。。。。。\r\n。。\r\n"},
        {"a straddling character moves down with the closing mark after it", 10, u"123456789あ」",
         u"123456789\r\nあ」\r\n"},
        {"a piece of W + 1 columns that ends the line stays", 10, u"123456789あ", u"123456789あ\r\n"},
        {"a break the rules allow stays", 10, u"あいうえおかきく", u"あいうえお\r\nかきく\r\n"},
        {"the next piece starts where the break was made", 10, u"あいうえお。かきくけこさ。しす",
         u"あいうえ\r\nお。かきく\r\nけこさ。し\r\nす\r\n"},
        {"quote lines are kept", 10, u">あいうえお。かきくけこ", u">あいうえお。かきくけこ\r\n"},
        {"W = 1: nothing earlier in a piece of one", 1, u"a。b「c", u"a\r\n。\r\nb\r\n「\r\nc\r\n"},
        {"W = 2: one character alone stays", 2, u"あ。", u"あ\r\n。\r\n"},
        {"W = 2: an opening mark moves down, then stands alone", 2, u"a「b", u"a\r\n「\r\nb\r\n"},
        {"W = 3: an opening mark moves down with what follows", 3, u"ab「c", u"ab\r\n「c\r\n"},
        {"W = 3: a word moves down whole", 3, u"a bc。", u"a \r\nbc。\r\n"},
        {"W = 3: a word of three is cut", 3, u"abc。", u"abc\r\n。\r\n"},
    };
    // Checking the reference here too matters: the random test below only shows that the two
    // agree, not that either is right.
    for (const rule_case& c : cases) {
        EXPECT_EQ(reformat_width(c.text, c.W, true), c.expected) << c.behaviour;
        EXPECT_EQ(reference_ruled(c.text, c.W), c.expected) << c.behaviour;
    }
}

TEST(LineBreakRules, WithoutThemEveryBreakStaysWhereItWas) {
    // Leaving out the third argument turns the rules off, so 。 starts a line and riverbank is cut
    // after its b, at column 10.
    EXPECT_EQ(reformat_width(u"あいうえお。かきく", 10), u"あいうえお\r\n。かきく\r\n");
    EXPECT_EQ(reformat_width(u"the riverbank", 10), u"the riverb\r\nank\r\n");
}

// Text drawn from every class the rules tell apart, and the characters the column rule does.
std::u16string random_text(std::mt19937& rng, size_t length) {
    // CR LF stands twice to be drawn twice as often, which gives more short and empty lines. The
    // word ending in a blank gives runs of letters that breaks fall into.
    static const std::vector<std::u16string> pieces = {
        u"a", u"Z", u"7", u" ", u"あ", u"漢", u"ｱ", u"。", u"、", u"」", u"「", u"ー", u"っ", u"ｯ", u"ﾞ", u"(",
        u")", u".", u"é", u"😀", u"\xDC81", u">", u"＞", u"\r\n", u"\r\n", u"riverbank "};
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::u16string text;
    for (size_t i = 0; i < length; ++i) text += pieces[pick(rng)];
    return text;
}

TEST(LineBreakRules, AgreeWithTheRulesDoneByHandOnRandomTexts) {
    std::mt19937 rng(2025);
    for (int round = 0; round < 300; ++round) {
        // The length counts pieces, not characters, and starts at 0, so the empty text is among
        // those tried.
        const std::u16string text = random_text(rng, round % 100);
        for (int W : {1, 2, 3, 4, 10, 11, 60})
            ASSERT_EQ(reformat_width(text, W, true), reference_ruled(text, W)) << "W = " << W << ", round " << round;
    }
}

// Lines of a text: what the text holds between its CR LF.
std::vector<std::u16string> lines_of(std::u16string_view text) {
    // A CR LF at the end adds no empty line after it, and an empty text has no lines. A last line
    // without CR LF is still returned.
    std::vector<std::u16string> lines;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find(u"\r\n", pos);
        if (end == std::u16string_view::npos) end = text.size();
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

TEST(LineBreakRules, WidthTheShadingAndTheStreamBreakAlike) {
    std::mt19937 rng(77);
    for (int round = 0; round < 300; ++round) {
        const std::u16string text = random_text(rng, round % 80);
        for (int W : {1, 2, 3, 10, 60}) {
            // The shading marks each line's first break, and width_breaks names all of them,
            // line by line and in the lines together as the editor holds them.
            std::u16string editor_lines;
            // Break positions counted from the start of editor_lines, not of each line.
            std::vector<size_t> all_expected;
            const std::vector<std::u16string> lines = lines_of(text);
            for (const std::u16string& line : lines) {
                std::vector<size_t> expected;
                size_t at = 0;
                const std::u16string one = reformat_width(line, W, true);
                for (const std::u16string& piece : lines_of(one)) {
                    // at adds up the piece lengths, so it is the offset of each break in the
                    // unbroken line. The last piece brings it to line.size(), which is no break
                    // and is left out. Pieces of 4 and 5 characters give 4 alone.
                    at += piece.size();
                    if (at < line.size()) expected.push_back(at);
                }
                ASSERT_EQ(width_breaks(line, u'\u2029', W, true), expected) << "W = " << W;
                ASSERT_EQ(width_break(line, W, true), expected.empty() ? std::u16string_view::npos : expected[0]);
                // Addresses are compared, not contents, since a later line may equal the first.
                // The separator must go in before the offsets are taken: after a first line of 9
                // characters, a break at 4 in the second stands at 9 + 1 + 4 = 14.
                if (&line != &lines.front()) editor_lines += u'\u2029';
                for (const size_t b : expected) all_expected.push_back(editor_lines.size() + b);
                editor_lines += line;
            }
            ASSERT_EQ(width_breaks(editor_lines, u'\u2029', W, true), all_expected) << "W = " << W;
            // The stream over the file's bytes gives the file of the whole text.
            const std::string bytes = encode_cp932(text);
            reformat_width_stream stream(W, true);
            std::string out;
            // take_lines returns how many bytes it used; finish must get exactly the rest.
            const size_t used = stream.take_lines(bytes, out);
            stream.finish(std::string_view(bytes).substr(used), out);
            // The expected file starts from the bytes, not from text, because some drawn
            // characters, such as the emoji, have no code in code page 932 and do not survive
            // encoding.
            ASSERT_EQ(out, encode_cp932(reformat_width(decode_cp932(bytes), W, true))) << "W = " << W;
        }
    }
}

TEST(LineBreakRules, NeverMakeALineWiderThanWithoutThem) {
    std::mt19937 rng(9);
    for (int round = 0; round < 200; ++round) {
        const std::u16string text = random_text(rng, 60);
        for (int W : {1, 2, 3, 10, 60}) {
            const std::u16string plain = reformat_width(text, W), ruled = reformat_width(text, W, true);
            // Only breaks were inserted, each piece fits W + 1 columns, and only shorter pieces come.
            std::u16string joined_plain, joined_ruled;
            // lines_of drops the line ends, so joining the pieces gives back the text without its
            // breaks; both ways must then give the same characters.
            for (const std::u16string& piece : lines_of(ruled)) {
                // Quote lines are kept whole and may be of any width.
                if (!is_quote_line(piece)) {
                    ASSERT_LE(text_columns(piece), W + 1);
                }
                joined_ruled += piece;
            }
            for (const std::u16string& piece : lines_of(plain)) joined_plain += piece;
            ASSERT_EQ(joined_plain, joined_ruled);
            // The rules move a break only backwards, so they can add lines but not save one.
            ASSERT_GE(lines_of(ruled).size(), lines_of(plain).size());
        }
    }
}

}  // namespace
}  // namespace qv
