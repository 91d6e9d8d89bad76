/*
 * Checks how text is broken into lines of W columns by holding the real functions against a plain
 * model and against results written out by hand. The hand-written cases for width 10 go through
 * both, so the model that the random texts rely on is itself checked. Further tests need no model:
 * they check that only line ends are inserted, that a second run breaks nothing new, and that no
 * piece is wider than W + 1. The functions that find a single break or count columns are held
 * against reformat_width's result or the encoded byte count.
 */
#include "text/reformat_width.h"

#include "encoding/cp932.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <ostream>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

// The steps written out with P and w as the algorithm names them, over text whose only line
// ends are CR LF; the tables and random texts below check the real function against it.
std::u16string reference_width(std::u16string_view text, int W) {
    // The CR LF added here gives the last line an end to find, so find below never returns npos. A
    // text that already ends in CR LF gains an empty last line by it: "abc\r\n" comes out as
    // "abc\r\n\r\n".
    std::u16string file = std::u16string(text) + u"\r\n";
    std::u16string R;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t end = file.find(u"\r\n", pos);
        std::u16string_view L = std::u16string_view(file).substr(pos, end - pos);
        pos = end + 2;
        if (!L.empty() && (L[0] == u'>' || L[0] == u'＞')) {
            R += L;
            R += u"\r\n";
            continue;
        }
        std::u16string P;
        int w = 0;
        for (size_t i = 0; i < L.size(); ++i) {
            // A high surrogate makes a pair only when a low one follows it in the same line. Other
            // surrogates go through as single characters, so the second index below never runs
            // past the line.
            bool pair = L[i] >= 0xD800 && L[i] <= 0xDBFF && i + 1 < L.size() && L[i + 1] >= 0xDC00 && L[i + 1] <= 0xDFFF;
            P += L[i];
            if (pair) P += L[++i];
            w += (!pair && cp932_length(L[i]) == 2) ? 2 : 1;
            bool last = i + 1 == L.size();
            // w is at most W - 1 before a character is added, so for W of 1 or more it can reach W
            // + 1 but no further. A last character that fills the piece adds no CR LF of its own,
            // since the one after the loop ends the line; otherwise "0123456789" at W = 10 would
            // be followed by an empty line.
            if (last && (w == W || w == W + 1)) {
                R += P;
                P.clear();
                w = 0;
            } else if (w >= W) {
                // The character that reaches the limit stays in the piece it closes: at W = 10
                // "123456789あ" is 9 + 2 = 11 columns and is broken after あ, not before it.
                R += P + u"\r\n";
                P.clear();
                w = 0;
            }
        }
        R += P + u"\r\n";
    }
    return R;
}

