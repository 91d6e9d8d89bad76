#include "editor/edit_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <vector>

#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "text/centering.h"
#include "text/reformat_width.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"

namespace qv {

namespace {

// The clipboard carries the platform's plain text: lines joined by LF, which Qt turns into
// CR LF itself where the system wants those. The editor takes either back.
QString clipboard_text(std::u16string_view text) {
    QString out = to_qstring(text);
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

void put_on_clipboard(std::u16string_view text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(clipboard_text(text));
}

// Where Width puts its line breaks in the mail's raw text, as positions in it, in order: the
// breaks of every line that is no quote line, then the line end Width always adds after the last
// line.
std::vector<int> width_break_positions(const QString& raw, int width, bool line_rules) {
    const std::u16string_view text = u16_view(raw);
    const std::vector<size_t> at = width_breaks(text, u'\u2029', width, line_rules);
    std::vector<int> breaks(at.begin(), at.end());
    breaks.push_back(static_cast<int>(text.size()));
    return breaks;
}

// Where a position lands once the breaks are in: past every break before it, and past one that
// falls right at it, so that the same character follows; never past the final line end.
int position_after_breaks(const std::vector<int>& breaks, int position) {
    const auto inner_end = breaks.end() - 1;
    return position + static_cast<int>(std::upper_bound(breaks.begin(), inner_end, position) - breaks.begin());
}

}  // namespace

text_control* edit_commands::current_text() const {
    editor_window* editor = current_editor(frame_);
    return editor ? editor->text1() : nullptr;
}

void edit_commands::cut() {
    text_control* text1 = current_text();
    if (!text1) return;
    put_on_clipboard(text1->sel_text());
    text1->set_sel_text(u"");
}

void edit_commands::copy() {
    if (text_control* text1 = current_text()) put_on_clipboard(text1->sel_text());
}

void edit_commands::paste() {
    text_control* text1 = current_text();
    if (!text1) return;
    // An empty clipboard (or one without text) replaces the selection with nothing; Undo
    // brings it back.
    text1->set_sel_text(to_u16(QGuiApplication::clipboard()->text()));
    text1->ensureCursorVisible();
}

void edit_commands::reformat_width() {
    text_control* text1 = current_text();
    if (!text1) return;
    QTextDocument* doc = text1->document();
    const std::vector<int> breaks =
        width_break_positions(text1->raw_text(), frame_.state().settings.line_width, frame_.state().conf.line_rules);

    // Where the caret and the top of the view stood, in the mail.
    const int caret = text1->mail_position(text1->textCursor().position());
    const int top = text1->mail_position(text1->cursorForPosition(QPoint(0, 0)).position());

    // Only the breaks go in, as one edit, so a single Undo takes them all away. Lines Width keeps
    // are not touched.
    text1->edit().break_lines(breaks);

    // The places are the mail's, which the document's may differ from.
    const QTextBlock top_block = doc->findBlock(text1->document_position(position_after_breaks(breaks, top)));
    text1->verticalScrollBar()->setValue(top_block.firstLineNumber());
    QTextCursor cursor(doc);
    cursor.setPosition(text1->document_position(position_after_breaks(breaks, caret)));
    text1->setTextCursor(cursor);
}

void edit_commands::center_selection() {
    text_control* text1 = current_text();
    if (!text1) return;
    const std::u16string selection = text1->sel_text();
    put_on_clipboard(selection);
    // The blanks go in front of the selection kept here, not of what the clipboard gives back:
    // a clipboard that another program took meanwhile cannot lose the text. A selection too
    // wide for any blank goes back unchanged.
    text1->set_sel_text(centered_text(selection, frame_.state().settings.line_width));
}

constexpr menu_row menu_edit{.name = "menu_edit", .caption = "Edit(&E)", .kind = row_kind::menu};

namespace {

constexpr menu_row menu_cut{.name = "menu_cut", .caption = "Cut(&T)", .in = &menu_edit, .doc = 5,
                            .handler = [](frame_services& f, bool) { edit_commands(f).cut(); }};
constexpr menu_row menu_copy{.name = "menu_copy", .caption = "Copy(&C)", .in = &menu_edit, .doc = 4,
                             .handler = [](frame_services& f, bool) { edit_commands(f).copy(); }};
constexpr menu_row menu_paste{.name = "menu_paste", .caption = "Paste(&P)", .in = &menu_edit, .doc = 6,
                              .handler = [](frame_services& f, bool) { edit_commands(f).paste(); }};
constexpr menu_row bar02{.name = "bar02", .kind = row_kind::bar, .in = &menu_edit};
constexpr menu_row menu_width{.name = "menu_width", .caption = "Width(&W)", .in = &menu_edit,
                              .shortcut = Qt::CTRL | Qt::Key_W, .doc = 7,
                              .handler = [](frame_services& f, bool) { edit_commands(f).reformat_width(); }};
constexpr menu_row menu_center{.name = "menu_center", .caption = "Centering", .in = &menu_edit,
                               .handler = [](frame_services& f, bool) { edit_commands(f).center_selection(); }};
// The keys of the text itself, shown here (after the tab) without taking them from it. Like Cut,
// these and the Edit rows of Find and Make Common need a mail; their places in the document set
// follow the frame's thirteen, from 14 on.
constexpr menu_row bar07{.name = "bar07", .kind = row_kind::bar, .in = &menu_edit};
constexpr menu_row menu_undo{.name = "menu_undo", .caption = "Undo(&U)\tCtrl+Z", .in = &menu_edit, .doc = 14,
                             .handler = [](frame_services& f, bool) {
                                 if (editor_window* e = current_editor(f)) e->text1()->undo();
                             }};
constexpr menu_row menu_redo{.name = "menu_redo", .caption = "Redo(&R)\tCtrl+Y", .in = &menu_edit, .doc = 15,
                             .handler = [](frame_services& f, bool) {
                                 if (editor_window* e = current_editor(f)) e->text1()->redo();
                             }};
constexpr menu_row menu_select_all{.name = "menu_select_all", .caption = "Select All(&A)\tCtrl+A", .in = &menu_edit,
                                   .doc = 16,
                                   .handler = [](frame_services& f, bool) {
                                       if (editor_window* e = current_editor(f)) e->text1()->selectAll();
                                   }};

}  // namespace

menu_rows edit_menu_rows() {
    static constexpr const menu_row* rows[] = {&menu_edit, &menu_cut,    &menu_copy, &menu_paste,
                                               &bar02,     &menu_width,  &menu_center, &bar07,
                                               &menu_undo, &menu_redo,   &menu_select_all};
    return rows;
}

}  // namespace qv
