#pragma once
// The settings file "quondelvane.ini": fourteen lines, one value each.
#include <bitset>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "state/app_state.h"

namespace qv {

inline constexpr std::u16string_view settings_file_name = u"quondelvane.ini";

// What memory holds when the file cannot be read; `data_folder` is the default one
// (documents_dir()).
Settings default_settings(std::u16string_view data_folder);

// The file written when none can be read. It differs from the defaults in font size, the font
// flags and the workspace colour, and the next start reads it.
std::u16string fresh_settings_text(std::u16string_view data_folder);

inline constexpr int settings_line_count = 14;

// Line n (1 to 14) of the file, CR LF included, as save_settings writes it.
std::u16string settings_line(const Settings& s, int n);
// The file as save_settings writes it, as text and as the file's bytes.
std::u16string settings_text(const Settings& s);
std::string settings_bytes(const Settings& s);

// The lines of the file that one command sets, by their number (bit n for line n).
using settings_line_set = std::bitset<settings_line_count + 1>;
inline constexpr settings_line_set customize_lines{(1u << 1) | (1u << 2) | (1u << 3) | (1u << 12) | (1u << 14)};
inline constexpr settings_line_set font_lines{0x7F0u};  // lines 4 to 10: the font and the text colour
inline constexpr settings_line_set back_color_lines{1u << 11};
inline constexpr settings_line_set wall_color_lines{1u << 13};
inline constexpr settings_line_set all_settings_lines{0x7FFEu};

// Nothing when the text ends before the fourteenth field or a number does not fit its field.
std::optional<Settings> parse_settings(std::u16string_view text);
// The same from the file's bytes.
std::optional<Settings> read_settings(std::string_view bytes);

// Fills the settings from the file, or takes the defaults. A missing file is written fresh; a
// broken one too, once its bytes are kept beside it as "quondelvane.ini.broken" (the newest
// only). A file that is there but cannot be read is left alone.
void load_settings(app_state& state);

// Writes the given lines from memory over the file as it is now, under the support folder's
// lock: the other lines keep what the file holds, whoever wrote them. A file that is missing or
// shorter than fourteen lines is written whole; one that is there but cannot be read is not
// written at all. Memory is never changed here.
io_status save_settings(const app_state& state, settings_line_set lines);
io_status save_settings(const app_state& state);  // every line

}  // namespace qv
