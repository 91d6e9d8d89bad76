#include "editor/text_control.h"

#include <QAbstractTextDocumentLayout>

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>

#include <algorithm>

#include "editor/misfit_marks.h"
#include "editor/virtual_keys.h"
#include "text/crlf_text.h"
#include "widgets/packed_colour.h"
#include "widgets/qt_text.h"

namespace qv {

namespace {

// The fingerprint of the raw text a document makes of `lines` (line ends as LF, as set_lines
// takes them), where each line end becomes a paragraph separator; in place, as the lines are
// no longer needed. Nothing when the document may have made more of a character than that.
std::optional<raw_fingerprint> fingerprint_as_raw(std::u16string& lines, const QTextDocument* document) {
    if (document->characterCount() - 1 != static_cast<int>(lines.size())) return std::nullopt;
    // Without branches, so that the compiler vectorises both loops.
    bool frame_marks = false;  // Qt's marks of a frame's start and end, line ends to it
    for (const char16_t c : lines) frame_marks |= (c == u'\uFDD0') | (c == u'\uFDD1');
    if (frame_marks) return std::nullopt;
    for (char16_t& c : lines) c = c == u'\n' ? char16_t{QChar::ParagraphSeparator} : c;
    return raw_fingerprint{qHash(QStringView(lines)), static_cast<qsizetype>(lines.size())};
}

}  // namespace

namespace {

template <class T, class Get>
std::optional<T> uniform(const QTextDocument* doc, const QTextCursor& cursor, Get get) {
    if (!cursor.hasSelection()) return get(cursor.charFormat());
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    std::optional<T> value;
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end) continue;
            const T v = get(fragment.charFormat());
            if (!value)
                value = v;
            else if (!(*value == v))
                return std::nullopt;
        }
    }
    if (!value) return get(cursor.charFormat());
    return value;
}

}  // namespace

text_control::text_control(QWidget* parent) : QPlainTextEdit(parent), pieces_(document()) {
    setObjectName(QStringLiteral("text1"));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(false);
    // The stored starting format; the settings replace the font as the window loads.
    QFont initial(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    setFont(initial);
    document()->setDefaultFont(initial);
    setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    marks_ = new misfit_marks(document());
    // The style's own background, until a palette change says otherwise.
    marks_->set_back_color(palette().color(QPalette::Base));
    pieces_.on_change([this](const document_change& change) { follow_change(change); });
}

void text_control::follow_change(const document_change& change) {
    set_fingerprint_.reset();
    follow_long_lines(change);
    marks_->follow(change);
}

// WORKAROUND: wrapping at word boundaries, Qt looks for a boundary through the whole rest of a
// line for each screen line it makes, so a line without one (a pasted base64 block) takes time
// growing with the square of its length: minutes for a megabyte. Breaking anywhere is linear.
// A mail with a line of this length is machine-made; while it holds one, all of it wraps
// anywhere. A whole new text decides afresh (set_lines); an edit looks only at the lines it
// touched, and only switches to wrapping anywhere; an edit that only put line ends in made no
// line longer.
void text_control::follow_long_lines(const document_change& change) {
    if (change.lines_only || wordWrapMode() == QTextOption::WrapAnywhere) return;
    const QTextBlock last = document()->findBlock(change.from + change.added);
    for (QTextBlock block = document()->findBlock(change.from); block.isValid(); block = block.next()) {
        if (block.length() > line_pieces::long_line || continues_line(block)) {
            setWordWrapMode(QTextOption::WrapAnywhere);
            return;
        }
        if (block == last) break;
    }
}

std::u16string text_control::text() const { return crlf_text(u16_view(raw_text())); }

QString text_control::raw_text() const { return pieces_.without_breaks(document()->toRawText(), 0); }

raw_fingerprint text_control::raw_text_fingerprint() const {
    if (set_fingerprint_) return *set_fingerprint_;
    return fingerprint_of(raw_text());
}

void text_control::set_text(std::u16string_view text) { (void)set_lines(editor_lines(text)); }

void text_control::set_text_freeing(std::u16string&& text) {
    to_editor_lines(text);
    // QTextDocument copies what it is given into its own store, so it may read the text where
    // it stands: a second buffer of the whole mail, each page of it fresh, would cost as much
    // as the copy itself.
    const bool as_given =
        set_lines(QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())));
    // Taken now, while the text is at hand, so that the first look for changes copies nothing.
    if (as_given) set_fingerprint_ = fingerprint_as_raw(text, document());
    std::u16string().swap(text);
}

