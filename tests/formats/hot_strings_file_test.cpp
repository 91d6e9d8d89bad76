/*
 * Checks the list of hot strings and the file that backs it. Loading splits the file into
 * comma-separated fields and makes each one an entry, while appending and removing change the
 * store and the file together. Most tests go through app_state and the file in the support folder;
 * the last one calls the overloads that take a store and a path, to aim at a place that cannot be
 * written. Lines that could not be taken in are held in unread_lines, so that a rewrite puts them
 * back.
 */
#include "formats/hot_strings_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_home.h"

namespace qv {
namespace {

using test::read_bytes;
using test::write_bytes;

class HotStringsFile : public test::TempHome {
protected:
    std::filesystem::path hot() const { return support_folder() / "quondelvane.hot"; }

    std::vector<std::u16string> load_bytes(std::string_view bytes) {
        write_bytes(hot(), bytes);
        app_state state;
        load_hot_strings(state);
        return entries(state.hot_strings);
    }

    // Entries stand at 1 to hot_count; place 0 is skipped, and so the numbers given to
    // remove_hot_string start at 1 too.
    static std::vector<std::u16string> entries(const HotStrings& store) {
        return {store.hot_text.begin() + 1, store.hot_text.begin() + 1 + store.hot_count};
    }
};

TEST_F(HotStringsFile, MissingFileIsCreatedEmpty) {
    app_state state;
    load_hot_strings(state);
    EXPECT_EQ(state.hot_strings.hot_count, 0);
    ASSERT_TRUE(std::filesystem::exists(hot()));
    EXPECT_EQ(std::filesystem::file_size(hot()), 0u);
}

TEST_F(HotStringsFile, LinesAreReadFieldByField) {
    using E = std::vector<std::u16string>;
    struct Case {
        std::string bytes;
        E entries;
    } table[] = {
        {"one\r\ntwo\r\nthree\r\n", {u"one", u"two", u"three"}},
        {"   lead\r\n", {u"lead"}},
        {"Dear sir, regards\r\n", {u"Dear sir", u"regards"}},
        {"\"quoted\" rest, more\r\n", {u"quoted", u"more"}},
        {"\r\n", {u""}},
        {"end,\r\n", {u"end", u""}},
        {"no final line end", {u"no final line end"}},
        {"\x93\xFA\x96\x7B\x8C\xEA\r\n", {u"\u65E5\u672C\u8A9E"}},
    };
    for (const Case& c : table) EXPECT_EQ(load_bytes(c.bytes), c.entries) << c.bytes;
}

// A text signed up with a comma (or leading blanks) is one entry until the program ends, also
// across later changes that read the file again; the next start reads its pieces.
TEST_F(HotStringsFile, AnEntryWithACommaIsOneEntryUntilTheNextStart) {
    app_state state;
    load_hot_strings(state);
    ASSERT_TRUE(append_hot_string(state, u"Dear sir, regards"));
    ASSERT_TRUE(append_hot_string(state, u"  lead"));
    ASSERT_TRUE(append_hot_string(state, u"x"));
    EXPECT_EQ(entries(state.hot_strings), (std::vector<std::u16string>{u"Dear sir, regards", u"  lead", u"x"}));
    // The texts are written without quotes, which is why a later load splits the first at its
    // comma and drops the blanks before "lead".
    EXPECT_EQ(read_bytes(hot()), "Dear sir, regards\r\n  lead\r\nx\r\n");
    ASSERT_TRUE(remove_hot_string(state, 3));
    EXPECT_EQ(entries(state.hot_strings), (std::vector<std::u16string>{u"Dear sir, regards", u"  lead"}));
    app_state next;
    load_hot_strings(next);
    EXPECT_EQ(entries(next.hot_strings), (std::vector<std::u16string>{u"Dear sir", u"regards", u"lead"}));
    // The first state still holds the text with the comma as one entry, so removing entry 1 takes
    // out the whole line and not just "Dear sir".
    ASSERT_TRUE(remove_hot_string(state, 1));
    EXPECT_EQ(read_bytes(hot()), "  lead\r\n");
}

TEST_F(HotStringsFile, AppendAndRemoveKeepTheFileInStep) {
    app_state state;
    load_hot_strings(state);
    ASSERT_TRUE(append_hot_string(state, u"%Y/%M/%D"));
    EXPECT_EQ(read_bytes(hot()), "%Y/%M/%D\r\n");
    ASSERT_TRUE(remove_hot_string(state, 1));
    EXPECT_EQ(read_bytes(hot()), "");
    for (auto t : {u"a", u"b", u"c"}) ASSERT_TRUE(append_hot_string(state, t));
    // Entry 2 is "b"; "c" moves down into its place, leaving no gap in the store or the file.
    ASSERT_TRUE(remove_hot_string(state, 2));
    EXPECT_EQ(entries(state.hot_strings), (std::vector<std::u16string>{u"a", u"c"}));
    EXPECT_EQ(read_bytes(hot()), "a\r\nc\r\n");
}

TEST_F(HotStringsFile, UnreadableAndOverflowingLinesAreKept) {
    std::string bytes = "good\r\nbad \x81\r\n";
    for (int i = 0; i < 509; ++i) bytes += "e\r\n";
    bytes += "x,y,z\r\nlast\r\n";  // 511 + 3 would pass 512
    app_state state;
    write_bytes(hot(), bytes);
    load_hot_strings(state);
    // "good" and the 509 "e" lines make 510 entries. The three unread lines are the one with a
    // broken character, "x,y,z", whose three fields do not fit, and "last", which is held back too
    // because it comes after the line that did not fit.
    EXPECT_EQ(state.hot_strings.hot_count, 510);
    EXPECT_EQ(state.hot_strings.unread_lines.size(), 3u);
    EXPECT_EQ(read_bytes(hot()), bytes);

    ASSERT_TRUE(remove_hot_string(state, 1));
    const std::string after = read_bytes(hot());
    // The rewrite puts the unread lines side by side in their old order, though the "e" lines
    // stood between the first two before.
    EXPECT_NE(after.find("bad \x81\r\nx,y,z\r\nlast\r\n"), std::string::npos);
    EXPECT_EQ(after.find("good"), std::string::npos);
}

TEST_F(HotStringsFile, FullStoreLineBreaksAndForeignCharactersAreRefused) {
    app_state state;
    load_hot_strings(state);
    // A line break would turn one entry into two lines, and the file's code page has no code for
    // the emoji, so both are turned down before anything is written.
    EXPECT_FALSE(append_hot_string(state, u"two\r\nlines"));
    EXPECT_FALSE(append_hot_string(state, u"smile \U0001F600"));
    EXPECT_EQ(read_bytes(hot()), "");
    std::string full;
    for (int i = 0; i < 512; ++i) full += "e\r\n";
    write_bytes(hot(), full);  // filled meanwhile by another writer
    // The state counted no entries until now. The append has to read the file again to notice that
    // it is full, and the count of 512 below shows that it did.
    EXPECT_FALSE(append_hot_string(state, u"more"));
    EXPECT_EQ(read_bytes(hot()), full);
    EXPECT_EQ(state.hot_strings.hot_count, 512);
}

TEST_F(HotStringsFile, AFailedRewriteKeepsTheStore) {
    app_state state;
    write_bytes(hot(), "a\r\nb\r\n");
    load_hot_strings(state);
    write_bytes(root() / "blocker", "");
    // "blocker" is a plain file, so no path below it can be written. The store must stay as it
    // was, or it would no longer match the file it was loaded from.
    EXPECT_FALSE(remove_hot_string(state.hot_strings, root() / "blocker" / "h", 1));
    EXPECT_EQ(entries(state.hot_strings), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_FALSE(append_hot_string(state.hot_strings, root() / "blocker" / "h", u"c"));
    EXPECT_EQ(state.hot_strings.hot_count, 2);
}

}  // namespace
}  // namespace qv
