/*
 * Runs Find and Replace on the current mail, from the dialog's buttons or straight from the Edit
 * menu. Both ways share one record of the last search, which outlives the dialog. A button first
 * copies the fields into that record, and the search then reads the record and not the widgets.
 * The menu's Find Next and Find Previous use the record as it stands, or open the dialog when it
 * holds no text. Results are reported in status panel 1 under a common prefix.
 */
#include "dialogs/find_dialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "editor/edit_commands.h"
#include "editor/editor_window.h"
#include "editor/find_replace.h"
#include "editor/machine_marks.h"
#include "editor/mail_doc.h"
#include "editor/text_control.h"
#include "widgets/form_controls.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"
#include "widgets/twips_rect.h"

namespace qv {

namespace {

// Closing deletes the dialog, and the QPointer then turns null by itself, so a later show_find()
// does not meet a dangling pointer.
QPointer<FindDialog> find_dialog;

// The last search, for Find Next and Find Previous.
struct find_choices {
    // Kept as typed; pattern_text() is applied at each use, so the field and the notices show the
    // user's own wording.
    QString find;
    QString replace;
    search_options options;
};
// An empty find means there is nothing to repeat, and the menu commands then open the dialog.
find_choices last;

// The prefix must stay the same as the one say() writes, or old notices would no longer be
// recognised and cleared.
bool is_find_notice(const QString& text) { return text.startsWith(QStringLiteral("Find: ")); }

void say(frame_services& frame, const QString& text) { frame.set_status_text(1, QStringLiteral("Find: ") + text); }

// Does nothing when there is no current mail.
void mark_changed(frame_services& frame) {
    if (mail_doc* mail = current_mail(frame)) mail->mark_changed();
}

// Runs the last search in the current mail and says how it went.
void find_again(frame_services& frame, bool backwards) {
    editor_window* editor = current_editor(frame);
    if (!editor) {
        say(frame, QStringLiteral("no mail is open"));
        return;
    }
    // Built afresh from the record on each call, so changed text or options count at once. An
    // empty pattern ends the search without a notice.
    const text_search search(pattern_text(u16_view(last.find)), last.options);
    if (search.empty()) return;
    switch (find_in_mail(*editor->text1(), search, backwards)) {
        case find_result::found:
            // A plain hit clears an earlier find notice but leaves other text in the panel alone.
            if (is_find_notice(frame.status_text(1))) frame.set_status_text(1, QString());
            break;
        case find_result::wrapped:
            say(frame, backwards ? QStringLiteral("went on from the end") : QStringLiteral("went on from the start"));
            break;
        case find_result::not_found: say(frame, QStringLiteral("\"%1\" not found").arg(last.find)); break;
    }
}

}  // namespace

// Positions are in twips, 1440 to the inch. The buttons start at 4560 and are 1440 wide, so they
// end at 6000 and leave a margin of 120 in the width of 6120. The last one ends at 1800 + 360 =
// 2160, again 120 short of the height.
FindDialog::FindDialog(frame_services& frame) : form_dialog(frame, "find_", 6120, 2280) {
    QLabel* find_caption = make_caption(this, "Label1", QStringLiteral("Find What:"), twips_rect(120, 165, 1260, 255));
    text1_ = make_text_box(this, "Text1", twips_rect(1440, 120, 3000, 330));
    caption_field(find_caption, text1_);
    QLabel* replace_caption =
        make_caption(this, "Label2", QStringLiteral("Replace With:"), twips_rect(120, 585, 1260, 255));
    text2_ = make_text_box(this, "Text2", twips_rect(1440, 540, 3000, 330));
    caption_field(replace_caption, text2_);
    auto check = [this](const char* name, const QString& caption, int top) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(twips_rect(120, top, 4320, 300));
        return box;
    };
    case_ = check("Check1", QStringLiteral("Match Case"), 1020);
    width_ = check("Check2", QStringLiteral("Full and Half Width as One"), 1380);
    kana_ = check("Check3", QStringLiteral("Hiragana and Katakana as One"), 1740);

    QPushButton* next = make_button(this, "Command1", QStringLiteral("Find Next"), twips_rect(4560, 120, 1440, 360));
    QPushButton* previous =
        make_button(this, "Command2", QStringLiteral("Find Previous"), twips_rect(4560, 540, 1440, 360));
    QPushButton* one = make_button(this, "Command3", QStringLiteral("Replace"), twips_rect(4560, 960, 1440, 360));
    QPushButton* all = make_button(this, "Command4", QStringLiteral("Replace All"), twips_rect(4560, 1380, 1440, 360));
    QPushButton* close_button = make_button(this, "Command5", QStringLiteral("Close"), twips_rect(4560, 1800, 1440, 360));
    // As QDialog's default button, it answers Enter pressed in a text field.
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, &FindDialog::find_next);
    connect(previous, &QPushButton::clicked, this, &FindDialog::find_previous);
    connect(one, &QPushButton::clicked, this, &FindDialog::replace);
    connect(all, &QPushButton::clicked, this, &FindDialog::replace_all);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    // The menu's keys for the next and the previous match work here as well.
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, &FindDialog::find_next);
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this), &QShortcut::activated, this,
            &FindDialog::find_previous);

    // The fields start from the last search, including a selection that show_find() stored just
    // before creating the dialog.
    text1_->setText(last.find);
    text2_->setText(last.replace);
    case_->setChecked(last.options.match_case);
    width_->setChecked(last.options.width_as_one);
    kana_->setChecked(last.options.kana_as_one);
}

