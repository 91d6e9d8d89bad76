/*
 * Checks the text layer below the data files: writing number, text and quoted record lines, and
 * reading lines and fields back. The helpers lines_of and fields_of run a reader to its end and
 * collect what it gives, so each table can compare whole lists. Reading treats CR LF, a lone CR
 * and a lone LF alike as one line end. Further tests cover turning field text into numbers and
 * truth values, and splitting raw bytes into lines with or without their ends.
 */
#include "formats/file_statements.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// A number that is not negative gets a blank where the minus sign would stand, and both kinds get
// one behind, so 14 becomes " 14 ". A record quotes its fields even when they are empty.
TEST(FileStatements, NumbersGetABlankOrASign) {
    std::u16string out;
    put_number_line(out, 14);
    put_number_line(out, -3);
    put_text_line(out, u"x");
    put_record_line(out, {u"ID", u""});
    EXPECT_EQ(out, u" 14 \r\n-3 \r\nx\r\n\"ID\",\"\"\r\n");
}

std::vector<std::u16string> lines_of(std::u16string_view text) {
    std::vector<std::u16string> lines;
    line_reader r(text);
    while (!r.at_end()) lines.emplace_back(r.next_line());
    return lines;
}

// A line end closes a line and does not open another, so "a" and "a\r\n" both give one line and
// empty text gives none. CR LF is one end, but LF CR is two, with an empty line between them.
TEST(FileStatements, EveryKindOfLineEndEndsALine) {
    using L = std::vector<std::u16string>;
    EXPECT_EQ(lines_of(u""), L{});
    EXPECT_EQ(lines_of(u"a"), L{u"a"});
    EXPECT_EQ(lines_of(u"a\r\n"), L{u"a"});
    EXPECT_EQ(lines_of(u"a\r\n\r\n"), (L{u"a", u""}));
    EXPECT_EQ(lines_of(u"a\rb\nc\r\nd"), (L{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(lines_of(u"\n\r"), (L{u"", u""}));
    EXPECT_EQ(lines_of(u"a\n\rb"), (L{u"a", u"", u"b"}));
    // Lines are searched for four characters at a time: a line end at each place among them,
    // next to control characters just below and above CR and LF and to characters whose low
    // byte is CR or LF.
    const std::u16string fillers[] = {u"x", u"\t", u"\x0B\x0C", u"\x0E", u"\u010D\u0D0A", u"\u3042"};
    for (size_t before = 0; before < 9; ++before) {
        for (const std::u16string& filler : fillers) {
            std::u16string first;
            while (first.size() < before) first += filler;
            // A filler of two characters can overshoot an odd length: for 3 the loop stops at 4,
            // and this cuts it back.
            first.resize(before);
            EXPECT_EQ(lines_of(first + u"\n" + filler + u"\r" + first + u"z"), (L{first, filler, first + u"z"}));
            // Without a line end the search returns the size of the text, not a special value.
            EXPECT_EQ(find_line_end(first, 0), first.size());
        }
    }
}

std::vector<std::u16string> fields_of(std::u16string_view text) {
    std::vector<std::u16string> fields;
    field_reader r(text);
    while (!r.at_end()) fields.push_back(r.read_field());
    return fields;
}

// Unquoted fields lose leading blanks but keep trailing ones, so " 14 " reads as "14 ". Text
// between a closing quote and the comma is skipped, and an unclosed quote stops at the line end. A
// quote in the middle of a field is an ordinary character.
TEST(FileStatements, FieldsFollowTheQuotingRules) {
    using F = std::vector<std::u16string>;
    struct Case {
        std::u16string text;
        F fields;
    } table[] = {
        {u"\"ID\",\"rel\"\r\n", {u"ID", u"rel"}},
        {u"  \" a, b \" , \"\"\r\n", {u" a, b ", u""}},
        {u"one,  two\r\nthree\r\n", {u"one", u"two", u"three"}},
        {u"a,\r\n", {u"a", u""}},
        {u"\r\n\r\n", {u"", u""}},
        {u"   \r\n", {u""}},
        {u"\"quoted\"tail,next\r\n", {u"quoted", u"next"}},
        {u"\"open\r\nx\r\n", {u"open", u"x"}},
        {u" 14 \r\n-1", {u"14 ", u"-1"}},
        {u"mid\"quote\r\n", {u"mid\"quote"}},
    };
    for (const Case& c : table) EXPECT_EQ(fields_of(c.text), c.fields);
    // An empty line still counts as one field, and a trailing comma adds an empty one.
    EXPECT_EQ(count_fields(u""), 1u);
    EXPECT_EQ(count_fields(u"\"a\",\"b\""), 2u);
    EXPECT_EQ(count_fields(u"\"a\",\"b\","), 3u);
}

// The limits are those of a 16-bit integer. A tie goes to the even neighbour: 60.5 gives 60, while
// 61.5 gives 62. Text without a number is 0, and only a number out of range gives nullopt.
TEST(FileStatements, NumbersRoundHalfToEvenAndReportOverflow) {
    struct Case {
        std::u16string text;
        std::optional<long> value;
    } table[] = {
        {u"60", 60},     {u" 60", 60},       {u"60.5", 60},     {u"61.5", 62},    {u"-0.5", 0},
        {u"abc", 0},     {u"", 0},           {u"12abc", 12},    {u"-7 ", -7},     {u"1e2", 100},
        {u"32767", 32767}, {u"32768", std::nullopt}, {u"-32769", std::nullopt}, {u"9.5", 10},
    };
    for (const Case& c : table) EXPECT_EQ(round_half_even(leading_number(c.text), -32768, 32767), c.value);
}

TEST(FileStatements, TruthValuesTakeNumbersAndWords) {
    struct Case {
        std::u16string text;
        bool value;
    } table[] = {{u"-1", true}, {u"1", true}, {u"0", false}, {u"0 ", false}, {u"False", false},
                 {u"True", true}, {u"true", true}, {u"", false}, {u"yes", false}};
    for (const Case& c : table) EXPECT_EQ(truth_value(c.text), c.value);
}

TEST(FileStatements, ByteLinesSplitOnEveryLineEnd) {
    auto lines = byte_lines("a\r\nb\nc\rd\r\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "d");
    EXPECT_TRUE(byte_lines("").empty());
    // A lone line end is one empty line, whereas no bytes at all are no line.
    EXPECT_EQ(byte_lines("\r\n").size(), 1u);
}

TEST(FileStatements, LinesWithTheirEndsGiveBackEveryByte) {
    const std::string_view bytes = "a\r\nb\nc\r\rd\n\re";
    byte_line_reader reader(bytes);
    std::vector<std::string_view> lines;
    while (!reader.at_end()) lines.push_back(reader.next_line_with_end());
    EXPECT_EQ(lines, (std::vector<std::string_view>{"a\r\n", "b\n", "c\r", "\r", "d\n", "\r", "e"}));
    // Offset 3 is just past "x\r\n", so reading starts at the second line.
    byte_line_reader from_second("x\r\ny", 3);
    EXPECT_EQ(from_second.next_line(), "y");
    EXPECT_TRUE(from_second.at_end());
}

}  // namespace
}  // namespace qv
