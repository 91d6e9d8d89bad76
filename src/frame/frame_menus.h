#pragma once
// The frame's menu tree. Every menu and item carries its name as objectName, so the frame, the
// dialogs built later and the tests find them with findChild<QAction*>("menu_new").
#include <array>

class QMenuBar;

namespace qv {

// The items that need an open mail, in the order in which they are switched.
inline constexpr std::array<const char*, 13> doc_menu_names = {
    "menu_close", "menu_overwrite", "menu_save", "menu_copy",  "menu_cut",   "menu_paste", "menu_width",
    "menu_font",  "menu_back",      "menu_common", "menu_win01", "menu_win02", "menu_icon",
};

// Fills the bar; the document-set items start disabled. Connecting the items is the frame's job.
void build_frame_menus(QMenuBar* bar);

}  // namespace qv
