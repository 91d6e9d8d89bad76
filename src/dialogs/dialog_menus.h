#pragma once
// Common on the bar, and the Option menu: its dialogs and its switches. A switch is a check
// item that shows an option of quondelvane.conf and keeps the user's choice there.
#include "widgets/menu_item.h"

namespace qv {

// The rows of Common and of the Option menu, for the frame's menu bar.
menu_rows dialog_menu_rows();

}  // namespace qv
