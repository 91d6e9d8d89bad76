#include "editor/edit_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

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

// Positions in the document count a line break as one; in text() it is CR LF, two.
size_t text_index(const QTextDocument* doc, int position) {
    return static_cast<size_t>(position) + static_cast<size_t>(doc->findBlock(position).blockNumber());
}

int document_position(std::u16string_view text, size_t index) {
    size_t breaks = 0;
    for (size_t i = 0; i < index && i < text.size(); ++i)
        if (text[i] == u'\r') ++breaks;
    return static_cast<int>(index - breaks);
}

}  // namespace

text_control* edit_commands::current_text() const {
    editor_window* editor = frame_.current_editor();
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
    const std::u16string before = text1->text();
    const std::u16string after = qv::reformat_width(before, frame_.state().settings.line_width, frame_.state().conf.line_rules);

    // Where the caret and the top of the view stood, as places in the text.
    QTextDocument* doc = text1->document();
    const size_t caret = text_index(doc, text1->textCursor().position());
    const size_t top = text_index(doc, text1->cursorForPosition(QPoint(0, 0)).position());

    // One edit over the whole text: a single Undo takes the breaks away again.
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    text1->setTextCursor(all);
    text1->set_sel_text(after);

    const QTextBlock top_block = doc->findBlock(document_position(after, reformatted_position(before, after, top)));
    text1->verticalScrollBar()->setValue(top_block.firstLineNumber());
    QTextCursor cursor(doc);
    cursor.setPosition(document_position(after, reformatted_position(before, after, caret)));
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

}  // namespace qv
