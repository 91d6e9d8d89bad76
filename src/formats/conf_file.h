#pragma once
// The program's own options file "quondelvane.conf" beside the three support files: UTF-8, one
// "key=value" per line. Lines this program does not read (other keys, comments, a value it
// cannot take) are kept byte for byte whenever it writes the file.
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "state/app_state.h"

namespace qv {

inline constexpr std::u16string_view conf_file_name = u"quondelvane.conf";

// The value of the first line that holds the key (blanks around key and value are not part of
// them); nothing when no line does.
std::optional<std::string_view> conf_value(std::string_view bytes, std::string_view key);

// The bytes with the value of the key's first line replaced, or with "key=value" added as a new
// last line when no line holds the key; every other byte stays as it was. New lines end in LF.
std::string with_conf_value(std::string_view bytes, std::string_view key, std::string_view value);

// What the bytes hold; a missing key or a value other than 0 and 1 leaves the default.
ProgramConf read_conf(std::string_view bytes);

// The options from the file, or the defaults when it is missing or cannot be read. A missing
// file is not created: it is first written when an option changes.
void load_conf(app_state& state);

// Switches the width guide for this run and, under the support folder's lock, in the file as it
// stands on disk now, so that whatever else the file holds is kept. A file that exists but
// cannot be read is not replaced: the switch then holds for this run only, and the failure
// says why.
io_status save_width_guide(app_state& state, bool on);

// The same for Width's line-break rules ("line_rules").
io_status save_line_rules(app_state& state, bool on);

}  // namespace qv
