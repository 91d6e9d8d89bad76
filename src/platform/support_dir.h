#pragma once
// The folder that holds the program's own support files (settings, address book, fixed strings),
// the folder its mails start in, and the home both live in.
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

// The user's home: $HOME when it holds an absolute path, else the home of the user's passwd
// entry. A user with neither gets a private folder of their own in /tmp ("quondelvane-UID",
// made by us with mode 0700); when a folder of that name is there already and is not such a
// folder of this user's, there is no home (the empty path) and the program must not start:
// a folder another user can write would hand them the settings and the mails.
std::filesystem::path home_dir();

// $XDG_CONFIG_HOME/quondelvane, or ~/.config/quondelvane when it is unset; created when
// missing. Asked of the system on each call. Empty when there is no home.
std::u16string support_dir();
// The same folder under the name the settings know it by.
inline std::u16string windows_dir() { return support_dir(); }

// The folder that the data folder (where Open, Text Open and Save start) is at first: the
// user's documents folder as user-dirs.dirs names it (what `xdg-user-dir DOCUMENTS` says),
// else the home folder. Never the support folder, where a reset of the settings would take the
// mails along.
std::u16string documents_dir();

// The support file of that name inside support_dir().
std::filesystem::path support_file(std::u16string_view name);

// The lock file that every change of a support file takes, in the support file's own folder,
// so that two copies of the program (or any other writer that takes it) never interleave.
inline constexpr std::u16string_view support_lock_name = u"quondelvane.lock";
std::filesystem::path support_lock_for(const std::filesystem::path& support_file);

// $XDG_STATE_HOME/quondelvane, or ~/.local/state/quondelvane when it is unset: what the program
// keeps of its own between runs that is no setting. Not created here.
std::filesystem::path state_dir();

}  // namespace qv
