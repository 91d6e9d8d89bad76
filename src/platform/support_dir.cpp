/*
 * Finds the support folder from the environment, creating it if needed, and derives the paths of
 * support files and their lock.
 */
#include "platform/support_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"

namespace qv {

std::u16string windows_dir() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is passed over, just as an unset or empty one is.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::filesystem::path(home) / ".config";
    }
    std::filesystem::path dir = base / "quondelvane";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // a failure shows later, when a file is written
    return to_text(dir);
}

std::filesystem::path support_file(std::u16string_view name) {
    return to_path(windows_dir()) / to_path(name);
}

// Built from the path given, not from windows_dir(), so a file in another folder is locked beside
// itself.
std::filesystem::path support_lock_for(const std::filesystem::path& support_file) {
    return support_file.parent_path() / to_path(support_lock_name);
}

}  // namespace qv