std::u16string repeat(std::u16string_view s, size_t n) {
    std::u16string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Walks input and output side by side, passing over each CR LF that the output has and the
// input has not. True when what is left of the output is exactly the one final CR LF.
bool only_breaks_inserted(std::u16string_view in, std::u16string_view out) {
    size_t i = 0, j = 0;
    while (i < in.size()) {
        // Equal units are matched first, so a CR LF of the input is paired with one of the output
        // before another is passed over as inserted. Where both stand at the same place it makes
        // no difference which of them is taken for the inserted one.
        if (j < out.size() && out[j] == in[i]) {
            ++i;
            ++j;
        } else if (out.substr(j, 2) == u"\r\n") {
            j += 2;
        } else {
            return false;
        }
    }
    return out.substr(j) == u"\r\n";
}

// Texts of CR LF lines drawn from every kind of character the rule tells apart.
std::u16string random_text(std::mt19937& rng, size_t length) {
    // CR LF stands twice to make line ends twice as likely. There is no lone CR or LF, which
    // reference_width does not treat as a line end, and the lone low surrogate never follows an
    // unpaired high one, so it cannot form a pair by chance.
    static const std::vector<std::u16string> pieces = {
        u"a", u"b", u" ", u"あ", u"漢", u"ｱ", u"é", u"\u0100", u"😀", u">", u"＞", u"\r\n", u"\r\n", u"\xDC80"};
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::u16string text;
    for (size_t i = 0; i < length; ++i) text += pieces[pick(rng)];
    return text;
}

struct width_case {
    const char* behaviour;
    std::u16string text;
    std::u16string expected;
};

// Test names show the behaviour, not the bytes of the case.
void PrintTo(const width_case& c, std::ostream* os) { *os << c.behaviour; }

class WidthTen : public ::testing::TestWithParam<width_case> {};

TEST_P(WidthTen, BreaksAsTheRuleSays) {
    const width_case& c = GetParam();
    EXPECT_EQ(reformat_width(c.text, 10), c.expected) << c.behaviour;
    EXPECT_EQ(reference_width(c.text, 10), c.expected) << c.behaviour;
}

// Tests are named by index, as gtest allows only letters, digits and underscores in a parameter's
// name and the behaviours hold blanks and quotes. The long quote rows go well past the limit to
// show that they pass unbroken: ＞ and 39 double-byte characters take 80 columns.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, WidthTen,
    ::testing::Values(
        width_case{"25 letters give three lines", u"abcdefghijklmnopqrstuvwxy",
                   u"abcdefghij\r\nklmnopqrst\r\nuvwxy\r\n"},
        width_case{"10 characters stay one line", u"0123456789", u"0123456789\r\n"},
        width_case{"20 characters give two lines of 10", u"01234567890123456789",
                   u"0123456789\r\n0123456789\r\n"},
        width_case{"11 characters give 10 and 1", u"0123456789a", u"0123456789\r\na\r\n"},
        width_case{"a double-byte character straddling the limit closes an 11-column piece",
                   u"123456789あabc", u"123456789あ\r\nabc\r\n"},
        width_case{"two straddles in a row", u"123456789ああ", u"123456789あ\r\nあ\r\n"},
        width_case{"five double-byte characters stay one line", u"あいうえお", u"あいうえお\r\n"},
        width_case{"nine ASCII and a double-byte last character stay one line", u"123456789あ",
                   u"123456789あ\r\n"},
        width_case{"a \">\" quote line of 80 columns is kept", u">" + repeat(u"q", 79),
                   u">" + repeat(u"q", 79) + u"\r\n"},
        width_case{"a \"＞\" quote line of 80 columns is kept", u"＞" + repeat(u"漢", 39),
                   u"＞" + repeat(u"漢", 39) + u"\r\n"},
        width_case{"a blank before \">\" makes no quote line", u" >abcdefghijklm",
                   u" >abcdefgh\r\nijklm\r\n"},
        width_case{"an empty line stays empty", u"abc\r\n\r\ndef", u"abc\r\n\r\ndef\r\n"},
        width_case{"an empty text gives one CR LF", u"", u"\r\n"},
        width_case{"abc gains its line end", u"abc", u"abc\r\n"},
        width_case{"abc with its line end gains one more", u"abc\r\n", u"abc\r\n\r\n"},
        width_case{"a break may fall inside a word", u"hello world again", u"hello worl\r\nd again\r\n"},
        width_case{"a blank may begin the next line", u"abcdefghij klm", u"abcdefghij\r\n klm\r\n"},
        width_case{"a full line before another line gives no empty line", u"0123456789\r\nabc",
                   u"0123456789\r\nabc\r\n"},
        width_case{"half-width katakana count 1", u"ｱｲｳｴｵｶｷｸｹｺｻ", u"ｱｲｳｴｵｶｷｸｹｺ\r\nｻ\r\n"},
        width_case{"a character outside code page 932 counts 1 and is kept", u"ééééééééééé",
                   u"éééééééééé\r\né\r\n"},
        width_case{"U+0100 counts 1 and is kept", u"123456789\u0100\u0100", u"123456789\u0100\r\n\u0100\r\n"},
        width_case{"a surrogate pair counts 1 and is never split", u"123456789😀😀",
                   u"123456789😀\r\n😀\r\n"},
        width_case{"ten surrogate pairs make one line", repeat(u"😀", 11), repeat(u"😀", 10) + u"\r\n😀\r\n"},
        width_case{"a lone surrogate counts 1 and is kept", u"123456789\xD800\xD800",
                   u"123456789\xD800\r\n\xD800\r\n"},
        width_case{"a byte kept from the file counts 1, as it did as \"?\"", u"123456789\xDC81\xDC82\xDC83",
                   u"123456789\xDC81\r\n\xDC82\xDC83\r\n"},
        width_case{"§ is double-byte in code page 932", u"12345678§a", u"12345678§\r\na\r\n"},
        width_case{"a quote line inside a text", u"0123456789ab\r\n>0123456789ab\r\n＞0123456789ab",
                   u"0123456789\r\nab\r\n>0123456789ab\r\n＞0123456789ab\r\n"}),
    [](const ::testing::TestParamInfo<width_case>& info) { return "case" + std::to_string(info.index); });

TEST(ReformatWidth, RunningTwiceOnAbcAddsOneMoreLineEnd) {
    std::u16string once = reformat_width(u"abc", 10);
    EXPECT_EQ(once, u"abc\r\n");
    EXPECT_EQ(reformat_width(once, 10), u"abc\r\n\r\n");
}

