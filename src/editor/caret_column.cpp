#include "editor/caret_column.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <string_view>

#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "text/reformat_width.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"

namespace qv {

namespace {

// The columns of a piece of a long line, kept with the piece as long as it is not changed: the
// caret in the middle of a line of many megabytes would otherwise count all of them again at
// each keystroke.
struct piece_columns : QTextBlockUserData {
    int revision;
    size_t columns;
    piece_columns(int r, size_t c) : revision(r), columns(c) {}
};

size_t columns_of_piece(QTextBlock piece) {
    if (auto* kept = static_cast<piece_columns*>(piece.userData()); kept && kept->revision == piece.revision())
        return kept->columns;
    const QString text = piece.text();
    const size_t columns = text_columns(u16_view(text));
    piece.setUserData(new piece_columns(piece.revision(), columns));
    return columns;
}

// The place last shown: a key both changes the text and moves the caret, and each says so.
struct shown_place {
    const frame_services* frame = nullptr;
    const QTextDocument* document = nullptr;
    int revision = -1, position = -1;
    bool operator==(const shown_place&) const = default;
};
shown_place shown;

}  // namespace

void update_caret_column(frame_services& frame) {
    editor_window* editor = current_editor(frame);
    if (!editor) {
        shown = {};
        frame.set_caret_text(QString());
        return;
    }
    text_control* text1 = editor->text1();
    const QTextCursor caret = text1->textCursor();
    const QTextBlock block = caret.block();
    // NOTE: while the control takes a whole new text, its caret stands in no block for a
    // moment; it is put back at the start, which reports again.
    if (!block.isValid()) return;
    const shown_place place{&frame, caret.document(), caret.document()->revision(), caret.position()};
    if (place == shown) return;
    shown = place;
    // Only the caret's piece of the line is copied, however long the line; the pieces before it
    // are counted one at a time. (A cursor selecting the text in front would measure the caret's
    // place on the screen, shaping the line again.)
    const QString text = block.text();
    auto columns = text_columns(u16_view(text).substr(0, static_cast<size_t>(caret.positionInBlock())));
    for (QTextBlock piece = block; text_control::continues_line(piece);) {
        piece = piece.previous();
        columns += columns_of_piece(piece);
    }
    frame.set_caret_text(QString::number(text1->line_number(block) + 1) + u':' + QString::number(columns + 1));
}

}  // namespace qv
