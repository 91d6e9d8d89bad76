#include "dialogs/strings_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/list_combo.h"
#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "formats/hot_strings_file.h"
#include "text/hot_string_expansion.h"
#include "widgets/failure_report.h"
#include "widgets/form_controls.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"
#include "widgets/twips_rect.h"
#include "widgets/user_dialogs.h"

#include <span>

namespace qv {

namespace {

QPointer<StringsDialog> strings_dialog;

bool stored(const HotStrings& store, std::u16string_view text) {
    for (int k = 1; k <= store.hot_count; ++k)
        if (store.hot_text[k] == text) return true;
    return false;
}

// The stored texts in list order: item i holds hot_text[i + 1].
std::span<const std::u16string> stored_texts(const HotStrings& store) {
    return std::span(store.hot_text).subspan(1, store.hot_count);
}

}  // namespace

StringsDialog::StringsDialog(frame_services& frame) : form_dialog(frame, "option_", 4590, 1470) {
    QLabel* heading = make_label(this, "Label1", twips_rect(120, 120, 1575, 255));
    heading->setText(QStringLiteral("☆ Strings ☆"));
    heading->setAlignment(Qt::AlignCenter);
    make_white_box(heading);
    fit_text(heading);

    combo1_ = new list_combo(this, "Combo1", twips_rect(240, 480, 4215, 300));
    keep_on_one_line(combo1_->lineEdit());
    // The list has no caption of its own; the dialog's heading names it.
    combo1_->setAccessibleName(QStringLiteral("Strings"));
    combo1_->lineEdit()->setAccessibleName(QStringLiteral("Strings"));
    QPushButton* sign_up_button =
        make_button(this, "Command1", QStringLiteral("Sign Up"), twips_rect(240, 960, 975, 375));
    QPushButton* delete_button =
        make_button(this, "Command4", QStringLiteral("Delete"), twips_rect(1320, 960, 975, 375));
    paste_ = make_button(this, "Command2", QStringLiteral("Paste"), twips_rect(2400, 960, 975, 375));
    QPushButton* close_button = make_button(this, "Command3", QStringLiteral("Close"), twips_rect(3480, 960, 975, 375));
    close_button->setDefault(true);
    connect(sign_up_button, &QPushButton::clicked, this, &StringsDialog::sign_up);
    connect(delete_button, &QPushButton::clicked, this, &StringsDialog::delete_entry);
    connect(paste_, &QPushButton::clicked, this, &StringsDialog::paste);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);

    // Load: the list mirrors the store; Paste is decided now, by whether any mail is open.
    const app_state& state = frame.state();
    refill_list();
    paste_->setEnabled(state.doc_table.doc_count != 0);
    combo1_->setFocus();
}

void StringsDialog::refill_list() {
    const HotStrings& store = frame().state().hot_strings;
    std::vector<std::u16string_view> texts;
    for (int k = 1; k <= store.hot_count; ++k) texts.push_back(store.hot_text[k]);
    combo1_->set_entries(texts);
}

void StringsDialog::sign_up() {
    app_state& state = frame().state();
    const std::u16string text = combo1_->chosen_text(stored_texts(state.hot_strings));
    if (stored(state.hot_strings, text)) {
        frame().dialogs().message(QStringLiteral("Already Sign Uped!"), message_buttons::ok, message_icon::exclamation);
        return;
    }
    // The store then holds what the file holds, signed up or not: the list follows it.
    const io_status added = append_hot_string(state, text);
    refill_list();
    if (!added)
        report_failure(frame().dialogs(), QStringLiteral("I cannot Sign Up This String."), added);
}

void StringsDialog::delete_entry() {
    // Only an entry picked from the list is removed: a typed text, an emptied field or a text
    // just signed up names none. An empty entry, once picked, goes like any other.
    const int i = combo1_->picked();
    const HotStrings& store = frame().state().hot_strings;
    if (i < 0 || i + 1 > store.hot_count || !combo1_->shows(i, store.hot_text[i + 1])) return;
    const io_status removed = remove_hot_string(frame().state(), i + 1);
    if (removed) combo1_->set_text(QString());
    refill_list();
    if (!removed)
        report_failure(frame().dialogs(), QStringLiteral("I cannot Delete This String."), removed);
}

void StringsDialog::paste() {
    // The text goes to the mail window that is current now; with none (the CD player's window
    // is active, or every mail was closed) there is nowhere to paste, and the dialog stays.
    editor_window* editor = current_editor(frame());
    if (!editor) return;
    // A picked entry is the store's whole text, also where the list shows only its start.
    editor->text1()->set_sel_text(expand_hot_string(combo1_->chosen_text(stored_texts(frame().state().hot_strings))));
    close();
}

StringsDialog* show_option(frame_services& frame) {
    return show_once(strings_dialog, [&frame] { return new StringsDialog(frame); });
}

}  // namespace qv
