#pragma once
// The header dialog of a mail: its title, the sender's name and the recipient's ID, with the
// address book's IDs to pick from, the picked ID's relationship, and Delete ID.
#include <string>
#include <string_view>

#include "dialogs/form_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class list_combo;

// Object name "common".
class HeaderDialog : public form_dialog {
    Q_OBJECT
public:
    explicit HeaderDialog(frame_services& frame);

    // The buttons, as a click runs them.
    void ok();
    void cancel();
    void delete_id();

    // The registration dialog changed the book (or took it anew from its file) while this
    // dialog was open; the list follows, so that its positions stay those of the book.
    void book_changed();

private:
    void show_relationship(int picked);
    // The list anew from the book.
    void refill_list();

    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    list_combo* combo1_ = nullptr;
    QLabel* label4_ = nullptr;
};

// Menu Common: opens the dialog on the current mail, or brings an open one to the front with
// its fields as they stand.
HeaderDialog* show_common(frame_services& frame);
// The header dialog while it is open, else nothing.
HeaderDialog* open_common();

// An ID as the header stores it: the letters a to z in upper case, every other character as it
// is, fullwidth letters included.
std::u16string upper_case_id(std::u16string_view id);

}  // namespace qv
