#pragma once
// The program's own options file "quondelvane.conf" beside the three support files: UTF-8, one
// "key=value" per line. Lines this program does not read (other keys, comments, a value it
// cannot take) are kept byte for byte whenever it writes the file.
#include <initializer_list>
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

// The options this program writes, each on its own line.
enum class conf_key { width_guide, frame_place, frame_maximized, mails_maximized, line_rules, splash, machine_marks };

// The file's bytes `now` with the lines of `keys` holding what `conf` holds, in the manner of
// with_conf_value: every other byte stays as it was, and a key without a line is added last,
// in the order given. A frame place that `conf` lacks leaves its line as it is.
std::string conf_bytes(std::string_view now, const ProgramConf& conf, std::initializer_list<conf_key> keys);

// The options from the file, or the defaults when it is missing or cannot be read. A missing
// file is not created: it is first written when an option changes.
void load_conf(app_state& state);

// Each of these changes its option's lines under the support folder's lock, in the file as it
// stands on disk now, so that whatever else the file holds is kept; the options in memory then
// hold what was written. When the file cannot be written (or exists but cannot be read, and so
// is not replaced), the change holds in memory for this run only, and the failure says why.

// The width guide ("width_guide").
io_status save_width_guide(app_state& state, bool on);

// Where the frame was left: its place when not maximised, whether it was maximised, and
// whether its mail windows were.
io_status save_frame_place(app_state& state, const WindowPlace& place, bool frame_maximized, bool mails_maximized);

// Width's line-break rules ("line_rules").
io_status save_line_rules(app_state& state, bool on);

// The splash window at start ("splash").
io_status save_splash(app_state& state, bool on);

// The marks on machine-dependent characters ("machine_marks").
io_status save_machine_marks(app_state& state, bool on);

}  // namespace qv