TEST(ReformatWidth, ColumnWidthIsTwoOnlyForDoubleByteCharacters) {
    EXPECT_EQ(width_columns(U'a'), 1);
    EXPECT_EQ(width_columns(U'ｱ'), 1);
    EXPECT_EQ(width_columns(U'あ'), 2);
    EXPECT_EQ(width_columns(U'é'), 1);
    EXPECT_EQ(width_columns(U'😀'), 1);
}

// reference_width knows only CR LF, so these results are written out by hand. A lone CR or LF ends
// a line and comes out as CR LF, and one at the very end of the text leaves an empty last line:
// "a\n" gives "a" and "", thus two line ends.
TEST(ReformatWidth, LoneCarriageReturnsAndLineFeedsEndLinesAsInAFile) {
    EXPECT_EQ(reformat_width(u"a\nb", 10), u"a\r\nb\r\n");
    EXPECT_EQ(reformat_width(u"a\rb\r", 10), u"a\r\nb\r\n\r\n");
    EXPECT_EQ(reformat_width(u"a\n", 10), u"a\r\n\r\n");
}

// With W = 1 a double-byte character is wider than the limit by itself and still makes a piece, at
// W + 1 columns. With W = 2, "aあb" counts 1 + 2 = 3 at あ and breaks after it. With W = 9,
// "abcdefghあ" comes to 8 + 2 = 10 and stays whole because あ is last.
TEST(ReformatWidth, SmallWidthsFollowTheSameRule) {
    EXPECT_EQ(reformat_width(u"abあ", 1), u"a\r\nb\r\nあ\r\n");
    EXPECT_EQ(reformat_width(u"あい", 1), u"あ\r\nい\r\n");
    EXPECT_EQ(reformat_width(u"aあb", 2), u"aあ\r\nb\r\n");
    EXPECT_EQ(reformat_width(u"abcdefg", 3), u"abc\r\ndef\r\ng\r\n");
    EXPECT_EQ(reformat_width(u"abcdefgh", 9), u"abcdefgh\r\n");
    EXPECT_EQ(reformat_width(u"abcdefghあ", 9), u"abcdefghあ\r\n");
    std::mt19937 rng(9);
    for (int W = 1; W <= 9; ++W) {
        std::u16string text = random_text(rng, 400);
        EXPECT_EQ(reformat_width(text, W), reference_width(text, W)) << "W = " << W;
    }
}

TEST(ReformatWidth, WidthsBelowOneWorkAsOne) {
    std::mt19937 rng(0);
    std::u16string text = random_text(rng, 200) + u"あ";
    for (int W : {0, -1, -32768}) EXPECT_EQ(reformat_width(text, W), reformat_width(text, 1)) << "W = " << W;
}

TEST(ReformatWidth, LargestWidthKeepsItsEndOfLineRule) {
    constexpr int W = 32767;
    std::u16string exact = repeat(u"a", W);
    EXPECT_EQ(reformat_width(exact, W), exact + u"\r\n");
    EXPECT_EQ(reformat_width(exact + u"b", W), exact + u"\r\nb\r\n");
    std::u16string straddle = repeat(u"a", W - 1) + u"あ";  // W + 1 columns, last position
    EXPECT_EQ(reformat_width(straddle, W), straddle + u"\r\n");
    EXPECT_EQ(reformat_width(straddle + u"b", W), straddle + u"\r\nb\r\n");
    EXPECT_EQ(reformat_width(straddle, W), reference_width(straddle, W));
}

TEST(ReformatWidth, AgreesWithTheStepsOnRandomTexts) {
    std::mt19937 rng(42);
    for (int round = 0; round < 200; ++round) {
        std::u16string text = random_text(rng, round * 3);
        for (int W : {1, 2, 3, 10, 11, 60}) ASSERT_EQ(reformat_width(text, W), reference_width(text, W)) << "W = " << W;
    }
}

TEST(ReformatWidth, AgreesWithTheStepsOnLongRunsOfOneKind) {
    // Runs of ASCII and of double-byte characters are counted many at a time; every width
    // around their lengths must still break where the steps do.
    static const std::vector<std::u16string> pieces = {
        u"the quick brown fox jumps ", u"0123456789abcdefghij", u"\t", u"\x7F", u"あいうえおかきくけこ",
        u"ｱｲｳｴｵ", u"😀", u"é", u">", u"\r\n"};
    std::mt19937 rng(77);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    for (int round = 0; round < 60; ++round) {
        std::u16string text;
        for (int i = 0; i < 40; ++i) text += pieces[pick(rng)];
        for (int W = 1; W <= 70; ++W) ASSERT_EQ(reformat_width(text, W), reference_width(text, W)) << "W = " << W;
    }
}

