#pragma once
// The folder that holds the program's own support files (settings, address book, fixed strings).
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

// $XDG_CONFIG_HOME/quondelvane, or ~/.config/quondelvane when it is unset; created when
// missing. Asked of the system on each call.
std::u16string support_dir();
// The same folder under the name the settings know it by: the data folder starts there.
inline std::u16string windows_dir() { return support_dir(); }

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
