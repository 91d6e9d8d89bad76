#include "editor/text_control.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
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
// line separator (U+2028) into the document, so its block count alone gives the line count.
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
        if (block.length() > long_line) {
            setWordWrapMode(QTextOption::WrapAnywhere);
            return;
        }
        if (block == last) break;
    }
}

std::u16string text_control::text() const { return crlf_text(document()->toRawText()); }

QString text_control::raw_text() const { return document()->toRawText(); }

void text_control::set_text(std::u16string_view text) { set_lines(editor_lines(text)); }

void text_control::set_text_freeing(std::u16string&& text) {
    QString lines = editor_lines(text);
    std::u16string().swap(text);
    set_lines(lines);
}

void text_control::set_lines(const QString& lines) {
    // The wrapping is chosen before the text goes in, and after the old one has gone: a change
    // of it lays out what the control shows at once.
    qsizetype longest = 0;
    for (qsizetype start = 0; start <= lines.size() && longest <= long_line;) {
        qsizetype end = lines.indexOf(u'\n', start);
        if (end < 0) end = lines.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    const QTextOption::WrapMode mode = longest > long_line ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (mode != wordWrapMode()) {
        document()->clear();
        setWordWrapMode(mode);
    }
    setPlainText(lines);
}

std::u16string text_control::sel_text() const { return crlf_text(textCursor().selectedText()); }

void text_control::set_sel_text(std::u16string_view text) { insertPlainText(editor_lines(text)); }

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

long text_control::line_breaks() const { return document()->blockCount() - 1; }

void text_control::keyPressEvent(QKeyEvent* event) {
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
    QPlainTextEdit::inputMethodEvent(event);
    // Japanese typed through an input method is committed without key releases reaching us;
    // it changes the mail all the same.
    if (!event->commitString().isEmpty()) emit key_released(vk_processkey);
}

bool text_control::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void text_control::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText()) return;
    set_sel_text(to_u16(source->text()));
    ensureCursorVisible();
}

}  // namespace qv
