#include "editor/text_control.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>

#include <algorithm>

#include "editor/misfit_marks.h"
#include "editor/virtual_keys.h"
#include "formats/plain_text.h"
#include "widgets/packed_colour.h"
#include "widgets/qt_text.h"

namespace qv {

namespace {

// Line ends of any kind become the document's own paragraph break. Nothing else ever puts a
// line separator (U+2028) into the document, so its blocks, less the pieces of long lines, give
// the line count.
// Written into room taken once: a mail of many megabytes is converted in one pass.
QString editor_lines(std::u16string_view text) {
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* w = begin;
    const char16_t* s = text.data();
    const char16_t* const end = s + text.size();
    while (s != end) {
        const char16_t c = *s++;
        if (c == u'\r') {
            if (s != end && *s == u'\n') ++s;
            *w++ = u'\n';
        } else if (c == u'\n' || c == u'\u2028' || c == u'\u2029') {
            *w++ = u'\n';
        } else {
            *w++ = c;
        }
    }
    out.truncate(w - begin);
    return out;
}

// The block format property of a block that continues the line of the block before it. A block
// format is kept by Qt's undo commands; a new block copies the one it was split from, so every
// edit that makes a line end here says what the new block is (insert_line_end).
constexpr int continues_property = QTextFormat::UserProperty + 1;

bool is_high_surrogate_at(const QTextDocument* doc, int position) {
    return position >= 0 && position < doc->characterCount() && doc->characterAt(position).isHighSurrogate();
}

// Where a piece that starts at `from` in a line ending at `end` ends: `length` units on, one
// more where a surrogate pair would be parted; `end` when nothing is left for a piece after it.
template <class IsHighSurrogate>
qsizetype piece_end(qsizetype from, qsizetype end, int length, IsHighSurrogate is_high_surrogate) {
    if (end - from <= length) return end;
    qsizetype cut = from + length;
    if (is_high_surrogate(cut - 1)) ++cut;
    return std::min(cut, end);
}

}  // namespace

// NOTE: toPlainText() would turn a no-break space into a blank; the raw text keeps it.
std::u16string text_control::crlf_text(const QString& raw) {
    std::u16string out;
    out.reserve(static_cast<size_t>(raw.size()) + static_cast<size_t>(raw.size()) / 32);
    for (QChar c : raw) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            out += u"\r\n";
        else
            out += c.unicode();
    }
    return out;
}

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

text_control::text_control(QWidget* parent) : QPlainTextEdit(parent) {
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
    connect(document(), &QTextDocument::contentsChange, this, &text_control::follow_long_lines);
    connect(document(), &QTextDocument::contentsChange, this, &text_control::follow_piece_breaks);
}

bool text_control::continues_line(const QTextBlock& block) {
    return block.isValid() && block.blockFormat().boolProperty(continues_property);
}

// Breaks before a change keep their places and those after it move with the text; only the blocks
// the change reached are looked at again, so that a keystroke in a mail of many lines costs no
// walk through all of them.
void text_control::follow_piece_breaks(int from, int removed, int added) {
    if (!may_hold_pieces_) {
        piece_breaks_.clear();
        return;
    }
    if (piece_breaks_stale_) return;
    std::vector<int>& breaks = piece_breaks_;
    const auto first = std::lower_bound(breaks.begin(), breaks.end(), from - 1);
    const auto last = std::lower_bound(first, breaks.end(), from + removed);
    for (auto at = last; at != breaks.end(); ++at) *at += added - removed;
    std::vector<int> found;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= from + added;
         block = block.next())
        if (block.position() >= from && continues_line(block)) found.push_back(block.position() - 1);
    const auto at = breaks.erase(first, last);
    breaks.insert(at, found.begin(), found.end());
}

const std::vector<int>& text_control::piece_breaks() const {
    if (!piece_breaks_stale_) return piece_breaks_;
    piece_breaks_.clear();
    if (may_hold_pieces_)
        for (QTextBlock block = document()->begin().next(); block.isValid(); block = block.next())
            if (continues_line(block)) piece_breaks_.push_back(block.position() - 1);
    piece_breaks_stale_ = false;
    return piece_breaks_;
}