bool text_control::set_lines(const QString& lines) {
    // The wrapping is chosen before the text goes in, and after the old one has gone: a change
    // of it lays out what the control shows at once.
    const int limit = pieces_.piece_length();
    qsizetype longest = 0;
    for (qsizetype start = 0; start <= lines.size() && longest <= limit;) {
        qsizetype end = lines.indexOf(u'\n', start);
        if (end < 0) end = lines.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    const QTextOption::WrapMode mode = longest > limit ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (mode != wordWrapMode()) {
        document()->clear();
        setWordWrapMode(mode);
    }
    if (longest <= limit) {
        // Without pieces the document's positions are those of the lines given.
        pieces_.clear();
        marks_->expect_whole_text(u16_view(lines));
        setPlainText(lines);
        marks_->expect_whole_text({});
        return true;
    }
    QString pieced = pieces_.pieced_text(lines);
    marks_->expect_whole_text(u16_view(pieced));
    setPlainText(pieced);
    marks_->expect_whole_text({});
    pieced = QString();
    pieces_.mark_pieces();
    return false;
}

QString text_control::selected_mail_text() const {
    const QTextCursor cursor = textCursor();
    return pieces_.without_breaks(cursor.selectedText(), cursor.selectionStart());
}

std::u16string text_control::sel_text() const { return crlf_text(u16_view(selected_mail_text())); }

// All one edit, which one Undo takes away.
void text_control::set_sel_text(std::u16string_view text) {
    const QString lines = editor_lines(text);
    edit_then_place(textCursor(), [&lines](text_edit& paste) { paste.replace_selection(lines); });
}

// The caret is placed once the edit has ended, and all that follows the text with it.
void text_control::edit_then_place(const QTextCursor& start, const std::function<void(text_edit&)>& make) {
    QTextCursor cursor;
    {
        text_edit change(pieces_, start);
        make(change);
        cursor = change.cursor();
    }
    setTextCursor(cursor);
}

QFont text_control::control_font() const { return document()->defaultFont(); }

void text_control::set_control_font(const QFont& font) {
    // A new default font lays the whole text out again; in a long mail that costs, so only
    // when it really changes.
    if (document()->defaultFont() == font && this->font() == font) return;
    setFont(font);
    document()->setDefaultFont(font);
}

char_attributes text_control::selection_attributes() const {
    const QTextDocument* doc = document();
    const QTextCursor cursor = textCursor();
    const QFont base = doc->defaultFont();
    const QColor text_colour = palette().color(QPalette::Text);
    auto font_of = [&](const QTextCharFormat& f) { return f.font().resolve(base); };
    char_attributes a;
    a.font_name = uniform<QString>(doc, cursor, [&](const QTextCharFormat& f) { return font_of(f).family(); });
    a.font_size = uniform<double>(doc, cursor, [&](const QTextCharFormat& f) { return font_of(f).pointSizeF(); });
    a.bold = uniform<bool>(doc, cursor, [&](const QTextCharFormat& f) { return font_of(f).bold(); });
    a.italic = uniform<bool>(doc, cursor, [&](const QTextCharFormat& f) { return font_of(f).italic(); });
    a.underline = uniform<bool>(doc, cursor, [&](const QTextCharFormat& f) { return font_of(f).underline(); });
    a.strikethru = uniform<bool>(doc, cursor, [&](const QTextCharFormat& f) { return font_of(f).strikeOut(); });
    a.color = uniform<colour>(doc, cursor, [&](const QTextCharFormat& f) {
        return to_packed(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : text_colour);
    });
    return a;
}

void text_control::set_sel_color(colour c) {
    // A colour is no change to the mail's text.
    const bool modified = document()->isModified();
    if (to_qcolor(c) == palette().color(QPalette::Text)) {
        // Text in the control's own text colour carries none of its own, so that it follows
        // the colour the control draws in when the background changes.
        QTextCharFormat format = currentCharFormat();
        format.clearForeground();
        setCurrentCharFormat(format);
    } else {
        QTextCharFormat format;
        format.setForeground(to_qcolor(c));
        mergeCurrentCharFormat(format);
    }
    document()->setModified(modified);
}

void text_control::set_plain_color(colour c) {
    QPalette p = palette();
    if (p.color(QPalette::Text) == to_qcolor(c)) return;
    p.setColor(QPalette::Text, to_qcolor(c));
    setPalette(p);
}

void text_control::set_back_color(colour c) {
    QPalette p = palette();
    if (p.color(QPalette::Base) == to_qcolor(c)) return;
    p.setColor(QPalette::Base, to_qcolor(c));
    setPalette(p);
}

void text_control::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) marks_->set_back_color(palette().color(QPalette::Base));
}

