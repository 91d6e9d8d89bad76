#pragma once
// The program's own options beyond the fourteen settings, kept in quondelvane.conf, and the one
// table of them: each field once, with the key its line carries. Reading, writing and the menu's
// check items all walk this table; a new option is a member and a row.
#include <optional>
#include <string_view>
#include <variant>

namespace qv {

// Where a window stood, in the desktop's pixels.
struct WindowPlace {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const WindowPlace&) const = default;
};

struct ProgramConf {
    bool width_guide = true;  // the column guide and the marks on lines that Width will break
    // The frame as it was left: its place when not maximised, whether it was maximised, and
    // whether the mail windows in it were. Nothing before the first run ended.
    std::optional<WindowPlace> frame_place{};
    bool frame_maximized = false;
    bool mails_maximized = false;
    bool line_rules = false;  // Width's line-break rules: no 。 first, no 「 last, no word cut
    bool splash = true;       // the splash window's animation before the frame
    bool machine_marks = false;  // a mark on each character that only some systems show

    bool operator==(const ProgramConf&) const = default;
};

// A switch is written "1" or "0"; a place "left,top,width,height".
using conf_switch = bool ProgramConf::*;
using conf_member = std::variant<conf_switch, std::optional<WindowPlace> ProgramConf::*>;

struct conf_field {
    std::string_view key;
    conf_member member;
};

inline constexpr conf_field conf_fields[] = {
    {"width_guide", &ProgramConf::width_guide},
    {"frame_geometry", &ProgramConf::frame_place},
    {"frame_maximized", &ProgramConf::frame_maximized},
    {"mail_maximized", &ProgramConf::mails_maximized},
    {"line_rules", &ProgramConf::line_rules},
    {"splash", &ProgramConf::splash},
    {"machine_marks", &ProgramConf::machine_marks},
};

}  // namespace qv
