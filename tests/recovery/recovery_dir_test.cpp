/*
 * Checks against real files how the recovery folder is made, how instances lock it, how copies
 * left by an ended instance are taken over, and how copies are written. Tests start from a folder
 * made in a temporary home. For a crash, a forked child takes a lock, writes copies and is killed;
 * orphaned_copies objects then list what it left, and adopt it or set it aside. The writer tests
 * queue requests and look at the disk only after a flush or after the writer is gone, since the
 * writing goes on beside the test.
 */
#include "recovery/recovery_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "recovery/recovery_writer.h"
#include "support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Uses lstat, so a link reports on itself and not on its target. The mask drops the file type bits
// and leaves the permissions, as in 0600.
unsigned mode_of(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Sorted, because a directory is listed in no promised order and callers compare whole lists. A
// folder that cannot be opened gives an empty list, not an exception.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class RecoveryDir : public test::TempHome {
protected:
    // The home comes first, as the folder is made beneath it. A failed assertion here keeps the
    // test body from running with an empty path.
    void SetUp() override {
        TempHome::SetUp();
        ASSERT_TRUE(make_recovery_folder(folder));
    }
    fs::path folder;
};

TEST_F(RecoveryDir, FolderIsMadeForTheUserAloneUnderXdgStateHome) {
    EXPECT_EQ(folder, state_folder() / "recovery");
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(state_folder()), 0700u);

    // A folder that others could read is closed to them; a link in its place is refused.
    fs::permissions(folder, fs::perms(0755));
    ASSERT_TRUE(make_recovery_folder(folder));
    EXPECT_EQ(mode_of(folder), 0700u);
    // The plain remove works because the folder is still empty. The link then points to a real
    // directory, so the refusal is about the link itself and not about a missing target.
    fs::remove(folder);
    fs::create_directory(root() / "elsewhere");
    fs::create_directory_symlink(root() / "elsewhere", folder);
    EXPECT_FALSE(make_recovery_folder(folder));
}

TEST_F(RecoveryDir, FallsBackToDotLocalStateInHome) {
    const char* old_home = std::getenv("HOME");
    // Copied into a string before HOME is changed: setenv may invalidate the pointer that getenv
    // returned.
    std::string saved = old_home ? old_home : "";
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", root().c_str(), 1);
    fs::path fallback;
    EXPECT_TRUE(make_recovery_folder(fallback));
    EXPECT_EQ(fallback, root() / ".local" / "state" / "quondelvane" / "recovery");
    if (old_home) ::setenv("HOME", saved.c_str(), 1);
}

TEST_F(RecoveryDir, CopiesAreWrittenForTheOwnerOnly) {
    const fs::path copy = folder / "x.qvr";
    ASSERT_TRUE(write_private_file(copy, "one"));
    EXPECT_EQ(mode_of(copy), 0600u);
    // Opening the copy to other readers first shows that the second write brings the mode back to
    // 0600 and does not keep what it finds.
    fs::permissions(copy, fs::perms(0644));
    ASSERT_TRUE(write_private_file(copy, "two"));
    EXPECT_EQ(mode_of(copy), 0600u);
    EXPECT_EQ(test::read_bytes(copy), "two");
    // A failed write leaves no empty copy behind.
    EXPECT_FALSE(write_private_file(folder / "missing" / "y.qvr", "three"));
}

TEST_F(RecoveryDir, ARunningInstanceKeepsItsCopiesAndACleanEndLeavesNothing) {
    {
        recovery_lock mine(folder);
        ASSERT_TRUE(mine.status()) << mine.status().error;
        const fs::path copy = mine.next_copy_path();
        EXPECT_EQ(copy.filename().string(), mine.instance() + ".1.qvr");
        ASSERT_TRUE(write_private_file(copy, "x"));
        EXPECT_EQ(mode_of(folder / (mine.instance() + ".lock")), 0600u);
        {
            // A second lock in the same process stands for another running instance. It must get a
            // name of its own, and the first one's copy must be neither listed nor gone once this
            // block ends.
            recovery_lock other(folder);
            ASSERT_TRUE(other.status());
            EXPECT_NE(other.instance(), mine.instance());
            orphaned_copies left(folder, other.instance());
            EXPECT_TRUE(left.copies().empty());
        }
        EXPECT_TRUE(fs::exists(copy));
        fs::remove(copy);
    }
    // Both locks have ended and the only copy was removed by hand, so a lock file left behind
    // would show up here.
    EXPECT_TRUE(names_in(folder).empty());
}