void text_control::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    // The context has the caret's position only while it blinks on; an input method's text
    // and the overwrite mode's block caret are Qt's alone.
    if (getPaintContext().cursorPosition >= 0 && !overwriteMode() && !inverted_caret_is_ink()) paint_caret(event);
    // The next paint walks again: the view or the layout may have changed by then.
    walked_.reset();
}

// WORKAROUND: Qt draws the caret by inverting the pixels under it, which on a background of
// middle brightness leaves it as grey as the background. The same pixels are painted over in
// the text's colour, which reads on the background.
void text_control::paint_caret(const QPaintEvent* event) {
    const QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    const QTextLayout* layout = block.layout();
    if (!layout || !block.isVisible()) return;
    const int at = caret.positionInBlock();
    const QTextLine line = layout->lineForTextPosition(at);
    if (!line.isValid()) return;
    // As Qt places it: from the block's place on screen and the line's own. Qt finds the
    // block's place by walking down from the first block in view too, but builds each block's
    // rectangle on the way. A caret outside the area painted has nothing to paint over.
    const std::vector<placed_block>& blocks = blocks_in(event->rect(), event);
    const auto placed = std::find_if(blocks.begin(), blocks.end(), [&](const placed_block& b) { return b.block == block; });
    if (placed == blocks.end()) return;
    const QPointF origin = placed->origin + layout->position();
    const QRectF drawn(origin.x() + line.cursorToX(at), origin.y() + line.y(), cursorWidth(),
                       line.ascent() + line.descent());
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    painter.fillRect(drawn, palette().color(QPalette::Text));
}

// Where the text's colour is the background's inverse (black on white, white on black), Qt's caret
// already has it and needs no painting over.
bool text_control::inverted_caret_is_ink() const {
    const QPalette& colours = palette();
    const QRgb back = colours.color(QPalette::Base).rgb();
    return qRgb(255 - qRed(back), 255 - qGreen(back), 255 - qBlue(back)) == colours.color(QPalette::Text).rgb();
}

qreal text_control::block_height(const QTextBlock& block) const {
    const QTextLayout* layout = block.layout();
    // A block not laid out yet, and the last one, which takes the document's margin below it,
    // are Qt's to measure.
    if (!layout || layout->lineCount() == 0 || !block.next().isValid())
        return document()->documentLayout()->blockBoundingRect(block).height();
    if (!block.isVisible()) return 0;
    // The bottom of its lowest line, as the layout's bounding rectangle has it.
    qreal bottom = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        bottom = std::max(bottom, line.y() + line.height());
    }
    return bottom;
}

const std::vector<text_control::placed_block>& text_control::blocks_in(const QRect& area,
                                                                       const QPaintEvent* painting) const {
    if (painting && walked_ && walked_->painting == painting && walked_->area == area) return walked_->blocks;
    walked_ = walk{painting, area, {}};
    QPointF origin = contentOffset();
    for (QTextBlock block = first_visible_block(); block.isValid(); block = block.next()) {
        const qreal height = block_height(block);  // lays the block out when it is not yet
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0 || origin.y() > area.bottom()) break;
        if (block.isVisible() && origin.y() + height > area.top()) walked_->blocks.push_back({block, origin});
        origin.ry() += height;
    }
    return walked_->blocks;
}

void text_control::refresh() { viewport()->update(); }

