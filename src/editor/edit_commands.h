#pragma once
// The Edit menu: Cut, Copy and Paste through the system clipboard, Width and Centering. Each
// works on the current mail's text; with no mail window current, none of them changes anything,
// the clipboard included. None of them marks the mail changed: only typing does.
#include "widgets/menu_item.h"

namespace qv {

class frame_services;
class text_control;

class edit_commands {
public:
    explicit edit_commands(frame_services& frame) : frame_(frame) {}

    void cut();
    void copy();
    void paste();
    // Breaks the whole text into lines of line_width columns: one undo step, the caret in front
    // of the same character as before.
    void reformat_width();
    // Indents the selection so that it stands in the middle of a line of line_width columns.
    void center_selection();

private:
    text_control* current_text() const;

    frame_services& frame_;
};

// The Edit menu's rows, for the frame's menu bar; the other rooms' Edit rows follow them.
extern const menu_row menu_edit;
menu_rows edit_menu_rows();

}  // namespace qv