TEST(ReformatWidth, DeletingTheInsertedLineEndsGivesBackTheTextAndOneLineEnd) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::u16string text = random_text(rng, round * 5);
        for (int W : {1, 2, 5, 10, 60}) {
            std::u16string out = reformat_width(text, W);
            ASSERT_TRUE(only_breaks_inserted(text, out)) << "W = " << W << ", round " << round;
        }
    }
}

TEST(ReformatWidth, ASecondRunChangesOnlyTheFinalLineEnd) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        std::u16string text = random_text(rng, round * 5);
        for (int W : {1, 2, 5, 10, 60}) {
            std::u16string once = reformat_width(text, W);
            // Lines of once are either quote lines or pieces that pass W only with their last
            // character, so none is broken again. What remains is the empty line after the final
            // CR LF, and it adds one more.
            ASSERT_EQ(reformat_width(once, W), once + u"\r\n") << "W = " << W << ", round " << round;
        }
    }
}

TEST(ReformatWidth, NoPieceIsWiderThanWidthPlusOne) {
    std::mt19937 rng(5);
    std::u16string text = random_text(rng, 5000);
    for (int W = 1; W <= 12; ++W) {
        std::u16string out = reformat_width(text, W);
        size_t pos = 0;
        while (pos < out.size()) {
            size_t end = out.find(u"\r\n", pos);
            std::u16string_view line = std::u16string_view(out).substr(pos, end - pos);
            pos = end + 2;
            // Quote lines may be of any length. A piece that merely begins with a mark after a
            // break is passed over too, as the output does not tell the two apart.
            if (!line.empty() && (line[0] == u'>' || line[0] == u'＞')) continue;
            EXPECT_LE(static_cast<int>(encode_cp932(line).size()), W + 1) << "W = " << W;
            // random_text has no lone high surrogate, so a line that ends in one can only come
            // from a split pair.
            ASSERT_FALSE(!line.empty() && line.back() >= 0xD800 && line.back() <= 0xDBFF) << "a pair was split";
        }
    }
}

// Where a line first breaks, read off reformat_width's result for that line alone: npos when
// the line comes back whole.
size_t first_break_in_result(std::u16string_view line, int W) {
    const std::u16string out = reformat_width(line, W);
    const size_t end = out.find(u"\r\n");
    // The line must hold no line end of its own, as the first CR LF found is taken for the break.
    // In a line that fits, that CR LF is the final one and stands right at line.size().
    return end == line.size() ? std::u16string_view::npos : end;
}

// The expected place is an index in UTF-16 units, not columns: あいうえおか breaks at 5, after 10
// columns, and 123456789😀😀 at 11, since the pair in the tenth column takes two units.
TEST(WidthBreak, FallsWhereWidthPutsTheFirstBreak) {
    constexpr size_t keeps = std::u16string_view::npos;
    struct row {
        const char* behaviour;
        std::u16string line;
        size_t at;
    };
    for (const row& r : {row{"an empty line fits", u"", keeps},
                         row{"10 columns fit", u"0123456789", keeps},
                         row{"11 columns break after the tenth", u"0123456789a", 10},
                         row{"25 letters break first after the tenth", u"abcdefghijklmnopqrstuvwxy", 10},
                         row{"a straddling double-byte character ends the first piece", u"123456789あabc", 10},
                         row{"a straddle at the line's end fits", u"123456789あ", keeps},
                         row{"five double-byte characters fit", u"あいうえお", keeps},
                         row{"six break after the fifth", u"あいうえおか", 5},
                         row{"half-width katakana count one", u"ｱｲｳｴｵｶｷｸｹｺｻ", 10},
                         row{"a surrogate pair is one character of one column", u"123456789😀😀", 11},
                         row{"a \">\" quote line is kept at any width", u">" + repeat(u"q", 79), keeps},
                         row{"a \"＞\" quote line is kept at any width", u"＞" + repeat(u"漢", 39), keeps},
                         row{"a blank before \">\" makes no quote line", u" >abcdefghijklm", 10},
                         row{"only the first line counts", u"0123456789\r\nabcdefghijk", keeps}}) {
        EXPECT_EQ(width_break(r.line, 10), r.at) << r.behaviour;
        // The row with two lines is for width_break alone: the first CR LF in the result would be
        // the text's own, and first_break_in_result would report it as a break at 10.
        if (r.line.find(u'\r') == std::u16string::npos) {
            EXPECT_EQ(first_break_in_result(r.line, 10), r.at) << r.behaviour;
        }
    }
    EXPECT_EQ(width_break(u"abc", 0), 1u) << "a width below 1 works as 1";
    EXPECT_EQ(width_break(repeat(u"a", 32767), 32767), keeps);
    EXPECT_EQ(width_break(repeat(u"a", 32768), 32767), 32767u);
}

