#pragma once
// The fixed strings: the list of stored texts, registering one, removing one, and pasting one,
// filled in, into the current mail.
#include "dialogs/form_dialog.h"

class QPushButton;

namespace qv {

class list_combo;

// Object name "option_".
class StringsDialog : public form_dialog {
    Q_OBJECT
public:
    explicit StringsDialog(frame_services& frame);

    // The buttons, as a click runs them.
    void sign_up();
    void delete_entry();
    void paste();

private:
    // The list anew from the store.
    void refill_list();
    list_combo* combo1_ = nullptr;
    QPushButton* paste_ = nullptr;
};

// Menu String: opens the dialog, or brings an open one to the front as it stands.
StringsDialog* show_option(frame_services& frame);

}  // namespace qv
