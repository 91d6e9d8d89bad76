// Support files and mails on a disk that is full or read-only: every write fails whole, says
// why, and leaves the old file and the program's memory as they were.
#include <gtest/gtest.h>

#include <cstdlib>

#include "formats/addr_book_file.h"
#include "formats/hot_strings_file.h"
#include "formats/settings_file.h"
#include "platform/files.h"
#include "support/small_disk.h"
#include "support/temp_home.h"

namespace qv {
namespace {

using test::read_bytes;
using test::write_bytes;

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
        old_xdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        ::setenv("XDG_CONFIG_HOME", disk.root().c_str(), 1);
    }
    void TearDown() override {
        if (old_xdg.empty()) ::unsetenv("XDG_CONFIG_HOME");
        else ::setenv("XDG_CONFIG_HOME", old_xdg.c_str(), 1);
    }
    std::filesystem::path folder() const { return disk.root() / "quondelvane"; }

    test::SmallDisk disk;
    std::string old_xdg;
};

TEST_F(FullDisk, ReplacingWritesFailWholeAndLeaveNoTemporaryFile) {
    const auto path = disk.root() / "mail.txt";
    write_bytes(path, "TO:old\r\n");
    disk.fill();
    io_status s = write_file_atomic(path, std::string(64 * 1024, 'n'));
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("No space"), std::string::npos) << s.error;
    EXPECT_EQ(read_bytes(path), "TO:old\r\n");
    for (const auto& e : std::filesystem::directory_iterator(disk.root()))
        EXPECT_TRUE(e.path().filename() == "mail.txt" || e.path().filename() == ".filler") << e.path();
}

// A file with a second link is written in place. When the disk fills up while the new bytes go
// over the old ones, the old bytes, kept aside, are put back and the copy aside goes.
TEST_F(FullDisk, AnInPlaceWriteThatDoesNotFitPutsTheOldBytesBack) {
    const auto path = disk.root() / "mail.txt";
    const std::string old_bytes(16 * 1024, 'o'), new_bytes(64 * 1024, 'n');
    write_bytes(path, old_bytes);
    std::filesystem::create_hard_link(path, disk.root() / "link.txt");
    // Room for the new bytes' temporary file and the copy of the old ones, but not for the
    // file to grow as well.
    write_bytes(disk.root() / "reserve", std::string(new_bytes.size() + old_bytes.size() + 8 * 1024, 'r'));
    disk.fill();
    std::filesystem::remove(disk.root() / "reserve");

    io_status s = write_file_atomic(path, new_bytes);
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("No space"), std::string::npos) << s.error;
    EXPECT_EQ(read_bytes(path), old_bytes);
    EXPECT_EQ(read_bytes(disk.root() / "link.txt"), old_bytes);
    for (const auto& e : std::filesystem::directory_iterator(disk.root()))
        EXPECT_TRUE(e.path().filename() == "mail.txt" || e.path().filename() == "link.txt" ||
                    e.path().filename() == ".filler")
            << e.path();
}

TEST_F(FullDisk, AnAppendThatDoesNotFitIsTakenBackWhole) {
    const auto path = disk.root() / "list";
    write_bytes(path, "a\r\n");
    disk.fill();
    EXPECT_FALSE(append_line(path, std::string(64 * 1024, 'b') + "\r\n"));
    EXPECT_EQ(read_bytes(path), "a\r\n");
}

TEST_F(FullDisk, SupportFilesKeepMemoryAndFileInStep) {
    app_state state;
    load_settings(state);
    load_addr_book(state);
    load_hot_strings(state);
    ASSERT_TRUE(append_addr_entry(state, u"ID1", u"friend"));
    ASSERT_TRUE(append_hot_string(state, u"Regards"));
    const std::string ini = read_bytes(folder() / "quondelvane.ini");
    disk.fill();

    state.settings.line_width = 72;
    EXPECT_FALSE(save_settings(state));
    EXPECT_EQ(read_bytes(folder() / "quondelvane.ini"), ini);

    const std::u16string big(40 * 1024, u'x');
    EXPECT_FALSE(append_addr_entry(state, u"ID2", big));
    EXPECT_EQ(state.addr_book.addr_count, 1);
    EXPECT_EQ(read_bytes(folder() / "quondelvane.add"), "\"ID1\",\"friend\"\r\n");
    EXPECT_FALSE(append_hot_string(state, big));
    EXPECT_EQ(state.hot_strings.hot_count, 1);
    EXPECT_EQ(read_bytes(folder() / "quondelvane.hot"), "Regards\r\n");
}

TEST_F(FullDisk, ReadOnlyFolderStartsWithDefaultsAndRefusesChanges) {
    std::filesystem::create_directories(folder());
    write_bytes(folder() / "quondelvane.add", "\"ID1\",\"friend\"\r\n");
    disk.make_read_only();
    app_state state;
    load_settings(state);
    load_addr_book(state);
    load_hot_strings(state);
    EXPECT_EQ(state.settings.line_width, 60);
    EXPECT_EQ(state.addr_book.addr_count, 1);
    EXPECT_FALSE(save_settings(state));
    EXPECT_FALSE(append_addr_entry(state, u"ID2", u""));
    EXPECT_FALSE(remove_addr_entry(state, 1));
    EXPECT_EQ(state.addr_book.addr_count, 1);
}

}  // namespace
}  // namespace qv
