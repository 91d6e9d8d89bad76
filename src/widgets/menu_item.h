#pragma once
// Every menu, item and separator line of the frame's menu bar, in the order of the tree. The
// rooms switch an item through frame_services by this key, so a misspelt item does not compile;
// the frame's menu table gives each key its name, caption, shortcut and action.
#include <cstddef>

namespace qv {

enum class menu_item {
    menu_file,
    menu_new,
    menu_open,
    menu_textopen,
    menu_close,
    bar01,
    menu_overwrite,
    menu_save,
    bar03,
    menu_quit,
    menu_edit,
    menu_cut,
    menu_copy,
    menu_paste,
    bar02,
    menu_width,
    menu_center,
    bar07,
    menu_undo,
    menu_redo,
    menu_select_all,
    bar08,
    menu_find,
    menu_find_next,
    menu_find_previous,
    menu_replace,
    bar09,
    menu_make_common,
    menu_make_common_ascii,
    menu_common,
    menu_option,
    menu_custom,
    menu_string,
    menu_font,
    menu_color,
    menu_back,
    menu_wall,
    menu_guide,
    menu_line_rules,
    menu_splash,
    menu_machine_marks,
    menu_audio,
    menu_start,
    menu_stop,
    bar05,
    menu_eject,
    bar06,
    menu_volume,
    menu_windows,
    menu_win01,
    menu_win02,
    menu_icon,
    menu_hatena,
    menu_help,
    bar04,
    menu_thanks,
    menu_version,
};

inline constexpr std::size_t menu_item_count = static_cast<std::size_t>(menu_item::menu_version) + 1;

}  // namespace qv