int text_control::mail_position(int document_position) const {
    const std::vector<int>& breaks = piece_breaks();
    const auto before = std::lower_bound(breaks.begin(), breaks.end(), document_position) - breaks.begin();
    return document_position - static_cast<int>(before);
}

int text_control::document_position(int mail_position) const {
    // The breaks before the place are those with breaks[i] - i <= mail_position, which grows with i.
    const std::vector<int>& breaks = piece_breaks();
    size_t low = 0, high = breaks.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (breaks[mid] - static_cast<int>(mid) <= mail_position)
            low = mid + 1;
        else
            high = mid;
    }
    return mail_position + static_cast<int>(low);
}

int text_control::line_number(const QTextBlock& block) const {
    const std::vector<int>& breaks = piece_breaks();
    const auto before = std::lower_bound(breaks.begin(), breaks.end(), block.position()) - breaks.begin();
    return block.blockNumber() - static_cast<int>(before);
}

void text_control::join_pieces(QTextCursor& edit) {
    const std::vector<int> breaks = piece_breaks();
    for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) {
        edit.setPosition(*at);
        edit.setPosition(*at + 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    }
}

void text_control::insert_line_end(QTextCursor& edit) {
    QTextBlockFormat format = edit.blockFormat();
    format.clearProperty(continues_property);
    edit.insertBlock(format);
}

void text_control::cut_long_blocks(int from, int to) {
    QTextDocument* doc = document();
    QTextCursor edit(doc);
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= to;) {
        const int end = block.position() + block.length() - 1;
        const auto at = static_cast<int>(piece_end(block.position(), end, piece_length_,
                                                   [doc](qsizetype i) { return is_high_surrogate_at(doc, static_cast<int>(i)); }));
        if (at == end) {
            block = block.next();
            continue;
        }
        edit.setPosition(at);
        QTextBlockFormat format = edit.blockFormat();
        format.setProperty(continues_property, true);
        edit.insertBlock(format);
        may_hold_pieces_ = true;
        ++to;
        block = edit.block();
    }
}

// WORKAROUND: wrapping at word boundaries, Qt looks for a boundary through the whole rest of a
// line for each screen line it makes, so a line without one (a pasted base64 block) takes time
// growing with the square of its length: minutes for a megabyte. Breaking anywhere is linear.
// A mail with a line of this length is machine-made; while it holds one, all of it wraps
// anywhere. A whole new text decides afresh (set_lines); an edit looks only at the lines it
// touched, and only switches to wrapping anywhere.
void text_control::follow_long_lines(int from, int, int added) {
    if (wordWrapMode() == QTextOption::WrapAnywhere) return;
    const QTextBlock last = document()->findBlock(from + added);
    for (QTextBlock block = document()->findBlock(from); block.isValid(); block = block.next()) {
        if (block.length() > long_line || continues_line(block)) {
            setWordWrapMode(QTextOption::WrapAnywhere);
            return;
        }
        if (block == last) break;
    }
}

std::u16string text_control::text() const { return crlf_text(raw_text()); }

namespace {

// The text without the units at `breaks` (positions in it less `offset`, in order).
QString without_breaks(const QString& text, const std::vector<int>& breaks, int offset) {
    auto first = std::lower_bound(breaks.begin(), breaks.end(), offset);
    auto last = std::lower_bound(first, breaks.end(), offset + static_cast<int>(text.size()));
    if (first == last) return text;
    QString out;
    out.reserve(text.size() - (last - first));
    qsizetype from = 0;
    for (auto at = first; at != last; ++at) {
        const qsizetype cut = *at - offset;
        out.append(QStringView(text).mid(from, cut - from));
        from = cut + 1;
    }
    out.append(QStringView(text).mid(from));
    return out;
}

}  // namespace

