/*
 * Checks how the address book is loaded, appended to and cut down, by comparing the exact bytes of
 * a real file in a temporary home with the entries held in memory. A test usually writes a file,
 * loads it into a fresh app_state, changes one entry and reads the file back. Two rules run
 * through the tests: file and memory must agree after a change, and a refused change must not lose
 * a record. Lines that cannot be used as records are kept apart and written back with the rest.
 * Entries are numbered from 1.
 */
#include "formats/addr_book_file.h"

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace qv {
namespace {

using test::read_bytes;
using test::write_bytes;

class AddrBookFile : public test::TempHome {
protected:
    std::filesystem::path add() const { return support_folder() / "quondelvane.add"; }

    // Writes the bytes as the book's file and loads them into a state of its own, so the result
    // shows only what the file held. The file stays in place for further checks.
    AddrBook load_bytes(std::string_view bytes) {
        write_bytes(add(), bytes);
        app_state state;
        load_addr_book(state);
        return state.addr_book;
    }
};

TEST_F(AddrBookFile, MissingFileIsCreatedEmpty) {
    app_state state;
    load_addr_book(state);
    EXPECT_EQ(state.addr_book.addr_count, 0);
    ASSERT_TRUE(std::filesystem::exists(add()));
    EXPECT_EQ(std::filesystem::file_size(add()), 0u);
}

// A comma, blanks at both ends, Japanese text and an empty relationship, byte for byte.
const char* const golden =
    "\"ID0001\",\"\x97\x46\x90\x6C, \x89\xEF\x8E\xD0\"\r\n"
    "\"  SP  \",\"  blanks  \"\r\n"
    "\"ID0003\",\"\"\r\n";

// Each append is checked in the file at once, and the finished file is then loaded again. Both
// fields are quoted, which is what lets a comma and outer blanks come back unchanged. The Japanese
// text takes two bytes a character: U+53CB is written as 97 46.
TEST_F(AddrBookFile, RecordsWrittenByAppendAreByteExactAndReadBack) {
    app_state state;
    load_addr_book(state);
    ASSERT_TRUE(append_addr_entry(state, u"ID0001", u"\u53CB\u4EBA, \u4F1A\u793E"));
    EXPECT_EQ(read_bytes(add()), "\"ID0001\",\"\x97\x46\x90\x6C, \x89\xEF\x8E\xD0\"\r\n");  // one line
    ASSERT_TRUE(append_addr_entry(state, u"  SP  ", u"  blanks  "));
    ASSERT_TRUE(append_addr_entry(state, u"ID0003", u""));
    EXPECT_EQ(read_bytes(add()), golden);

    AddrBook book = load_bytes(golden);
    ASSERT_EQ(book.addr_count, 3);
    EXPECT_EQ(book.addr_id[1], u"ID0001");
    EXPECT_EQ(book.addr_rel[1], u"\u53CB\u4EBA, \u4F1A\u793E");
    EXPECT_EQ(book.addr_id[2], u"  SP  ");
    EXPECT_EQ(book.addr_rel[2], u"  blanks  ");
    EXPECT_EQ(book.addr_rel[3], u"");
    EXPECT_TRUE(book.unread_lines.empty());
}

// Records with the same ID are separate entries. Removing entry 2 moves the third into its place,
// so relationship "3" is then found at index 2.
TEST_F(AddrBookFile, DuplicatesAreKeptAndRemovalClosesTheGap) {
    app_state state;
    write_bytes(add(), "\"A\",\"1\"\r\n\"B\",\"2\"\r\n\"A\",\"3\"\r\n");
    load_addr_book(state);
    ASSERT_EQ(state.addr_book.addr_count, 3);
    ASSERT_TRUE(remove_addr_entry(state, 2));
    EXPECT_EQ(state.addr_book.addr_count, 2);
    EXPECT_EQ(state.addr_book.addr_rel[2], u"3");
    EXPECT_EQ(read_bytes(add()), "\"A\",\"1\"\r\n\"A\",\"3\"\r\n");
    // Entry 1 is removed twice because the remaining record moves up after the first call. The
    // file ends up empty but is not deleted.
    ASSERT_TRUE(remove_addr_entry(state, 1));
    ASSERT_TRUE(remove_addr_entry(state, 1));
    EXPECT_EQ(read_bytes(add()), "");
}

// Delete ID removes the record the user picked, found in the file as it is now by its content
// and, among equal records, by its place.
TEST_F(AddrBookFile, RemovalFindsThePickedRecordInTheFileAsItIsNow) {
    const std::string a = "\"A\",\"1\"\r\n", b = "\"B\",\"2\"\r\n", c = "\"C\",\"3\"\r\n";
    struct Case {
        // The entry to remove, counted in the book as it was loaded: 1 and 3 are the two equal
        // records, 2 is the one between them.
        int k;
        std::string meanwhile, after;  // the file as another writer left it; after the removal
    } table[] = {
        {3, a + b + a, a + b},          // the second of two equal records
        {1, a + b + a, b + a},          // the first of them
        {3, b + a, b},                  // the other writer removed the first: the one left goes
        {2, c + a + b + a, c + a + a},  // records added before it: found by content, not place
        {2, a + a, a + a},              // B is gone: refused, nothing written
    };
    for (const Case& t : table) {
        // Memory is loaded from this content, and the file is then replaced underneath it, as a
        // second writer would do.
        write_bytes(add(), a + b + a);
        app_state state;
        load_addr_book(state);
        write_bytes(add(), t.meanwhile);
        // A successful removal makes the file shorter, so equal contents before and after mark the
        // row where the removal has to be refused.
        const bool gone = t.after == t.meanwhile;
        EXPECT_EQ(static_cast<bool>(remove_addr_entry(state, t.k)), !gone) << t.k << " " << t.meanwhile;
        EXPECT_EQ(read_bytes(add()), t.after) << t.k << " " << t.meanwhile;
        // This holds for the refused row as well: memory starts with three records and must end
        // with the two now in the file, so the book is taken over from the file even when nothing
        // is removed.
        EXPECT_EQ(addr_book_bytes(state.addr_book), t.after);  // memory holds what the file holds
    }
}

// Of the eight lines, three load as records and five are kept as unread. A rewrite puts the
// records first and the unread lines after them in their old order, and the last record gains the
// line end it lacked.
TEST_F(AddrBookFile, UnreadableLinesAreKeptAndSurviveARewrite) {
    const std::string bytes =
        "\"A\",\"1\"\r\n"
        "\"only one field\"\r\n"
        "\r\n"
        "\"X\",\"Y\",\"Z\"\r\n"
        "\"BAD\",\"\x81\"\r\n"
        "un\"quoted,rel\r\n"  // reads, but a rewrite could not carry the quote
        "\"B\",\"2\"\r\n"
        "\"C\",\"3\"";  // no final line end
    AddrBook book = load_bytes(bytes);
    ASSERT_EQ(book.addr_count, 3);
    EXPECT_EQ(book.addr_id[2], u"B");
    EXPECT_EQ(book.addr_id[3], u"C");
    EXPECT_EQ(book.unread_lines.size(), 5u);
    EXPECT_EQ(read_bytes(add()), bytes);  // loading changes nothing

    app_state state;
    load_addr_book(state);
    // Removing "A" forces the rewrite; the entries and the five unread lines must all still be
    // there.
    ASSERT_TRUE(remove_addr_entry(state, 1));
    EXPECT_EQ(read_bytes(add()),
              "\"B\",\"2\"\r\n\"C\",\"3\"\r\n\"only one field\"\r\n\r\n\"X\",\"Y\",\"Z\"\r\n\"BAD\",\"\x81\"\r\n"
              "un\"quoted,rel\r\n");
    // An append goes before the unread lines, so the next start reads it.
    ASSERT_TRUE(append_addr_entry(state, u"D", u"4"));
    app_state next;
    load_addr_book(next);
    ASSERT_EQ(next.addr_book.addr_count, 3);
    EXPECT_EQ(next.addr_book.addr_id[3], u"D");
}

// Without a line end added first, the new record would run on in the line of "A" and spoil both.
TEST_F(AddrBookFile, AppendAfterAnOpenLastLineStartsANewLine) {
    app_state state;
    write_bytes(add(), "\"A\",\"1\"");
    load_addr_book(state);
    ASSERT_TRUE(append_addr_entry(state, u"B", u"2"));
    EXPECT_EQ(read_bytes(add()), "\"A\",\"1\"\r\n\"B\",\"2\"\r\n");
}

// Only the first 512 of 600 records fit in memory; the other 88 exist in the file alone. A rewrite
// from memory would lose them, so the removal has to carry them along.
TEST_F(AddrBookFile, RecordsBeyond512AreKeptAndAFullBookRefusesAppends) {
    std::string bytes;
    for (int i = 1; i <= 600; ++i) bytes += "\"ID" + std::to_string(i) + "\",\"r\"\r\n";
    app_state state;
    write_bytes(add(), bytes);
    load_addr_book(state);
    EXPECT_EQ(state.addr_book.addr_count, 512);
    EXPECT_EQ(state.addr_book.addr_id[512], u"ID512");

    // A full book refuses with a reason and leaves the file untouched, as a record added after the
    // 512th would not be loaded again.
    io_status refused = append_addr_entry(state, u"NEW", u"");
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(read_bytes(add()), bytes);

    ASSERT_TRUE(remove_addr_entry(state, 1));
    std::string rest = read_bytes(add());
    // Searching with both quotes finds exactly "ID2" and not "ID20", so the expected rest starts
    // at the second record.
    EXPECT_EQ(rest, bytes.substr(bytes.find("\"ID2\"")));  // 599 records, none dropped
}

TEST_F(AddrBookFile, TextsTheRecordCannotCarryAreRefused) {
    app_state state;
    load_addr_book(state);
    // A quote in the ID, a quote in the relationship, a line break, and a character that the
    // file's encoding lacks. Each has to be refused before memory or file changes.
    for (auto [id, rel] : {std::pair<std::u16string, std::u16string>{u"A\"B", u""}, {u"A", u"x\"y"}, {u"A", u"two\r\nlines"},
                           {u"A", u"\U0001F600"}}) {
        io_status s = append_addr_entry(state, id, rel);
        EXPECT_FALSE(s);
        EXPECT_FALSE(s.error.empty());
    }
    EXPECT_EQ(state.addr_book.addr_count, 0);
    EXPECT_EQ(read_bytes(add()), "");
}

TEST_F(AddrBookFile, AFailedRewriteKeepsTheBookAndTheFile) {
    app_state state;
    write_bytes(add(), golden);
    load_addr_book(state);
    // An ordinary file used as a folder makes every path below it fail, whatever the user's rights
    // are.
    write_bytes(root() / "blocker", "");
    io_status s = remove_addr_entry(state.addr_book, root() / "blocker" / "quondelvane.add", 2);
    EXPECT_FALSE(s);
    EXPECT_EQ(state.addr_book.addr_count, 3);
    // The second entry still being there shows that memory is changed only once the file has been
    // written.
    EXPECT_EQ(state.addr_book.addr_id[2], u"  SP  ");
    EXPECT_FALSE(append_addr_entry(state.addr_book, root() / "blocker" / "x", u"N", u""));
    EXPECT_EQ(state.addr_book.addr_count, 3);
}

TEST_F(AddrBookFile, AFolderInPlaceOfTheFileIsLeftAlone) {
    std::filesystem::create_directories(add());
    app_state state;
    load_addr_book(state);
    EXPECT_EQ(state.addr_book.addr_count, 0);
    EXPECT_TRUE(std::filesystem::is_directory(add()));
    EXPECT_FALSE(append_addr_entry(state, u"A", u""));
}

TEST_F(AddrBookFile, HugeLinesAndNulBytesLoad) {
    std::string bytes = "\"A\",\"" + std::string(10 << 20, 'x') + "\"\r\n";
    // The length counts the NULs: five bytes for the quoted ID, a comma, three for the
    // relationship and two for CRLF make 11. Without it the text would end at the first NUL.
    bytes += std::string("\"N\0L\",\"\0\"\r\n", 11);
    AddrBook book = load_bytes(bytes);
    ASSERT_EQ(book.addr_count, 2);
    EXPECT_EQ(book.addr_rel[1].size(), 10u << 20);
    // The NUL inside the ID is kept as a character, so the length is 3 and the ID is not cut to
    // "N".
    EXPECT_EQ(book.addr_id[2], std::u16string(u"N\0L", 3));
}

}  // namespace
}  // namespace qv
