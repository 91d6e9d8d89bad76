#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "support/child_process.h"
#include "support/temp_home.h"

namespace qv {
namespace {

using test::read_bytes;
using test::write_bytes;

class Files : public test::TempHome {
protected:
    // Lists hidden names too, since directory_iterator leaves out only "." and "..", so a
    // temporary that begins with a dot shows up.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(root())) out.insert(e.path().filename().native());
        return out;
    }
};

// Gives an empty string when the call was refused with the expected words, and otherwise a
// sentence on what happened. As plain text the result can be returned from a child process or
// joined with others, and one comparison with "" covers them all.
std::string contains(const io_status& s, const std::string& part) {
    if (s) return "succeeded, but should have been refused with \"" + part + "\"";
    if (s.error.find(part) == std::string::npos) return "said \"" + s.error + "\", not \"" + part + "\"";
    return {};
}

TEST_F(Files, AtomicWriteCreatesWithTheUmaskAndReplacesKeepingPermissions) {
    const auto path = root() / "a.txt";
    // The mask belongs to the whole process, so the old one is put back right after the write.
    // With 022 masked out, a new file ends up as 0644.
    mode_t old_mask = ::umask(022);
    ASSERT_TRUE(write_file_atomic(path, "one"));
    ::umask(old_mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    ::chmod(path.c_str(), 0640);
    // The length is given because the content ends in a NUL: from the bare literal the string
    // would stop after three bytes. The mode 0640 differs from what the mask would give, so it can
    // only come from the old file.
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
    // The link's target is relative and is resolved from the link's own folder, not from the
    // working directory.
    std::filesystem::create_symlink("real.txt", link);
    ASSERT_TRUE(write_file_atomic(link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_bytes(target), "new");
}

// A link not to be followed (one that was not there when the file was read) gives way to a
// new file of the user's; whatever it led to, there or missing, stays as it was. The stamp of
// a read tells such a link from the one the file was read through.
TEST_F(Files, AWriteThatFollowsNoLinkReplacesTheLinkItself) {
    const auto secret = root() / "secret";
    write_bytes(secret, "the user's own");
    ::chmod(secret.c_str(), 0600);
    const auto link = root() / "m.txt";
    std::filesystem::create_symlink("secret", link);
    std::string bytes;
    file_stamp through_link;
    ASSERT_TRUE(read_file(link, bytes, through_link));
    EXPECT_TRUE(through_link.link);
    EXPECT_EQ(through_link.link, link_at(link));
    EXPECT_FALSE(link_at(secret));
    // A link removed and made anew is another, even where it gets the same inode at once.
    std::filesystem::remove(link);
    std::filesystem::create_symlink("secret", link);
    EXPECT_NE(link_at(link), through_link.link);

    const auto dangling = root() / "n.txt";
    std::filesystem::create_symlink("absent", dangling);
    const mode_t old_mask = ::umask(022);
    for (const auto& name : {link, dangling}) ASSERT_TRUE(write_file_replacing_link(name, "the mail")) << name;
    ::umask(old_mask);
    for (const auto& name : {link, dangling}) {
        EXPECT_FALSE(std::filesystem::is_symlink(name)) << name;
        EXPECT_EQ(read_bytes(name), "the mail");
        struct stat st {};
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        EXPECT_FALSE(link_at(name));
    }
    EXPECT_EQ(read_bytes(secret), "the user's own");
    EXPECT_FALSE(std::filesystem::exists(root() / "absent"));
}

// Where a link leads, as the user is told before a write: the end a write would reach, or the
// link's first step where the write would be refused.
TEST_F(Files, ALinkLeadsWhereAWriteThroughItWouldGo) {
    write_bytes(root() / "real.txt", "x");
    std::filesystem::create_directory(root() / "folder");
    const std::filesystem::path absolute_target = root() / "real.txt";
    std::filesystem::create_symlink("real.txt", root() / "one");
    std::filesystem::create_symlink("one", root() / "two");
    std::filesystem::create_symlink(absolute_target, root() / "absolute");
    std::filesystem::create_symlink("absent", root() / "dangling");
    std::filesystem::create_symlink("folder", root() / "to_folder");
    std::filesystem::create_symlink("loop_b", root() / "loop_a");
    std::filesystem::create_symlink("loop_a", root() / "loop_b");
    const std::pair<const char*, std::filesystem::path> cases[] = {
        {"real.txt", root() / "real.txt"},   {"one", root() / "real.txt"},        {"two", root() / "real.txt"},
        {"absolute", absolute_target},        {"dangling", root() / "absent"},     {"to_folder", root() / "folder"},
        {"loop_a", root() / "loop_b"},        {"nothing_here", root() / "nothing_here"},
    };
    for (const auto& [name, leads_to] : cases) EXPECT_EQ(link_leads_to(root() / name), leads_to) << name;
}

TEST_F(Files, FailedWritesLeaveTheOldFileAndSayWhy) {
    const auto folder = root() / "folder";
    std::filesystem::create_directory(folder);
    io_status s = write_file_atomic(folder, "x");
    EXPECT_FALSE(s);
    // The message has to name the path it is about.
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
    // Counts the entries in the folder: 1 is the target alone, 2 would mean a temporary beside it.
    auto entries = [&] {
        int n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(root())) ++n;
        return n;
    };
    {
        atomic_file file(path);
        ASSERT_TRUE(file.write("one "));
        ASSERT_TRUE(file.write("two"));
        // Both parts are written by now, yet the target is untouched until commit.
        EXPECT_EQ(read_bytes(path), "old");
    }  // dropped without commit
    EXPECT_EQ(read_bytes(path), "old");
    EXPECT_EQ(entries(), 1);

    atomic_file file(path);
    ASSERT_TRUE(file.write("one "));
    // An empty part is no error and adds nothing.
    ASSERT_TRUE(file.write(""));
    ASSERT_TRUE(file.write("two"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read_bytes(path), "one two");
    EXPECT_EQ(entries(), 1);
    EXPECT_FALSE(file.write("late"));  // after commit nothing goes anywhere
    EXPECT_EQ(read_bytes(path), "one two");

    // The target is the folder itself. The failure must still be there at commit, with its
    // message, so a caller may write all parts and look only at the last result.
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
    // A NUL in the middle: code that took the content for a C string would give back 12345 bytes
    // instead of 3 MiB.
    big[12345] = '\0';
    write_bytes(root() / "big", big);
    ASSERT_TRUE(read_file(root() / "big", bytes));
    EXPECT_EQ(bytes, big);
    EXPECT_TRUE(can_read_file(root() / "big"));
}

TEST_F(Files, AReadsStampIsThatOfTheFileItRead) {
    const auto path = root() / "m.txt";
    write_bytes(path, "old");
    std::string bytes;
    file_stamp read_stamp;
    ASSERT_TRUE(read_file(path, bytes, read_stamp));
    EXPECT_EQ(std::optional<file_stamp>(read_stamp), stamp_of(path));
    // Another file at the name since: the stamp still tells the one the bytes came from.
    ASSERT_TRUE(write_file_atomic(path, "new and longer"));
    EXPECT_NE(std::optional<file_stamp>(read_stamp), stamp_of(path));
    EXPECT_EQ(read_stamp.size, 3);
}

TEST_F(Files, AppendLineStartsANewLineWhenTheFileEndsOpen) {
    const auto path = root() / "list";
    ASSERT_TRUE(append_line(path, "a\r\n"));
    ASSERT_TRUE(append_line(path, "b\r\n"));
    EXPECT_EQ(read_bytes(path), "a\r\nb\r\n");
    // Without a line end at its close, the file first gets "\r\n", so "c" does not run on from
    // "open".
    write_bytes(path, "open");
    ASSERT_TRUE(append_line(path, "c\r\n"));
    EXPECT_EQ(read_bytes(path), "open\r\nc\r\n");
}

TEST_F(Files, CreateIfMissingLeavesAnExistingFileAlone) {
    const auto path = root() / "f";
    ASSERT_TRUE(create_file_if_missing(path));
    EXPECT_TRUE(std::filesystem::exists(path));
    write_bytes(path, "data");
    // An existing file counts as success here, whereas write_new_file below must fail on it; both
    // leave its content alone.
    ASSERT_TRUE(create_file_if_missing(path));
    EXPECT_EQ(read_bytes(path), "data");

    EXPECT_FALSE(write_new_file(path, "new"));
    EXPECT_EQ(read_bytes(path), "data");
    ASSERT_TRUE(write_new_file(root() / "g", "new"));
    EXPECT_EQ(read_bytes(root() / "g"), "new");
    EXPECT_EQ(names(), (std::set<std::string>{"f", "g"}));
}

TEST(Paths, NamesGoToTheSystemAsTheyCame) {
    EXPECT_EQ(to_text(to_path(u"/tmp/\u30E1\u30FC\u30EB.txt")), u"/tmp/\u30E1\u30FC\u30EB.txt");
    EXPECT_EQ(to_text(to_path(u"/x/\U0001F600")), u"/x/\U0001F600");
    // EF BF BD is U+FFFD, the replacement character, so this conversion cannot be turned back.
    EXPECT_EQ(to_path(u"\xD800").native(), "\xEF\xBF\xBD");  // a lone high surrogate has no bytes
    // Bytes that are no UTF-8: a Latin-1 name, a code page 932 name, an overlong form, an
    // encoded surrogate, a sequence cut short.
    for (std::string bytes : {"/bad\xFF", "/caf\xE9.txt", "/\x83\x81\x81\x5B\x83\x8B", "/\xC0\xAF", "/\xED\xA0\x80",
                              "/cut\xE3\x81", "/mixed\xE3\x83\xA1\xFF"}) {
        // A byte that is no part of valid UTF-8 becomes the unit DC00 plus its value, FF giving
        // DCFF. to_path turns such units back into the same bytes, so the name survives the round
        // trip.
        const std::u16string text = to_text(std::filesystem::path(bytes));
        EXPECT_EQ(to_path(text).native(), bytes);
        EXPECT_EQ(shown_path_text(text).find_first_of(u"\xDC80\xDCFF"), std::u16string::npos);
    }
    EXPECT_EQ(to_text(std::filesystem::path("/bad\xFF")), u"/bad\xDCFF");
    // For display the kept byte turns into U+FFFD, while the surrogate pair of a real character
    // stays whole.
    EXPECT_EQ(shown_path_text(u"/bad\xDCFF/\U0001F600"), u"/bad\uFFFD/\U0001F600");
}

TEST_F(Files, AFileNamedWithBytesThatAreNoUtf8IsFoundAgain) {
    const std::filesystem::path bytes_name = root() / "\x83\x81\x81\x5B\x83\x8B\xFF.txt";
    ASSERT_TRUE(write_file_atomic(to_path(to_text(bytes_name)), "mail"));
    // Compares the raw bytes of the name, so a file created under a cleaned-up name would be
    // noticed.
    EXPECT_EQ(names(), std::set<std::string>{bytes_name.filename().native()});
    std::string bytes;
    ASSERT_TRUE(read_file(to_path(to_text(bytes_name)), bytes));
    EXPECT_EQ(bytes, "mail");
}

// A FIFO would block every open and read for ever, and a device would never end: all of them
// are refused at once, and stay as they were.
TEST_F(Files, SpecialFilesAreRefusedWithoutWaiting) {
    const auto fifo = root() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_symlink("fifo", root() / "link_to_fifo");
    std::filesystem::create_symlink("/dev/zero", root() / "link_to_zero");
    // In a child, an open that blocks ends as a timeout in the report and not as a test run that
    // hangs.
    const test::child_report report = test::run_in_child([&] {
        // Failures are gathered as text because an EXPECT that fails in a child process would not
        // count in the parent.
        std::string out;
        for (const auto& path : {fifo, root() / "link_to_fifo", std::filesystem::path("/dev/zero"), root() / "link_to_zero"}) {
            std::string bytes;
            auto note = [&](const std::string& what, const std::string& failure) {
                if (!failure.empty()) out += path.string() + " " + what + ": " + failure + "\n";
            };
            note("read", contains(read_file(path, bytes), "not a regular file"));
            if (can_read_file(path)) note("probe", "counted as readable");
            note("write", contains(write_file_atomic(path, "x"), "not a regular file"));
            note("append", contains(append_line(path, "x\r\n"), "not a regular file"));
            atomic_file parts(path);
            // Nothing was written before, so commit by itself has to report the refusal.
            note("write in parts", contains(parts.commit(), "not a regular file"));
        }
        return out;
    });
    EXPECT_EQ(report.failure, "");
    EXPECT_FALSE(report.timed_out);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    // Replacing by rename would have put a regular file in the FIFO's place.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(std::filesystem::is_symlink(root() / "link_to_fifo"));
}

TEST_F(Files, AFileOverTheLimitIsRefusedBeforeItIsRead) {
    const auto path = root() / "huge.txt";
    write_bytes(path, "TO:x\r\n");
    std::filesystem::resize_file(path, max_file_bytes + 1);  // sparse: no disk, no time
    // Starts out filled to show that a refusal empties it. The small capacity checked below shows
    // that no room was set aside for the huge size.
    std::string bytes = "old";
    EXPECT_EQ(contains(read_file(path, bytes), "larger than 512 MB"), "");
    EXPECT_TRUE(bytes.empty());
    EXPECT_LT(bytes.capacity(), 1u << 20);
}

// A file the user may not write is not replaced behind their back through its folder.
TEST_F(Files, AReadOnlyFileIsRefusedAndKeptAlsoForAnOrdinaryUser) {
    const auto path = root() / "mail.txt";
    write_bytes(path, "old");
    ::chmod(path.c_str(), 0444);
    // Root can write to a file of mode 0444, so in a run as root the refusal has to come from
    // looking at the permission bits.
    EXPECT_EQ(contains(write_file_atomic(path, "new"), "read-only"), "");
    EXPECT_EQ(contains(append_line(path, "new\r\n"), "read-only"), "");
    EXPECT_EQ(read_bytes(path), "old");

    if (std::string why = test::why_not_as_nobody(); !why.empty()) GTEST_SKIP() << why;
    // Writable by its owner but not by the user who saves.
    ::chmod(path.c_str(), 0644);
    // Nobody gets the folder and root keeps the file. A rename in that folder would be allowed, so
    // only a check of the file itself can refuse the write.
    test::give_to_nobody(root().string());
    ::chown(path.c_str(), 0, 0);
    const test::child_report report = test::run_as_nobody([&] {
        // Two expected refusals join to an empty string; any other outcome leaves its sentence in
        // the report.
        return contains(write_file_atomic(path, "new"), "read-only") + contains(append_line(path, "n\r\n"), "read-only");
    });
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(read_bytes(path), "old");
    EXPECT_EQ(names(), std::set<std::string>{"mail.txt"});
}

// A rename would leave the other links with the old content and give the file to the writer.
TEST_F(Files, HardLinksAndAnotherUsersFileKeepTheirInode) {
    struct Case {
        const char* what;
        bool linked, other_owner;
    } cases[] = {{"hard link", true, false}, {"another owner", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.other_owner && ::geteuid() != 0) continue;  // only root writes another user's file
        const auto path = root() / "mail.txt";
        const auto other = root() / "other-name.txt";
        // Both names go first, so each case starts with a new inode and inherits neither owner nor
        // links from the one before.
        std::filesystem::remove(path);
        std::filesystem::remove(other);
        // Much longer than "new", so writing in place has to cut the file as well, or a tail of
        // the old bytes would remain.
        write_bytes(path, std::string(100000, 'o'));
        ::chmod(path.c_str(), 0640);
        if (c.linked) std::filesystem::create_hard_link(path, other);
        if (c.other_owner) {
            ASSERT_EQ(::chown(path.c_str(), test::nobody_uid, test::nobody_gid), 0);
        }
        struct stat before {}, after {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        ASSERT_TRUE(write_file_atomic(path, "new"));
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(read_bytes(path), "new");
        // The same inode means the file was rewritten in place; a rename would have brought in
        // another one.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        if (c.linked) {
            // The second name reads the new content too, because both still lead to one file.
            EXPECT_EQ(read_bytes(other), "new");
        }
        std::set<std::string> expected{"mail.txt"};
        if (c.linked) expected.insert("other-name.txt");
        EXPECT_EQ(names(), expected);  // the copy of the old bytes is gone again
    }
}

// kill -9 in the middle of a long save: the old file is whole and nothing is left beside it.
TEST_F(Files, AKilledSaveLeavesTheOldFileAndNoTemporary) {
    const auto path = root() / "mail.txt";
    write_bytes(path, "old");
    int ready[2];
    // The child uses the pipe to tell the parent that the save is well under way.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        atomic_file file(path);
        const std::string block(1 << 20, 'n');
        // The signal goes out after the ninth of a hundred 1 MiB blocks, so the kill can land in
        // any later write or in the pause. Commit is never called, so the old file must stand
        // wherever it lands.
        for (int i = 0; i < 100; ++i) {
            file.write(block);
            if (i == 8 && ::write(ready[1], "r", 1) != 1) ::_exit(2);
        }
        ::pause();  // the parent kills it here at the latest
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    // The parent has closed its own writing end, so a child that dies early gives an end of file,
    // and 0 here, instead of a read that never returns.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(read_bytes(path), "old");
    EXPECT_EQ(names(), std::set<std::string>{"mail.txt"});
}

// Where a file system offers no unnamed temporary, a killed save leaves a named one: the next
// write of the same target removes it, unless a living writer holds it. Nothing else goes.
TEST_F(Files, TheNextWriteRemovesStaleTemporariesOfItsTarget) {
    const auto path = root() / "mail.txt";
    write_bytes(path, "old");
    // Only the first is a stale temporary of this target. The second is locked below, the third
    // has more than six characters after ".qv-", the fourth lacks that mark, and the last belongs
    // to another file.
    for (const char* name : {".mail.txt.qv-Ab12Cd", ".mail.txt.qv-Busy01", ".mail.txt.qv-old-Ab12Cd", ".mail.txt.backup",
                             ".other.txt.qv-Ab12Cd"})
        write_bytes(root() / name, "x");
    // A flock belongs to the open file and not to the process, so this lock also holds against
    // write_file_atomic called from the same test. It plays the living writer and must stay until
    // that call is over.
    const int busy = ::open((root() / ".mail.txt.qv-Busy01").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    ASSERT_TRUE(write_file_atomic(path, "new"));
    ::close(busy);
    EXPECT_EQ(names(), (std::set<std::string>{"mail.txt", ".mail.txt.qv-Busy01", ".mail.txt.qv-old-Ab12Cd",
                                              ".mail.txt.backup", ".other.txt.qv-Ab12Cd"}));
}

// The tests below act as an ordinary user (nobody when run as root) against a second user.
std::string why_not_two_users() {
    if (std::string why = test::why_not_as_nobody(); !why.empty()) return why;
    if (test::as_second_user("true") != 0) return "setpriv cannot act as the second user";
    return {};
}

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

std::string shell_output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        ::pclose(pipe);
    }
    return out;
}

// Where anybody may put a link (a sticky folder like /tmp), another user's link could point at
// any of the user's files: the kernel's protected_symlinks rule, kept whether or not it is on.
TEST_F(Files, ALinkAnotherUserPutInASharedFolderIsNotFollowed) {
    if (std::string why = why_not_two_users(); !why.empty()) GTEST_SKIP() << why;
    const auto mine = root() / "mine.txt";
    const auto shared = root() / "shared";
    write_bytes(mine, "the user's own");
    test::give_to_nobody(root().string());
    ::chmod(root().c_str(), 0755);
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    ASSERT_EQ(test::as_second_user("ln -s " + quoted(mine) + " " + quoted(shared / "planted")), 0);

    const test::child_report report = test::run_as_nobody([&] {
        std::string out = contains(write_file_atomic(shared / "planted", "x"), "another user");
        out += contains(append_file(shared / "planted", "x"), "another user");
        // The user's own link there is followed as ever.
        std::filesystem::create_symlink(mine, shared / "own");
        if (io_status s = write_file_atomic(shared / "own", "through my link"); !s) out += s.error;
        return out;
    });
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(read_bytes(mine), "through my link");
    EXPECT_TRUE(std::filesystem::is_symlink(shared / "planted"));
}

TEST_F(Files, AReplacingWriteKeepsTheAclAndOtherExtendedAttributes) {
    const auto path = root() / "mail.txt";
    write_bytes(path, "old");
    ::chmod(path.c_str(), 0640);
    // Readable by one named user, closed to the group.
    if (std::system(("setfacl -m u:4242:r,g::- " + quoted(path) + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no ACLs here: setfacl (package acl) and a file system with ACLs are needed";
    ASSERT_EQ(::setxattr(path.c_str(), "user.qv-note", "kept", 4, 0), 0) << std::strerror(errno);
    const std::string acl = shell_output("getfacl --omit-header --absolute-names " + quoted(path) + " 2>&1");
    ASSERT_NE(acl.find("user:4242:r--"), std::string::npos) << acl;
    if (::geteuid() == 0) test::give_to_nobody(root().string());

    const test::child_report report = test::run_as_ordinary_user([&] {
        std::string out;
        if (io_status s = write_file_atomic(path, "new"); !s) out += s.error;
        atomic_file parts(path);
        parts.write("newer");
        if (io_status s = parts.commit(); !s) out += s.error;
        return out;
    });
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(read_bytes(path), "newer");
    EXPECT_EQ(shell_output("getfacl --omit-header --absolute-names " + quoted(path) + " 2>&1"), acl);
    char note[16] = {};
    EXPECT_EQ(::getxattr(path.c_str(), "user.qv-note", note, sizeof note), 4);
    EXPECT_STREQ(note, "kept");
    if (why_not_two_users().empty()) {
        ::chmod(root().c_str(), 0755);
        EXPECT_EQ(test::as_second_user("cat " + quoted(path) + " >/dev/null 2>&1"), 0);
    }
}

// A temporary's name carries the file's name only as far as it fits.
TEST_F(Files, EveryNameThatCanBeOpenedCanBeWritten) {
    if (::geteuid() == 0) test::give_to_nobody(root().string());
    const test::child_report report = test::run_as_ordinary_user([&] {
        std::string out;
        for (size_t length : {200u, 244u, 245u, 250u, 255u}) {
            const auto path = root() / std::string(length, 'm');
            const auto link = root() / "other-link";
            write_bytes(path, "old");
            if (read_bytes(path) != "old") return "cannot even make a name of " + std::to_string(length);
            if (io_status s = write_file_atomic(path, "new"); !s) out += s.error + "\n";
            // With another link the old bytes go aside under a temporary's name as well.
            std::filesystem::create_hard_link(path, link);
            if (io_status s = write_file_atomic(path, "linked"); !s) out += s.error + "\n";
            if (read_bytes(link) != "linked") out += "the other link missed the write at " + std::to_string(length) + "\n";
            std::filesystem::remove(link);
            std::filesystem::remove(path);
        }
        return out;
    });
    EXPECT_EQ(report.failure, "");
    EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace qv
