#include "editor/text_control.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QTextBlock>

#include "editor/misfit_marks.h"
#include "editor/virtual_keys.h"
#include "formats/plain_text.h"
#include "widgets/packed_colour.h"
#include "widgets/qt_text.h"

namespace qv {

namespace {

// Line ends of any kind become the document's own paragraph break. Nothing else ever puts a
// line separator (U+2028) into the document, so its block count alone gives the line count.
QString editor_lines(std::u16string_view text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += u'\n';
        } else if (c == u'\n' || c == u'\u2028' || c == u'\u2029') {
            out += u'\n';
        } else {
            out += QChar(c);
        }
    }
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
    new misfit_marks(document());
}

std::u16string text_control::text() const { return crlf_text(document()->toRawText()); }

QString text_control::raw_text() const { return document()->toRawText(); }

void text_control::set_text(std::u16string_view text) { setPlainText(editor_lines(text)); }

std::u16string text_control::sel_text() const { return crlf_text(textCursor().selectedText()); }

void text_control::set_sel_text(std::u16string_view text) { insertPlainText(editor_lines(text)); }

io_status text_control::read_plain_file(std::u16string_view path, decoded_file& file) {
    std::string bytes;
    io_status status = read_file(to_path(path), bytes);
    if (status) {
        file = decode_text_file(bytes);
        file.text = plain_text(file.text);
    }
    return status;
}

io_status text_control::load_file(std::u16string_view path) {
    decoded_file file;
    io_status status = read_plain_file(path, file);
    if (status) set_text(file.text);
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
    QTextCharFormat format;
    format.setForeground(to_qcolor(c));
    // A colour is no change to the mail's text.
    const bool modified = document()->isModified();
    mergeCurrentCharFormat(format);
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
