#pragma once
// Find and Replace in the current mail: one modeless dialog, opened by Find and by Replace.
// Enter finds the next match, Escape closes the dialog. What it found, where it went on from
// the other end, what it did not find and how many it replaced are said in status panel 1.
#include "dialogs/form_dialog.h"
#include "widgets/menu_item.h"

class QCheckBox;
class QLineEdit;

namespace qv {

class FindDialog : public form_dialog {
    Q_OBJECT
public:
    explicit FindDialog(frame_services& frame);

    // The buttons, as a click runs them.
    void find_next();
    void find_previous();
    void replace();
    void replace_all();

    QLineEdit* find_field() const { return text1_; }
    QLineEdit* replace_field() const { return text2_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the fields and boxes hold, kept for Find Next and Find Previous after the dialog closed.
    void keep_choices();

    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QCheckBox* case_ = nullptr;
    QCheckBox* width_ = nullptr;
    QCheckBox* kana_ = nullptr;
};

// Edit → Find and Edit → Replace: opens the dialog, or brings an open one back to the front
// (also after it was minimised), the cursor in the field to find or to replace with. A selection
// of one line becomes the text to find.
FindDialog* show_find(frame_services& frame, bool replacing = false);

// Edit → Find Next and Find Previous: the last search again, without the dialog; with nothing
// searched for yet they open it.
void find_next_command(frame_services& frame);
void find_previous_command(frame_services& frame);

// The Edit menu's Find and Replace rows, for the frame's menu bar.
menu_rows find_menu_rows();

}  // namespace qv
