#include "platform/support_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files.h"
#include "support/temp_home.h"

namespace qv {
namespace {

class SupportDir : public test::TempHome {};

TEST_F(SupportDir, LivesUnderXdgConfigHomeAndIsCreated) {
    EXPECT_FALSE(std::filesystem::exists(support_folder()));
    EXPECT_EQ(to_path(windows_dir()), support_folder());
    EXPECT_TRUE(std::filesystem::is_directory(support_folder()));
    EXPECT_EQ(support_file(u"quondelvane.ini"), support_folder() / "quondelvane.ini");
}

TEST_F(SupportDir, FallsBackToDotConfigInHome) {
    const char* old_home = std::getenv("HOME");
    std::string saved = old_home ? old_home : "";
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", root().c_str(), 1);
    EXPECT_EQ(to_path(windows_dir()), root() / ".config" / "quondelvane");
    EXPECT_TRUE(std::filesystem::is_directory(root() / ".config" / "quondelvane"));
    if (old_home) ::setenv("HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace qv
