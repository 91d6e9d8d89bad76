#include "dialogs/common_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/list_combo.h"
#include "editor/mail_doc.h"
#include "dialogs/sign_idf_dialog.h"
#include "formats/addr_book_file.h"
#include "widgets/failure_report.h"
#include "widgets/form_controls.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"
#include "widgets/twips_rect.h"
#include "widgets/user_dialogs.h"

namespace qv {

namespace {

QPointer<HeaderDialog> header_dialog;

bool book_holds(const AddrBook& book, std::u16string_view id) {
    for (int k = 1; k <= book.addr_count; ++k)
        if (book.addr_id[k] == id) return true;
    return false;
}

}  // namespace

std::u16string upper_case_id(std::u16string_view id) {
    std::u16string out(id);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

HeaderDialog::HeaderDialog(frame_services& frame) : form_dialog(frame, "common", 4665, 2070) {
    QLabel* title = make_caption(this, "Label2", QStringLiteral("Title："), twips_rect(240, 120, 495, 255));
    text1_ = make_text_box(this, "Text1", twips_rect(720, 120, 3735, 270));
    caption_field(title, text1_);
    QLabel* name = make_caption(this, "Label3", QStringLiteral("Your Name："), twips_rect(240, 480, 975, 255));
    text2_ = make_text_box(this, "Text2", twips_rect(1200, 480, 3255, 270));
    caption_field(name, text2_);
    QLabel* to = make_caption(this, "Label1", QStringLiteral("For...："), twips_rect(240, 840, 495, 255));
    combo1_ = new list_combo(this, "Combo1", twips_rect(720, 840, 3735, 300));
    keep_on_one_line(combo1_->lineEdit());
    caption_field(to, combo1_);
    make_caption(this, "Label5", QStringLiteral("Relationship："), twips_rect(240, 1200, 1095, 255));
    label4_ = make_label(this, "Label4", twips_rect(1320, 1200, 3135, 255));
    make_white_box(label4_);

    QPushButton* ok_button = make_button(this, "Command1", QStringLiteral("OK!"), twips_rect(360, 1560, 855, 375));
    ok_button->setDefault(true);
    QPushButton* cancel_button =
        make_button(this, "Command2", QStringLiteral("Cancel"), twips_rect(1560, 1560, 855, 375));
    QPushButton* delete_button =
        make_button(this, "Command3", QStringLiteral("Delete ID"), twips_rect(3120, 1560, 975, 375));
    connect(ok_button, &QPushButton::clicked, this, &HeaderDialog::ok);
    connect(cancel_button, &QPushButton::clicked, this, &HeaderDialog::cancel);
    connect(delete_button, &QPushButton::clicked, this, &HeaderDialog::delete_id);
    connect(combo1_, &list_combo::picked_entry, this, &HeaderDialog::show_relationship);

    // Load: the fields of the current mail, then the book's IDs. The ID goes in first, so no
    // list entry stands selected, even where the ID is in the list.
    const app_state& state = frame.state();
    const AddrBook& book = state.addr_book;
    if (const mail_doc* mail = current_mail(frame)) {
        const MailHeader header = mail->header();
        text1_->setText(to_qstring(header.sub));
        text2_->setText(to_qstring(header.from));
        combo1_->set_text(to_qstring(header.to));
    }
    const std::u16string shown = to_u16(combo1_->text());
    for (int k = 1; k <= book.addr_count; ++k)
        if (book.addr_id[k] == shown) show_fitted(label4_, to_qstring(book.addr_rel[k]));
    refill_list();
    text1_->setFocus();
}

void HeaderDialog::show_relationship(int picked) {
    // The relationship of the very entry picked: with two entries of one ID, it is the one that
    // Delete ID would remove.
    const AddrBook& book = frame().state().addr_book;
    const int k = picked + 1;
    show_fitted(label4_, k >= 1 && k <= book.addr_count ? to_qstring(book.addr_rel[k]) : QString());
}

void HeaderDialog::ok() {
    app_state& state = frame().state();
    // With no mail current (the CD player's window is active, or every mail was closed) there
    // is nowhere to store; the dialog stays as it is, and nothing typed is lost.
    mail_doc* mail = current_mail(frame());
    if (!mail) return;
    // A picked entry is the book's whole ID, also where the list shows only its start.
    const AddrBook& book = state.addr_book;
    MailHeader header;
    header.to = upper_case_id(combo1_->chosen_text(std::span(book.addr_id).subspan(1, book.addr_count)));
    header.sub = to_u16(text1_->text());
    header.from = to_u16(text2_->text());
    mail->edit_header(header);
    if (!combo1_->text().isEmpty() && !book_holds(state.addr_book, header.to)) ask_register_id(frame());
    close();
}

void HeaderDialog::cancel() { close(); }

void HeaderDialog::delete_id() {
    user_dialogs& dialogs = frame().dialogs();
    if (dialogs.message(QStringLiteral("Delete This ID. OK?"), message_buttons::ok_cancel) != message_answer::ok)
        return;
    const int p = combo1_->picked();
    // NOTE: an entry with an empty ID (a record of the file may hold one) must stay deletable:
    // only an empty field with nothing picked ends here.
    if (combo1_->text().isEmpty() && p < 0) return;
    const AddrBook& book = frame().state().addr_book;
    // The list mirrors the book position by position; an entry that does not stand where the
    // book has it is never removed.
    if (p < 0 || p + 1 > book.addr_count || !combo1_->shows(p, book.addr_id[p + 1])) {
        dialogs.message(QStringLiteral("I cannot Delete This ID."), message_buttons::ok);
        return;
    }
    // The book then holds what the file holds, whether or not the entry could go: the list
    // follows it, with what another copy of the program changed meanwhile.
    const io_status removed = remove_addr_entry(frame().state(), p + 1);
    if (removed) combo1_->set_text(QString());
    refill_list();
    label4_->clear();
    if (!removed)
        report_failure(dialogs, QStringLiteral("I cannot Delete This ID."), removed, message_icon::none);
}

void HeaderDialog::book_changed() { refill_list(); }

void HeaderDialog::refill_list() {
    const AddrBook& book = frame().state().addr_book;
    std::vector<std::u16string_view> ids;
    for (int k = 1; k <= book.addr_count; ++k) ids.push_back(book.addr_id[k]);
    combo1_->set_entries(ids);
}

HeaderDialog* show_common(frame_services& frame) {
    return show_once(header_dialog, [&frame] { return new HeaderDialog(frame); });
}

HeaderDialog* open_common() { return open_dialog(header_dialog); }

}  // namespace qv