QString text_control::raw_text() const { return without_breaks(document()->toRawText(), piece_breaks(), 0); }

void text_control::set_text(std::u16string_view text) { set_lines(editor_lines(text)); }

void text_control::set_text_freeing(std::u16string&& text) {
    QString lines = editor_lines(text);
    std::u16string().swap(text);
    set_lines(lines);
}

void text_control::set_lines(const QString& lines) {
    // The wrapping is chosen before the text goes in, and after the old one has gone: a change
    // of it lays out what the control shows at once.
    const int limit = std::min(piece_length_, long_line);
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
    may_hold_pieces_ = false;
    piece_breaks_stale_ = true;
    if (longest <= piece_length_) {
        // Without pieces the document's positions are those of the lines given.
        marks_->expect_whole_text(u16_view(lines));
        setPlainText(lines);
        marks_->expect_whole_text({});
        return;
    }
    // The pieces go in as blocks of their own, which are then marked as continuing their line.
    QString pieced;
    pieced.reserve(lines.size() + lines.size() / piece_length_ + 1);
    std::vector<int> continuing;  // block numbers
    int block_number = 0;
    for (qsizetype start = 0; start <= lines.size();) {
        qsizetype end = lines.indexOf(u'\n', start);
        if (end < 0) end = lines.size();
        qsizetype from = start;
        const auto is_high_surrogate = [&lines](qsizetype i) { return lines[i].isHighSurrogate(); };
        for (qsizetype cut; (cut = piece_end(from, end, piece_length_, is_high_surrogate)) != end;) {
            pieced.append(QStringView(lines).mid(from, cut - from));
            pieced.append(u'\n');
            continuing.push_back(++block_number);
            from = cut;
        }
        pieced.append(QStringView(lines).mid(from, end - from));
        if (end < lines.size()) pieced.append(u'\n');
        ++block_number;
        start = end + 1;
    }
    setPlainText(pieced);
    pieced = QString();
    QTextDocument* doc = document();
    const bool modified = doc->isModified();
    doc->setUndoRedoEnabled(false);
    QTextCursor edit(doc);
    edit.beginEditBlock();
    QTextBlock block = doc->begin();
    int number = 0;
    for (const int n : continuing) {
        for (; number < n; ++number) block = block.next();
        edit.setPosition(block.position());
        QTextBlockFormat format = edit.blockFormat();
        format.setProperty(continues_property, true);
        edit.setBlockFormat(format);
    }
    edit.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setModified(modified);
    may_hold_pieces_ = true;
    piece_breaks_stale_ = true;
}

QString text_control::selected_mail_text() const {
    const QTextCursor cursor = textCursor();
    return without_breaks(cursor.selectedText(), piece_breaks(), cursor.selectionStart());
}

std::u16string text_control::sel_text() const { return crlf_text(selected_mail_text()); }

// Line by line, each line end a block of its own, then the lines that came out too long are cut:
// all one edit, which one Undo takes away.
void text_control::set_sel_text(std::u16string_view text) {
    const QString lines = editor_lines(text);
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    remove_selection(cursor);
    const int from = cursor.position();
    for (qsizetype start = 0; start <= lines.size();) {
        qsizetype end = lines.indexOf(u'\n', start);
        if (end < 0) end = lines.size();
        if (end > start) cursor.insertText(lines.mid(start, end - start));
        if (end < lines.size()) insert_line_end(cursor);
        start = end + 1;
    }
    cut_long_blocks(from, cursor.position());
    cursor.endEditBlock();
    setTextCursor(cursor);
}

io_status text_control::read_plain_file(std::u16string_view path, decoded_file& file, file_stamp& stamp) {
    std::string bytes;
    io_status status = read_file(to_path(path), bytes, stamp);
    if (status) {
        file = decode_text_file(bytes);
        file.text = plain_text(file.text);
    }
    return status;
}

