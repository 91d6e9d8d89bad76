#pragma once
// The frame's menu tree, built from the rows the rooms hand in, in the order of the bar. Every
// menu and item carries its name as objectName, so the dialogs built later and the tests find
// them with findChild<QAction*>("menu_new"); the frame itself keeps each item's action by its row.
#include <QHash>

#include <vector>

#include "widgets/menu_item.h"

class QAction;
class QMenuBar;

namespace qv {

class MDImain;
struct ProgramConf;

// The frame's own rows: File, which works through the frame's file commands, and Windows.
extern const menu_row menu_close, menu_windows;

// Every row of the bar, in the order of the tree.
const std::vector<const menu_row*>& frame_menu_rows();
// The items that need an open mail, in the order in which they are switched, as their rows'
// marks give it.
extern const std::vector<const menu_row*> doc_menu_items;
// The same items by their object names, for those that find the items by name.
extern const std::vector<const char*> doc_menu_names;

using menu_actions = QHash<const menu_row*, QAction*>;

// Creates, connects and places every menu, item and separator line on the frame's bar; the
// document-set items start disabled, the check items show their options. A menu's own action
// stands for the menu (its menu() is the menu).
menu_actions build_frame_menus(MDImain& frame, QMenuBar* bar);

// Puts each check item's mark where its option stands now.
void show_check_items(const menu_actions& actions, const ProgramConf& conf);

}  // namespace qv
