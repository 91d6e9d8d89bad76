#pragma once
// The frame's menu tree, built from one table. Every menu and item carries its name as
// objectName, so the dialogs built later and the tests find them with
// findChild<QAction*>("menu_new"); the frame itself keeps each item's pointer by its key.
#include <array>

#include "widgets/menu_item.h"

class QAction;
class QMenuBar;

namespace qv {

class MDImain;

// The items that need an open mail, in the order in which they are switched.
extern const std::array<menu_item, 13> doc_menu_items;
// The same items by their object names, for those that find the items by name.
extern const std::array<const char*, 13> doc_menu_names;

using menu_actions = std::array<QAction*, menu_item_count>;

// Creates, connects and places every menu, item and separator line on the frame's bar; the
// document-set items start disabled. A menu's own action stands for the menu (its menu() is
// the menu).
menu_actions build_frame_menus(MDImain& frame, QMenuBar* bar);

}  // namespace qv
