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

// What the bytes hold, for every field of conf_fields; a missing key or a value the field cannot
// take (a switch other than 0 and 1) leaves the default.
ProgramConf read_conf(std::string_view bytes);

// The file's bytes `now` with the lines of `fields` holding what `conf` holds, in the manner of
// with_conf_value: every other byte stays as it was, and a key without a line is added last,
// in the order given. A frame place that `conf` lacks leaves its line as it is.
std::string conf_bytes(std::string_view now, const ProgramConf& conf, std::initializer_list<conf_member> fields);

// The options from the file, or the defaults when it is missing or cannot be read. A missing
// file is not created: it is first written when an option changes.
void load_conf(app_state& state);

// Each of these changes its option's lines under the support folder's lock, in the file as it
// stands on disk now, so that whatever else the file holds is kept; the options in memory then
// hold what was written. When the file cannot be written (or exists but cannot be read, and so
// is not replaced), the change holds in memory for this run only, and the failure says why.

// One switch of conf_fields.
io_status save_conf_switch(app_state& state, conf_switch which, bool on);

// Where the frame was left: its place when not maximised, whether it was maximised, and
// whether its mail windows were.
io_status save_frame_place(app_state& state, const WindowPlace& place, bool frame_maximized, bool mails_maximized);

}  // namespace qv
