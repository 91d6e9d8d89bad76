#pragma once
// The Customize dialog: line width, footer, data folder, the line count and the CD player.
#include "dialogs/form_dialog.h"

class QLineEdit;
class QRadioButton;

namespace qv {

class list_combo;

// Object name "custom".
class CustomizeDialog : public form_dialog {
    Q_OBJECT
public:
    explicit CustomizeDialog(frame_services& frame);

    // The buttons, as a click runs them.
    void ok();
    void cancel();

private:
    list_combo* combo1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QRadioButton* option_[8] = {};  // Option1..Option7 at their numbers
};

// Menu Customize: opens the dialog on the current settings, or brings an open one to the front
// as it stands.
CustomizeDialog* show_custom(frame_services& frame);

}  // namespace qv
