#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_home.h"

namespace qv {
namespace {

using test::read_bytes;
using test::write_bytes;

class Files : public test::TempHome {};

TEST_F(Files, AtomicWriteCreatesWithTheUmaskAndReplacesKeepingPermissions) {
    const auto path = root() / "a.txt";
    mode_t old_mask = ::umask(022);
    ASSERT_TRUE(write_file_atomic(path, "one"));
    ::umask(old_mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(write_file_atomic(path, std::string("two\0", 4)));
    EXPECT_EQ(read_bytes(path), std::string("two\0", 4));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left beside it.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(root())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(Files, AtomicWriteThroughASymbolicLinkReplacesTheTargetAndKeepsTheLink) {
    const auto target = root() / "real.txt";
    const auto link = root() / "link.txt";
    write_bytes(target, "old");
    std::filesystem::create_symlink("real.txt", link);
    ASSERT_TRUE(write_file_atomic(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_bytes(target), "new");
}

TEST_F(Files, FailedWritesLeaveTheOldFileAndSayWhy) {
    const auto folder = root() / "folder";
    std::filesystem::create_directory(folder);
    io_status s = write_file_atomic(folder, "x");
    EXPECT_FALSE(s);
    EXPECT_NE(s.error.find("folder"), std::string::npos);

    // A parent that is a file: nothing can be created below it, even by root.
    const auto blocker = root() / "blocker";
    write_bytes(blocker, "keep");
    EXPECT_FALSE(write_file_atomic(blocker / "x.txt", "x"));
    EXPECT_FALSE(append_file(blocker / "x.txt", "x"));
    EXPECT_FALSE(append_file(folder, "x"));
    EXPECT_EQ(read_bytes(blocker), "keep");
}

TEST_F(Files, AtomicFileInPartsReplacesOnlyOnCommit) {
    const auto path = root() / "parts.txt";
    write_bytes(path, "old");
    auto entries = [&] {
        int n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(root())) ++n;
        return n;
    };
    {
        atomic_file file(path);
        ASSERT_TRUE(file.write("one "));
        ASSERT_TRUE(file.write("two"));
        EXPECT_EQ(read_bytes(path), "old");
    }  // dropped without commit
    EXPECT_EQ(read_bytes(path), "old");
    EXPECT_EQ(entries(), 1);

    atomic_file file(path);
    ASSERT_TRUE(file.write("one "));
    ASSERT_TRUE(file.write(""));
    ASSERT_TRUE(file.write("two"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read_bytes(path), "one two");
    EXPECT_EQ(entries(), 1);
    EXPECT_FALSE(file.write("late"));  // after commit nothing goes anywhere
    EXPECT_EQ(read_bytes(path), "one two");

    atomic_file onto_folder(root());
    EXPECT_FALSE(onto_folder.write("x"));
    io_status s = onto_folder.commit();
    EXPECT_FALSE(s);
    EXPECT_FALSE(s.error.empty());
}

TEST_F(Files, ReadsWholeFilesAndRefusesFolders) {
    std::string bytes;
    EXPECT_FALSE(read_file(root() / "missing", bytes));
    EXPECT_FALSE(read_file(root(), bytes));
    EXPECT_FALSE(can_read_file(root()));
    EXPECT_FALSE(can_read_file(root() / "missing"));
    std::string big(3 << 20, 'x');
    big[12345] = '\0';
    write_bytes(root() / "big", big);
    ASSERT_TRUE(read_file(root() / "big", bytes));
    EXPECT_EQ(bytes, big);
    EXPECT_TRUE(can_read_file(root() / "big"));
}

TEST_F(Files, AppendLineStartsANewLineWhenTheFileEndsOpen) {
    const auto path = root() / "list";
    ASSERT_TRUE(append_line(path, "a\r\n"));
    ASSERT_TRUE(append_line(path, "b\r\n"));
    EXPECT_EQ(read_bytes(path), "a\r\nb\r\n");
    write_bytes(path, "open");
    ASSERT_TRUE(append_line(path, "c\r\n"));
    EXPECT_EQ(read_bytes(path), "open\r\nc\r\n");
}

TEST_F(Files, CreateIfMissingLeavesAnExistingFileAlone) {
    const auto path = root() / "f";
    ASSERT_TRUE(create_file_if_missing(path));
    EXPECT_TRUE(std::filesystem::exists(path));
    write_bytes(path, "data");
    ASSERT_TRUE(create_file_if_missing(path));
    EXPECT_EQ(read_bytes(path), "data");
}

TEST(Paths, TextsAndPathsConvertWithoutThrowing) {
    EXPECT_EQ(to_text(to_path(u"/tmp/\u30E1\u30FC\u30EB.txt")), u"/tmp/\u30E1\u30FC\u30EB.txt");
    EXPECT_EQ(to_text(to_path(u"/x/\U0001F600")), u"/x/\U0001F600");
    EXPECT_EQ(to_text(std::filesystem::path("/bad\xFF")), u"/bad\uFFFD");
    EXPECT_EQ(to_path(u"\xD800").native(), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace qv
