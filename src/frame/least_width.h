#pragma once
// The frame is never narrower than its menu bar needs to show every menu's title (Qt hides the
// titles that do not fit behind "»") nor than its status panels need, and opens that wide:
// under a larger desktop font the frame's designed width would cut both.
namespace qv {

class MDImain;

// Once per frame, after its menus are made.
void keep_menu_titles_in_view(MDImain& frame);

}  // namespace qv
