#pragma once
// The registration of a new ID in the address book, with the relationship the user types.
#include "dialogs/form_dialog.h"

class QLabel;
class QLineEdit;

namespace qv {

// Object name "Sign_idf".
class SignIdDialog : public form_dialog {
    Q_OBJECT
public:
    explicit SignIdDialog(frame_services& frame);

    // The buttons, as a click runs them.
    void ok();
    void cancel();

    // Shows the ID of the current mail, which is the one OK! registers.
    void show_current_id();

private:
    QLabel* label1_ = nullptr;
    QLineEdit* text1_ = nullptr;
};

// Asks "Do You Want To Sing Up The ID?" and opens the registration dialog on Yes.
void ask_register_id(frame_services& frame);
// Opens the registration dialog for the current mail's ID; an open one comes to the front with
// what was typed into it.
SignIdDialog* show_sign_idf(frame_services& frame);
// Brings an open registration dialog's ID up to date; nothing when none is open.
void refresh_sign_idf();

}  // namespace qv
