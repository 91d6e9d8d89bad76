#include "platform/support_dir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"
#include "support/child_process.h"
#include "support/temp_home.h"

namespace qv {
namespace {

class SupportDir : public test::TempHome {};

TEST_F(SupportDir, LivesUnderXdgConfigHomeAndIsCreated) {
    // Must come first: support_folder only names the folder, while the windows_dir call below
    // creates it.
    EXPECT_FALSE(std::filesystem::exists(support_folder()));
    EXPECT_EQ(to_path(windows_dir()), support_folder());
    EXPECT_TRUE(std::filesystem::is_directory(support_folder()));
    EXPECT_EQ(support_file(u"quondelvane.ini"), support_folder() / "quondelvane.ini");
}

TEST_F(SupportDir, FallsBackToDotConfigInHome) {
    const char* old_home = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer from getenv.
    std::string saved = old_home ? old_home : "";
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", root().c_str(), 1);
    EXPECT_EQ(to_path(windows_dir()), root() / ".config" / "quondelvane");
    EXPECT_TRUE(std::filesystem::is_directory(root() / ".config" / "quondelvane"));
    if (old_home) ::setenv("HOME", saved.c_str(), 1);
}

// File names are bytes: a home whose name is no UTF-8 (here Latin-1) is still the user's.
TEST_F(SupportDir, AFolderNamedWithBytesThatAreNoUtf8IsUsedAsItIs) {
    // E9 opens a three-byte sequence in UTF-8, but the name ends there. The byte must survive the
    // way through windows_dir's result and back through to_path.
    const std::filesystem::path home = root() / "caf\xE9";
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    EXPECT_EQ(to_path(windows_dir()), home / "quondelvane");
    EXPECT_EQ(support_file(u"quondelvane.hot"), home / "quondelvane" / "quondelvane.hot");
    ASSERT_TRUE(write_file_atomic(support_file(u"quondelvane.hot"), "a\r\n"));
    std::string bytes;
    ASSERT_TRUE(read_file(home / "quondelvane" / "quondelvane.hot", bytes));
    EXPECT_EQ(bytes, "a\r\n");
}

// A user with no HOME and no passwd entry, whose /tmp another user got at first. The folder the
// program keeps its files in must be one nobody else can write, or there must be none.
TEST(SupportDirWithoutHome, NeverAFolderAnotherUserCanWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    constexpr uid_t victim = 54321;  // no passwd entry
    const std::string own = "/tmp/quondelvane-" + std::to_string(victim);
    struct case_ {
        const char* name;
        std::string planted;  // what the other user does in /tmp first
        bool home_expected;
    };
    const case_ cases[] = {
        {"a shared .config", "mkdir -m 777 /tmp/.config /tmp/.config/quondelvane", true},
        {"the private name taken", "mkdir -m 777 /tmp/.config " + own, false},
        {"the private name a link to the user's own folder",
         "ln -s /tmp/victims " + own, false},
    };
    for (const case_& c : cases) {
        const test::child_report report = test::run_in_child([&]() -> std::string {
            // A /tmp of this child's own, so the real one is never touched.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
                return "skip: no mount namespace";
            ::mkdir("/tmp/victims", 0700);
            if (::chown("/tmp/victims", victim, victim) != 0) return "chown";
            if (test::as_second_user(c.planted) != 0) return "the other user could not plant " + c.planted;
            if (::setgroups(0, nullptr) != 0 || ::setgid(victim) != 0 || ::setuid(victim) != 0) return "setuid";
            ::unsetenv("HOME");
            ::unsetenv("XDG_CONFIG_HOME");
            ::unsetenv("XDG_STATE_HOME");
            const std::filesystem::path dir = to_path(support_dir());
            if (!c.home_expected) return home_dir().empty() && dir.empty() ? "" : "a home in " + dir.string();
            if (dir.empty()) return "no home, though a private one could be made";
            // Every folder on the way is this user's, or root's and closed to others (or sticky).
            for (std::filesystem::path p = dir; p != p.root_path(); p = p.parent_path()) {
                struct stat st {};
                if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return p.string() + " is no folder";
                const bool others_write = (st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0;
                if (st.st_uid != victim && (st.st_uid != 0 || others_write)) return p.string() + " is another user's";
                if (st.st_uid == victim && others_write) return p.string() + " is open to others";
            }
            return {};
        });
        if (report.failure.starts_with("skip:")) GTEST_SKIP() << report.failure;
        EXPECT_EQ(report.failure, "") << c.name;
        EXPECT_FALSE(report.timed_out) << c.name;
    }
}

}  // namespace
}  // namespace qv