// A selection dragged out to another window Qt takes away itself once it is dropped there, as a
// plain removal (see remove_selection); the block it started in gets its word back in the same
// Undo step.
void text_control::mouseMoveEvent(QMouseEvent* event) {
    const QTextCursor before = textCursor();
    if (!pieces_.may_hold_pieces() || !before.hasSelection()) {
        QPlainTextEdit::mouseMoveEvent(event);
        return;
    }
    const int from = before.selectionStart();
    const int length = document()->characterCount() - (before.selectionEnd() - from);
    const bool continues = continues_line(document()->findBlock(from));
    QPlainTextEdit::mouseMoveEvent(event);
    if (document()->characterCount() != length) return;
    const QTextBlock block = document()->findBlock(from);
    if (continues_line(block) == continues) return;
    text_edit(pieces_, QTextCursor(block), true).set_continues(block, continues);
}

namespace {

// Whether the key types its text, as Qt's text control takes it.
bool types_text(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QChar c = text.front();
    return c.isPrint() || c == u'\t' || (c.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

}  // namespace

// The range that a deleting key takes, as Qt's own handling takes it, but past any piece break:
// the mail's neighbouring character, never the break alone.
bool text_control::delete_by_key(const QKeyEvent* event) {
    enum class way { none, back, forward, word_back, word_forward, line_end } how = way::none;
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier))
        how = way::back;
    else if (event->matches(QKeySequence::Delete))
        how = way::forward;
    else if (event->matches(QKeySequence::DeleteStartOfWord))
        how = way::word_back;
    else if (event->matches(QKeySequence::DeleteEndOfWord))
        how = way::word_forward;
    else if (event->matches(QKeySequence::DeleteEndOfLine))
        how = way::line_end;
    if (how == way::none) return false;
    QTextCursor cursor = textCursor();
    // A selection of piece breaks alone holds nothing of the mail: the key deletes as at a caret.
    if (cursor.hasSelection() && mail_position(cursor.selectionStart()) == mail_position(cursor.selectionEnd()))
        cursor.setPosition(cursor.position());
    if (!cursor.hasSelection()) {
        const QTextDocument* doc = document();
        const std::vector<int>& breaks = pieces_.breaks();
        auto is_break = [&](int position) { return std::binary_search(breaks.begin(), breaks.end(), position); };
        int at = cursor.position();
        const bool forward = how == way::forward || how == way::word_forward || how == way::line_end;
        if (forward && is_break(at)) {
            while (is_break(at)) ++at;
            how = way::forward;
        } else if (!forward && is_break(at - 1)) {
            while (is_break(at - 1)) --at;
            how = way::back;
        }
        cursor.setPosition(at);
        const bool pair = at >= 2 && doc->characterAt(at - 1).isLowSurrogate() && doc->characterAt(at - 2).isHighSurrogate();
        const int from = how == way::back ? at - (pair ? 2 : 1) : at;
        // Only the line end of an empty block, taken away, gives the block the next one's word
        // on whether it continues a line (see line_pieces::remove_selection).
        const QTextBlock block = doc->findBlock(from);
        const bool plain = block.length() > 1 || continues_line(block) == continues_line(block.next());
        if ((how == way::back || how == way::forward) && plain) {
            // One character goes outside any edit block, as Qt's own keys take it, so that
            // neighbouring ones merge into one Undo step.
            if (how == way::back)
                cursor.deletePreviousChar();
            else
                cursor.deleteChar();
            setTextCursor(cursor);
            return true;
        }
        switch (how) {
        case way::back:
            if (from >= 0) cursor.setPosition(from, QTextCursor::KeepAnchor);
            break;
        case way::forward:
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            break;
        case way::word_back:
            cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
            break;
        case way::word_forward:
            cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            break;
        case way::line_end:
            if (at == cursor.block().position() + cursor.block().length() - 1)
                cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            else
                cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            break;
        case way::none:
            break;
        }
    }
    edit_then_place(cursor, [](text_edit& removal) { removal.remove_selection(); });
    return true;
}