io_status text_control::load_file(std::u16string_view path) {
    decoded_file file;
    file_stamp stamp;
    io_status status = read_plain_file(path, file, stamp);
    if (status) set_text_freeing(std::move(file.text));
    return status;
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

void text_control::refresh() { viewport()->update(); }

long text_control::line_breaks() const {
    return document()->blockCount() - 1 - static_cast<long>(piece_breaks().size());
}

// NOTE: Qt removes a range that starts at a block's start by leaving that block the format of
// the last block the range reaches into, which would turn a line end into a piece break or the
// other way round; the block keeps what it said before.
void text_control::remove_selection(QTextCursor& edit) {
    if (!edit.hasSelection()) return;
    const int from = edit.selectionStart();
    const bool continues = continues_line(document()->findBlock(from));
    edit.removeSelectedText();
    const QTextBlock block = document()->findBlock(from);
    if (continues_line(block) == continues) return;
    QTextCursor fix(block);
    set_continues(fix, continues);
}

void text_control::set_continues(QTextCursor& fix, bool continues) {
    QTextBlockFormat format = fix.blockFormat();
    if (continues)
        format.setProperty(continues_property, true);
    else
        format.clearProperty(continues_property);
    fix.setBlockFormat(format);
}

// A selection dragged out to another window Qt takes away itself once it is dropped there, as a
// plain removal (see remove_selection); the block it started in gets its word back in the same
// Undo step.
void text_control::mouseMoveEvent(QMouseEvent* event) {
    const QTextCursor before = textCursor();
    if (!may_hold_pieces_ || !before.hasSelection()) {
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
    QTextCursor fix(block);
    fix.joinPreviousEditBlock();
    set_continues(fix, continues);
    fix.endEditBlock();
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
        const std::vector<int>& breaks = piece_breaks();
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
        const bool pair = at >= 2 && doc->characterAt(at - 1).isLowSurrogate() && is_high_surrogate_at(doc, at - 2);
        const int from = how == way::back ? at - (pair ? 2 : 1) : at;
        // Only the line end of an empty block, taken away, gives the block the next one's word
        // on whether it continues a line (see remove_selection).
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
    cursor.beginEditBlock();
    remove_selection(cursor);
    cursor.endEditBlock();
    setTextCursor(cursor);
    return true;
}

void text_control::keyPressEvent(QKeyEvent* event) {
    // While pieces may stand in the document, every key that removes text or makes a line end
    // does so here: Qt's own handling would take a piece break alone, which is no character of
    // the mail, or give a block the wrong word on whether it continues a line.
    if (may_hold_pieces_ && !isReadOnly()) {
        bool done = delete_by_key(event);
        const bool line_end =
            event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator);
        if (!done && line_end) {
            QTextCursor cursor = textCursor();
            cursor.beginEditBlock();
            remove_selection(cursor);
            insert_line_end(cursor);
            cursor.endEditBlock();
            setTextCursor(cursor);
            done = true;
        } else if (!done && textCursor().hasSelection() && event->matches(QKeySequence::Cut)) {
            copy();
            remove_selected();
            done = true;
        } else if (!done && textCursor().hasSelection() && types_text(event)) {
            QTextCursor cursor = textCursor();
            cursor.beginEditBlock();
            remove_selection(cursor);
            cursor.insertText(event->text());
            cursor.endEditBlock();
            setTextCursor(cursor);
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
    const bool over_selection = may_hold_pieces_ && textCursor().hasSelection();
    const QString& commit = event->commitString();
    const bool commits_lines = may_hold_pieces_ && std::any_of(commit.begin(), commit.end(), [](QChar c) {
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
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    remove_selection(cursor);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

// The menu's Cut and Delete take the selection away as the keys do.
void text_control::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    if (may_hold_pieces_) {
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
    if (!may_hold_pieces_ || isReadOnly() || !own || event->dropAction() != Qt::MoveAction ||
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
    selection.beginEditBlock();
    remove_selection(selection);
    setTextCursor(target);
    set_sel_text(moved);
    selection.endEditBlock();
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