TEST(WidthBreak, MarksExactlyTheLinesWidthChangesOnRandomLines) {
    std::mt19937 rng(18);
    // No CR LF here, as first_break_in_result needs a single line. The lone surrogate is a high
    // one and no piece begins with a low one, so it never joins into a pair.
    static const std::vector<std::u16string> pieces = {u"a", u" ", u"あ", u"ｱ", u"é", u"😀", u"\xD800", u">", u"＞"};
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    for (int round = 0; round < 3000; ++round) {
        std::u16string line;
        const size_t length = rng() % 90;
        for (size_t i = 0; i < length; ++i) line += pieces[pick(rng)];
        for (int W : {1, 2, 9, 10, 11, 60}) {
            ASSERT_EQ(width_break(line, W), first_break_in_result(line, W)) << "W = " << W << ", round " << round;
            // The marked lines are the lines Width changes.
            ASSERT_EQ(width_break(line, W) == std::u16string_view::npos, reformat_width(line, W) == line + u"\r\n");
        }
    }
}

TEST(TextColumns, CountAsTheMailFileHoldsTheText) {
    struct row {
        std::u16string text;
        std::int64_t columns;
    };
    // Line ends and tabs count one for each unit, so "\t\r\n" is 3. Surrogates in the wrong order
    // are no pair, so "\xDC00\xD800" is 2 where 😀 is 1.
    for (const row& r : {row{u"", 0}, row{u"abc", 3}, row{u"あいう", 6}, row{u"ｱｲｳ", 3}, row{u"aあｱ", 4},
                         row{u"é\u0100", 2}, row{u"😀", 1}, row{u"a😀b", 3}, row{u"\xD800", 1}, row{u"\xDC00\xD800", 2},
                         row{u"§", 2}, row{u"＞", 2}, row{u"\t\r\n", 3}})
        EXPECT_EQ(text_columns(r.text), r.columns);
    // A column is a byte of the text in the mail file: a character the code page lacks is its "?".
    std::mt19937 rng(32);
    for (int round = 0; round < 300; ++round) {
        std::u16string text = random_text(rng, round) + u"\xD800";
        ASSERT_EQ(text_columns(text), static_cast<std::int64_t>(encode_cp932(text).size()));
    }
}

TEST(TextColumns, EveryBrokenPieceTakesWidthOrOneMore) {
    std::mt19937 rng(60);
    for (int round = 0; round < 100; ++round) {
        const std::u16string text = random_text(rng, 300);
        for (int W : {1, 2, 10, 60}) {
            for (size_t start = 0; start < text.size();) {
                size_t end = text.find(u"\r\n", start);
                if (end == std::u16string::npos) end = text.size();
                const std::u16string_view line = std::u16string_view(text).substr(start, end - start);
                start = end + 2;
                if (is_quote_line(line)) continue;
                // Starts at 0 with broken set only to enter the loop; an empty line therefore
                // still gets one call and must answer with broken false.
                for (width_piece p{0, true}; p.broken;) {
                    const size_t from = p.end;
                    // Each call starts where the last piece ended. A call that reported a break
                    // without moving on would count 0 columns and fail the check below, so the
                    // loop cannot hang on it.
                    p = next_width_piece(line, from, W);
                    const std::int64_t cols = text_columns(line.substr(from, p.end - from));
                    if (p.broken) {
                        ASSERT_TRUE(cols == W || cols == W + 1) << "W = " << W;
                    } else {
                        ASSERT_LE(cols, W + 1) << "W = " << W;
                    }
                }
            }
        }
    }
}

TEST(ReformatWidth, LeavesTheCurrentFolderAlone) {
    fs::path old_cwd = fs::current_path();
    fs::path dir = fs::temp_directory_path() / ("qv_width_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    {
        // The inner block closes the stream, so the bytes are in the file before reformat_width
        // runs.
        std::ofstream f(dir / "quondelvane.dam", std::ios::binary);
        f << "keep me";
    }
    fs::current_path(dir);
    std::u16string out = reformat_width(u"abcdefghijklmnopqrstuvwxyz", 10);
    fs::current_path(old_cwd);

    EXPECT_EQ(out, u"abcdefghij\r\nklmnopqrst\r\nuvwxyz\r\n");
    // One entry means that no file was added next to the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    std::ifstream f(dir / "quondelvane.dam", std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "keep me");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