void text_control::keyPressEvent(QKeyEvent* event) {
    // While pieces may stand in the document, every key that removes text or makes a line end
    // does so here: Qt's own handling would take a piece break alone, which is no character of
    // the mail, or give a block the wrong word on whether it continues a line.
    if (pieces_.may_hold_pieces() && !isReadOnly()) {
        bool done = delete_by_key(event);
        const bool line_end =
            event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator);
        if (!done && line_end) {
            edit_then_place(textCursor(), [](text_edit& enter) {
                enter.remove_selection();
                enter.insert_line_end();
            });
            done = true;
        } else if (!done && textCursor().hasSelection() && event->matches(QKeySequence::Cut)) {
            copy();
            remove_selected();
            done = true;
        } else if (!done && textCursor().hasSelection() && types_text(event)) {
            edit_then_place(textCursor(), [event](text_edit& typing) {
                typing.remove_selection();
                typing.type(event->text());
            });
            done = true;
        }
        if (done) {
            ensureCursorVisible();
            event->accept();
            return;
        }
    }
    // Shift+Enter would put a line separator inside the paragraph; a mail knows one line end.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    // Ctrl+Y redoes as well as Ctrl+Shift+Z, as hands used to other editors expect.
    if (event->key() == Qt::Key_Y && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        if (!isReadOnly()) redo();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void text_control::keyReleaseEvent(QKeyEvent* event) {
    QPlainTextEdit::keyReleaseEvent(event);
    // X11 repeats a held key as release and press pairs; the key is released once, at the end.
    if (event->isAutoRepeat()) return;
    emit key_released(virtual_key_code(event->key()));
}

void text_control::inputMethodEvent(QInputMethodEvent* event) {
    // What the input method writes over a selection: the selection goes first, as a key's would;
    // a text it commits goes in with that removal, one step for Undo as in Qt's own handling.
    // A commit of several lines goes in line by line too: Qt would give each new block the word
    // of the piece it was split from, turning the line ends into piece breaks.
    const bool over_selection = pieces_.may_hold_pieces() && textCursor().hasSelection();
    const QString& commit = event->commitString();
    const bool commits_lines = pieces_.may_hold_pieces() && std::any_of(commit.begin(), commit.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
    });
    if ((over_selection || commits_lines) && !commit.isEmpty() && event->replacementLength() == 0) {
        set_sel_text(to_u16(commit));
        QInputMethodEvent rest(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&rest);
    } else {
        if (over_selection && (!event->commitString().isEmpty() || !event->preeditString().isEmpty())) remove_selected();
        QPlainTextEdit::inputMethodEvent(event);
    }
    // Japanese typed through an input method is committed without key releases reaching us;
    // it changes the mail all the same.
    if (!event->commitString().isEmpty()) emit key_released(vk_processkey);
}

bool text_control::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void text_control::remove_selected() {
    edit_then_place(textCursor(), [](text_edit& removal) { removal.remove_selection(); });
}

// The menu's Cut and Delete take the selection away as the keys do.
void text_control::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    if (pieces_.may_hold_pieces()) {
        for (QAction* action : menu->actions()) {
            const bool cut = action->objectName() == QLatin1String("edit-cut");
            if (!cut && action->objectName() != QLatin1String("edit-delete")) continue;
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this, cut] {
                if (cut) copy();
                remove_selected();
            });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// A selection dragged within the control moves as one edit; Qt's own move would take it away
// as a plain removal. Qt starts the control's drags from its viewport, which is the source.
void text_control::dropEvent(QDropEvent* event) {
    const bool own = event->source() == viewport() || event->source() == this;
    if (!pieces_.may_hold_pieces() || isReadOnly() || !own || event->dropAction() != Qt::MoveAction ||
        !textCursor().hasSelection() || !canInsertFromMimeData(event->mimeData())) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    move_selection(cursorForPosition(event->position().toPoint()).position());
    // The control's own end of a drop (its drag state, the drop caret), with nothing to insert.
    QMimeData nothing;
    QDropEvent done(event->position(), Qt::CopyAction, &nothing, event->buttons(), event->modifiers());
    QPlainTextEdit::dropEvent(&done);
}

void text_control::move_selection(int to) {
    QTextCursor selection = textCursor();
    if (to >= selection.selectionStart() && to <= selection.selectionEnd()) return;
    QTextCursor target(document());
    target.setPosition(to);
    const std::u16string moved = sel_text();
    {
        text_edit move(pieces_, selection);
        move.remove_selection();
        setTextCursor(target);
        set_sel_text(moved);
    }
    ensureCursorVisible();
}

// Copied and dragged text is the mail's: the pieces of a line come out joined.
QMimeData* text_control::createMimeDataFromSelection() const {
    QString text = selected_mail_text();
    text.replace(QChar::ParagraphSeparator, u'\n');
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

void text_control::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    set_sel_text(to_u16(source->text()));
    ensureCursorVisible();
}

}  // namespace qv
