#include "dialogs/sign_idf_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/common_dialog.h"
#include "editor/mail_doc.h"
#include "formats/addr_book_file.h"
#include "widgets/failure_report.h"
#include "widgets/form_controls.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"
#include "widgets/twips_rect.h"
#include "widgets/user_dialogs.h"

namespace qv {

namespace {

QPointer<SignIdDialog> sign_dialog;

}  // namespace

SignIdDialog::SignIdDialog(frame_services& frame) : form_dialog(frame, "Sign_idf", 3990, 1800) {
    make_caption(this, "Label2", QStringLiteral("ID："), twips_rect(120, 120, 1215, 255));
    label1_ = make_label(this, "Label1", twips_rect(120, 360, 3735, 255));
    label1_->setFrameShape(QFrame::Box);
    QLabel* input = make_caption(this, "Label3", QStringLiteral("Input Relationship："), twips_rect(120, 720, 1695, 255));
    text1_ = make_text_box(this, "Text1", twips_rect(120, 960, 3735, 270));
    caption_field(input, text1_);
    QPushButton* ok_button = make_button(this, "Command1", QStringLiteral("OK!"), twips_rect(720, 1320, 735, 375));
    ok_button->setDefault(true);
    QPushButton* cancel_button =
        make_button(this, "Command2", QStringLiteral("Cancel"), twips_rect(2520, 1320, 735, 375));
    connect(ok_button, &QPushButton::clicked, this, &SignIdDialog::ok);
    connect(cancel_button, &QPushButton::clicked, this, &SignIdDialog::cancel);
    // The ID comes from show_sign_idf, the one place that opens the dialog.
    text1_->setFocus();
}

void SignIdDialog::take_current_id() {
    const mail_doc* mail = current_mail(frame());
    id_ = mail ? mail->header().to : std::u16string();
    show_fitted(label1_, to_qstring(id_));
}

void SignIdDialog::ok() {
    // The ID registered is the one the label shows, the ID of the mail the dialog was opened
    // for, whichever mail is current now.
    if (id_.empty()) {
        frame().dialogs().message(QStringLiteral("I cannot Sign Up This ID.\nThe ID is empty."), message_buttons::ok,
                                  message_icon::exclamation);
        return;
    }
    app_state& state = frame().state();
    const io_status added = append_addr_entry(state, id_, to_u16(text1_->text()));
    // The book holds what the file holds after the try, added or not: the open list follows.
    if (HeaderDialog* header = open_common()) header->book_changed();
    if (!added) {
        // The dialog stays open with what was typed, to be mended and tried again.
        report_failure(frame().dialogs(), QStringLiteral("I cannot Sign Up This ID."), added);
        return;
    }
    close();
}

void SignIdDialog::cancel() { close(); }

void ask_register_id(frame_services& frame) {
    if (frame.dialogs().message(QStringLiteral("Do You Want To Sing Up The ID?"), message_buttons::yes_no) !=
        message_answer::yes)
        return;
    show_sign_idf(frame);
}

SignIdDialog* show_sign_idf(frame_services& frame) {
    SignIdDialog* dialog = show_once(sign_dialog, [&frame] { return new SignIdDialog(frame); });
    dialog->take_current_id();
    return dialog;
}

}  // namespace qv
