#include "platform/support_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace qv {
namespace {

// A folder of this user's that nobody else may write: made by us just now, or found as a real
// folder (no link) that this user owns and only this user can enter.
bool private_folder(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// An XDG base folder: the variable when it holds an absolute path, else that folder in home.
std::filesystem::path xdg_base(const char* variable, const char* in_home) {
    const char* xdg = std::getenv(variable);
    if (xdg && *xdg == '/') return xdg;
    const std::filesystem::path home = home_dir();
    if (home.empty()) return {};
    return home / in_home;
}

// The value of `key` in a user-dirs.dirs file: KEY="$HOME/rest" or KEY="/absolute", with
// backslashes quoting the next character, as xdg-user-dirs-update writes it. Empty when the key
// is missing or its value is neither form.
std::filesystem::path user_dir_entry(const std::string& bytes, std::string_view key, const std::filesystem::path& home) {
    std::filesystem::path found;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (!line.starts_with(key) || line.substr(key.size(), 2) != "=\"") continue;
        line.remove_prefix(key.size() + 2);
        std::string value;
        bool closed = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed) continue;
        // The last line that names the key wins, as when the shell reads the file.
        if (value.starts_with("$HOME")) {
            const std::string rest = value.substr(5);
            if (!rest.empty() && rest.front() != '/') continue;
            const std::filesystem::path below = std::filesystem::path(rest).relative_path();
            found = below.empty() ? home : home / below;
        } else if (value.starts_with('/')) {
            found = value;
        }
    }
    return found;
}

}  // namespace

std::filesystem::path home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
    // NOTE: never a fixed folder that everybody shares, such as /tmp itself: whoever made it
    // first could read and replace what we keep there.
    const std::filesystem::path own = "/tmp/quondelvane-" + std::to_string(::geteuid());
    return private_folder(own) ? own : std::filesystem::path();
}

std::u16string support_dir() {
    const std::filesystem::path base = xdg_base("XDG_CONFIG_HOME", ".config");
    if (base.empty()) return {};
    const std::filesystem::path dir = base / "quondelvane";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // a failure shows later, when a file is written
    return to_text(dir);
}

std::u16string documents_dir() {
    const std::filesystem::path home = home_dir();
    std::filesystem::path config = xdg_base("XDG_CONFIG_HOME", ".config");
    std::string bytes;
    // Read here rather than by running xdg-user-dir: that program only reads this file, and may
    // not be installed.
    if (!config.empty() && read_file(config / "user-dirs.dirs", bytes)) {
        const std::filesystem::path documents = user_dir_entry(bytes, "XDG_DOCUMENTS_DIR", home);
        std::error_code ec;
        if (!documents.empty() && std::filesystem::is_directory(documents, ec)) return to_text(documents);
    }
    return to_text(home);
}

std::filesystem::path support_file(std::u16string_view name) {
    return to_path(support_dir()) / to_path(name);
}

// Built from the path given, not from windows_dir(), so a file in another folder is locked beside
// itself.
std::filesystem::path support_lock_for(const std::filesystem::path& support_file) {
    return support_file.parent_path() / to_path(support_lock_name);
}

std::filesystem::path state_dir() {
    const std::filesystem::path base = xdg_base("XDG_STATE_HOME", ".local/state");
    return base.empty() ? base : base / "quondelvane";
}

}  // namespace qv