// Must run before a search, since the search reads the record. Closing the dialog does not call
// it, so edits made after the last button action are dropped.
void FindDialog::keep_choices() {
    last.find = text1_->text();
    last.replace = text2_->text();
    last.options = {.match_case = case_->isChecked(),
                    .width_as_one = width_->isChecked(),
                    .kana_as_one = kana_->isChecked()};
}

void FindDialog::find_next() {
    keep_choices();
    find_again(frame(), false);
}

void FindDialog::find_previous() {
    keep_choices();
    find_again(frame(), true);
}

// Replaces the selection if it is a match, then moves on. With "cat" to find and something else
// selected, the first click just looks for a "cat"; once one is selected, the next click replaces
// it and looks for another.
void FindDialog::replace() {
    keep_choices();
    editor_window* editor = current_editor(frame());
    const text_search search(pattern_text(u16_view(last.find)), last.options);
    // The match found last goes first; then the next one is found, ready for the next Replace.
    if (editor && !search.empty() && selection_matches(*editor->text1(), search)) {
        editor->text1()->set_sel_text(pattern_text(u16_view(last.replace)));
        settle_machine_count(editor->text1());
        mark_changed(frame());
    }
    // Runs even if nothing was replaced, and also gives the notice when no mail is open.
    find_again(frame(), false);
}

void FindDialog::replace_all() {
    keep_choices();
    editor_window* editor = current_editor(frame());
    const text_search search(pattern_text(u16_view(last.find)), last.options);
    if (!editor) {
        say(frame(), QStringLiteral("no mail is open"));
        return;
    }
    if (search.empty()) return;
    const std::u16string replacement = pattern_text(u16_view(last.replace));
    const size_t n = replace_all_in_mail(*editor->text1(), search, replacement);
    settle_machine_count(editor->text1());
    // With no replacement made, the mail is not marked as changed.
    if (n == 0) {
        say(frame(), QStringLiteral("\"%1\" not found").arg(last.find));
        return;
    }
    mark_changed(frame());
    say(frame(), n == 1 ? QStringLiteral("replaced 1") : QStringLiteral("replaced %1").arg(n));
}

void FindDialog::keyPressEvent(QKeyEvent* event) {
    // Unlike the other dialogs, this one is left with Escape, as every editor's Find is.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Returns without calling the base class, which ignores a plain Escape.
        close();
        return;
    }
    form_dialog::keyPressEvent(event);
}

// Stores the selection before the dialog is created, because the constructor fills its fields from
// the record. That text then counts as the last search, so Find Next uses it even if the dialog is
// closed without searching.
FindDialog* show_find(frame_services& frame, bool replacing) {
    // A selection within one line is what the user wants to find.
    if (editor_window* editor = current_editor(frame)) {
        const QTextCursor cursor = editor->text1()->textCursor();
        if (cursor.hasSelection() && cursor.selectionStart() != cursor.selectionEnd()) {
            const std::u16string selected = editor->text1()->sel_text();
            // A selection of 200 UTF-16 units is still taken; one of 201, or one with a line
            // break, leaves the previous text in place.
            if (selected.find(u'\r') == std::u16string::npos && selected.size() <= 200) {
                last.find = to_qstring(selected);
                // A dialog already open does not run its constructor again, so its field is set
                // directly.
                if (find_dialog && find_dialog->isVisible()) find_dialog->find_field()->setText(last.find);
            }
        }
    }
    FindDialog* dialog = show_once(find_dialog, [&frame] { return new FindDialog(frame); });
    // Selecting the whole field lets the user type over the old text at once.
    QLineEdit* field = replacing ? dialog->replace_field() : dialog->find_field();
    field->setFocus();
    field->selectAll();
    return dialog;
}

// Looks at the stored text, not at an open dialog's fields: words typed there but not yet searched
// for do not count.
void find_next_command(frame_services& frame) {
    if (last.find.isEmpty()) {
        show_find(frame);
        return;
    }
    find_again(frame, false);
}

void find_previous_command(frame_services& frame) {
    if (last.find.isEmpty()) {
        show_find(frame);
        return;
    }
    find_again(frame, true);
}

namespace {

constexpr menu_row bar08{.name = "bar08", .kind = row_kind::bar, .in = &menu_edit};
constexpr menu_row menu_find{.name = "menu_find", .caption = "Find(&F)...", .in = &menu_edit,
                             .shortcut = Qt::CTRL | Qt::Key_F, .doc = 17,
                             .handler = [](frame_services& f, bool) { show_find(f); }};
// Shares F3 with the dialog's own shortcut, but the dialog's version takes over its fields first,
// while this one repeats the stored search.
constexpr menu_row menu_find_next{.name = "menu_find_next", .caption = "Find Next(&N)", .in = &menu_edit,
                                  .shortcut = Qt::Key_F3, .doc = 18,
                                  .handler = [](frame_services& f, bool) { find_next_command(f); }};
constexpr menu_row menu_find_previous{.name = "menu_find_previous", .caption = "Find Previous(&V)", .in = &menu_edit,
                                      .shortcut = Qt::SHIFT | Qt::Key_F3, .doc = 19,
                                      .handler = [](frame_services& f, bool) { find_previous_command(f); }};
// Opens the same dialog as Find; passing true puts the cursor in the replacement field.
constexpr menu_row menu_replace{.name = "menu_replace", .caption = "Replace(&H)...", .in = &menu_edit,
                                .shortcut = Qt::CTRL | Qt::Key_H, .doc = 20,
                                .handler = [](frame_services& f, bool) { show_find(f, true); }};

}  // namespace

// Static storage keeps the array valid after the return.
menu_rows find_menu_rows() {
    static constexpr const menu_row* rows[] = {&bar08, &menu_find, &menu_find_next, &menu_find_previous, &menu_replace};
    return rows;
}

}  // namespace qv
