#include "platform/support_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"

namespace qv {
namespace {

// An XDG base folder: the variable when it holds an absolute path, else that folder in home.
std::filesystem::path xdg_base(const char* variable, const char* in_home) {
    const char* xdg = std::getenv(variable);
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return std::filesystem::path(home) / in_home;
}

}  // namespace

std::u16string support_dir() {
    std::filesystem::path dir = xdg_base("XDG_CONFIG_HOME", ".config") / "quondelvane";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // a failure shows later, when a file is written
    return to_text(dir);
}

std::filesystem::path support_file(std::u16string_view name) {
    return to_path(support_dir()) / to_path(name);
}

std::filesystem::path support_lock_for(const std::filesystem::path& support_file) {
    return support_file.parent_path() / to_path(support_lock_name);
}

std::filesystem::path state_dir() { return xdg_base("XDG_STATE_HOME", ".local/state") / "quondelvane"; }

}  // namespace qv
