#pragma once
// The settings file "quondelvane.ini": fourteen lines, one value each.
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "state/app_state.h"

namespace qv {

inline constexpr std::u16string_view settings_file_name = u"quondelvane.ini";

// What memory holds when the file cannot be read.
Settings default_settings(std::u16string_view windows_dir);

// The file written when none can be read. It differs from the defaults in font size, the font
// flags and the workspace colour, and the next start reads it.
std::u16string fresh_settings_text(std::u16string_view windows_dir);

// The file as save_settings writes it.
std::u16string settings_text(const Settings& s);

// Nothing when the text ends before the fourteenth field or a number does not fit its field.
std::optional<Settings> parse_settings(std::u16string_view text);

// Fills the settings from the file, or writes a fresh file and takes the defaults.
void load_settings(app_state& state);

// Writes all fourteen settings; memory is never changed here.
io_status save_settings(const app_state& state);

}  // namespace qv
