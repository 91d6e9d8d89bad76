/*
 * Checks where the support folder lies, when it comes into being and that its path keeps its exact
 * bytes. XDG_CONFIG_HOME decides the place, with .config under HOME as the fallback.
 */
#include "platform/support_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files.h"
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

}  // namespace
}  // namespace qv