// A child process that takes an instance's lock, writes two copies and is killed.
std::string killed_instance(const fs::path& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return {};
    pid_t child = ::fork();
    // The child never returns into the test runner: it waits in pause until it is killed. SIGKILL
    // runs no destructors, so its lock object cannot tidy up and the lock file stays, as after a
    // crash.
    if (child == 0) {
        recovery_lock lock(folder);
        write_private_file(lock.next_copy_path(), "first");
        write_private_file(lock.next_copy_path(), "second");
        // Sent only after both copies are written, so the pipe also serves as the signal that they
        // exist.
        std::string id = lock.instance();
        (void)!::write(ready[1], id.data(), id.size());
        ::pause();
        ::_exit(0);
    }
    char buf[64];
    // Blocks until the child has sent its name. The bytes carry no terminator, so the string is
    // built from the count; a failed read gives an empty name.
    ssize_t n = ::read(ready[0], buf, sizeof buf);
    ::close(ready[0]);
    ::close(ready[1]);
    const std::string id(buf, n > 0 ? static_cast<size_t>(n) : 0);
    {
        // Alive: nobody else takes its copies.
        orphaned_copies left(folder, "");
        EXPECT_TRUE(left.copies().empty());
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for by now, so callers get the name of an instance that has surely
    // ended.
    return id;
}

TEST_F(RecoveryDir, TheCopiesOfAKilledInstanceAreOrphansInTheOrderTheyWereMade) {
    const std::string dead = killed_instance(folder);
    ASSERT_FALSE(dead.empty());
    // An older instance that lost its lock file, with serials past 9, and names not of ours.
    test::write_bytes(folder / "100-7.10.qvr", "ten");
    // Serial 10 was written before 9 and also sorts before it as text, so only comparing serials
    // as numbers gives the expected 9, 10.
    test::write_bytes(folder / "100-7.9.qvr", "nine");
    test::write_bytes(folder / "notes.txt", "");
    test::write_bytes(folder / "x.qvr", "");
    fs::create_symlink(folder / "100-7.9.qvr", folder / "100-8.1.qvr");

    recovery_lock mine(folder);
    orphaned_copies left(folder, mine.instance());
    std::vector<std::string> order;
    for (const left_copy& c : left.copies()) order.push_back(c.file.filename().string());
    // Neither notes.txt nor x.qvr is listed, and the link 100-8.1.qvr is left out although its
    // name fits and its target is a real copy.
    EXPECT_EQ(order, (std::vector<std::string>{"100-7.9.qvr", "100-7.10.qvr", dead + ".1.qvr", dead + ".2.qvr"}));

    // While this start handles them, another start finds none.
    orphaned_copies second(folder, "");
    EXPECT_TRUE(second.copies().empty());
}

TEST_F(RecoveryDir, AdoptedAndSetAsideCopiesLeaveNoLockBehind) {
    const std::string dead = killed_instance(folder);
    // A write the kill cut off, and one of a program that still runs.
    recovery_lock running(folder);
    // Two partial files differ only in whose they are: the dead instance's must go, the running
    // one's must stay, as its write may still be under way.
    test::write_bytes(folder / ("." + dead + ".3.qvr.Ab12Cd"), "part");
    test::write_bytes(folder / ("." + running.instance() + ".1.qvr.Ab12Cd"), "part");
    recovery_lock mine(folder);
    fs::path own;
    {
        // The block ends the object before the checks below, so they see the folder as it leaves
        // it, with both copies dealt with.
        orphaned_copies left(folder, mine.instance());
        ASSERT_EQ(left.copies().size(), 2u);
        own = mine.next_copy_path();
        ASSERT_TRUE(left.adopt(left.copies()[0], own));
        ASSERT_TRUE(left.set_aside(left.copies()[1]));
    }
    EXPECT_EQ(test::read_bytes(own), "first");
    EXPECT_EQ(test::read_bytes(folder / "old" / (dead + ".2.qvr")), "second");
    EXPECT_EQ(mode_of(folder / "old"), 0700u);
    EXPECT_FALSE(fs::exists(folder / (dead + ".lock")));
    EXPECT_FALSE(fs::exists(folder / ("." + dead + ".3.qvr.Ab12Cd")));
    EXPECT_TRUE(fs::exists(folder / ("." + running.instance() + ".1.qvr.Ab12Cd")));
}

TEST_F(RecoveryDir, CopiesLeftForLaterKeepTheirLockFile) {
    const std::string dead = killed_instance(folder);
    { orphaned_copies left(folder, ""); }
    // Nothing was adopted or set aside, so the lock file has to outlive the object, and the next
    // look finds the same two copies.
    EXPECT_TRUE(fs::exists(folder / (dead + ".lock")));
    orphaned_copies again(folder, "");
    EXPECT_EQ(again.copies().size(), 2u);
}

TEST_F(RecoveryDir, OldCopiesGoAfterFourteenDays) {
    const std::string dead = killed_instance(folder);
    {
        orphaned_copies left(folder, "");
        for (const left_copy& c : left.copies()) ASSERT_TRUE(left.set_aside(c));
    }
    const fs::path old = folder / "old";
    test::write_bytes(old / "mine.txt", "");
    // Taking the file's own time as the present puts the ages and the limit on one clock. The
    // first copy is then one hour past the limit, while the second is practically new.
    const auto now = fs::last_write_time(old / (dead + ".1.qvr"));
    fs::last_write_time(old / (dead + ".1.qvr"), now - old_copy_age - 1h);
    fs::last_write_time(old / "mine.txt", now - old_copy_age - 1h);
    remove_old_copies(folder, now);
    // mine.txt is just as old as the copy that went, but stays because its name is not that of a
    // copy.
    EXPECT_EQ(names_in(old), (std::vector<std::string>{dead + ".2.qvr", "mine.txt"}));
}

TEST_F(RecoveryDir, WriterKeepsOnlyTheNewestRequestPerFile) {
    // Atomic because the test thread and the writer's both use them. The first request spins until
    // release is set further down, which could never happen if write ran it on the calling thread.
    std::atomic<bool> release = false;
    std::atomic<int> middle_runs = 0;
    std::vector<std::string> errors;
    {
        recovery_writer writer([&](const fs::path&, const io_status& s) {
            if (!s) errors.push_back(s.error);
        });
        const fs::path copy = folder / "a.qvr";
        writer.write(copy, [&] {
            while (!release) std::this_thread::yield();
            return std::string("first");
        });
        // Queued while the first is being written: the second is replaced by the third.
        writer.write(copy, [&] { ++middle_runs; return std::string("second"); });
        // Contents are produced by a callback when the write is due, so a replaced request costs
        // nothing: middle_runs stays 0.
        writer.write(copy, [] { return std::string("third"); });
        release = true;
        writer.flush();
        EXPECT_EQ(test::read_bytes(copy), "third");
        EXPECT_EQ(middle_runs, 0);

        writer.write(copy, [] { return std::string("fourth"); });
        // The removal is asked for after the fourth write, so no copy may be left whether or not
        // that write was carried out.
        writer.remove(copy);
        writer.flush();
        EXPECT_FALSE(fs::exists(copy));

        writer.write(folder / "gone" / "b.qvr", [] { return std::string("x"); });
        // What is queued at the end is still written.
        writer.write(folder / "c.qvr", [] { return std::string("last"); });
    }
    EXPECT_EQ(test::read_bytes(folder / "c.qvr"), "last");
    // Read after the writer is destroyed, when no callback can still add to the list. Only the
    // write into the folder that does not exist failed.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("gone"), std::string::npos);
}

TEST_F(RecoveryDir, ACopyWrittenInPartsReplacesTheOldOneOnlyWhenWhole) {
    std::vector<std::string> errors;
    // Declared after the errors list, so it is destroyed first and its callback never touches a
    // list that is gone.
    recovery_writer writer([&](const fs::path&, const io_status& s) {
        if (!s) errors.push_back(s.error);
    });
    const fs::path copy = folder / "a.qvr";
    // The && passes a refusal on: if put returns false for the first part, the second is not
    // offered and the whole write counts as given up.
    writer.write_in_parts(copy, [](const recovery_part_sink& put) { return put("one ") && put("two"); });
    writer.flush();
    EXPECT_EQ(test::read_bytes(copy), "one two");
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Given up halfway: the copy before stays, and nothing is left beside it.
    writer.write_in_parts(copy, [](const recovery_part_sink& put) { return put("half") && false; });
    writer.flush();
    EXPECT_EQ(test::read_bytes(copy), "one two");
    // The list shows the old copy alone, so the partial file holding "half" was removed too.
    // Giving up is also reported, as the one error below.
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"a.qvr"});
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace qv
