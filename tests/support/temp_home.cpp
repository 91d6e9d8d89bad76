/*
 * Points the two XDG variables at a temporary folder for one test and puts the old environment
 * back afterwards. SetUp keeps what swap_env returns and TearDown hands it to the same function,
 * so a variable that was unset becomes unset again.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qv::test {

namespace {

std::optional<std::string> swap_env(const char* name, const std::optional<std::string>& value) {
    std::optional<std::string> old;
    // Copied before the change, since setenv may invalidate the pointer that getenv gave.
    if (const char* v = std::getenv(name)) old = v;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
    return old;
}

}  // namespace

void TempHome::SetUp() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qv-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the name is known only after the call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    old_config_ = swap_env("XDG_CONFIG_HOME", root_.string());
    old_state_ = swap_env("XDG_STATE_HOME", (root_ / "state").string());
}

void TempHome::TearDown() {
    swap_env("XDG_CONFIG_HOME", old_config_);
    swap_env("XDG_STATE_HOME", old_state_);
    std::error_code ec;
    // Without write permission the folder could not be emptied, so a test that took it away gets
    // it back here.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qv::test
