#pragma once
// The registration of a new ID in the address book, with the relationship the user types.
#include <string>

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

    // Takes and shows the ID of the current mail: the mail the dialog is opened for, whose ID
    // OK! registers.
    void take_current_id();

private:
    std::u16string id_;
    QLabel* label1_ = nullptr;
    QLineEdit* text1_ = nullptr;
};

// Asks "Do You Want To Sing Up The ID?" and opens the registration dialog on Yes.
void ask_register_id(frame_services& frame);
// Opens the registration dialog for the current mail's ID; an open one comes to the front with
// what was typed into it, and takes the current mail's ID.
SignIdDialog* show_sign_idf(frame_services& frame);

}  // namespace qv
