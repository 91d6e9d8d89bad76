#include "editor/misfit_marks.h"

#include "encoding/cp932.h"
#include "widgets/qt_text.h"
#include "widgets/readable_colours.h"

namespace qv {

misfit_marks::misfit_marks(QTextDocument* document) : QSyntaxHighlighter(document) {
    setObjectName(QStringLiteral("misfit_marks"));
}

void misfit_marks::set_back_color(const QColor& back) {
    if (back == back_) return;
    back_ = back;
    rehighlight();
}

QTextCharFormat misfit_marks::unwritable_format() const {
    QTextCharFormat f;
    f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    f.setUnderlineColor(readable_on(QColor(0xD0, 0x10, 0x10), back_));
    return f;
}

// The box is a light background of the byte's own: its sign is drawn dark on it, whatever the
// text colour, and its underline keeps to the mail's background.
QTextCharFormat misfit_marks::kept_byte_format() const {
    QTextCharFormat f;
    f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    f.setUnderlineColor(readable_on(QColor(0xC0, 0x70, 0x00), back_));
    f.setForeground(QColor(Qt::black));
    f.setBackground(QColor(0xFF, 0xE2, 0xA8));
    return f;
}

void misfit_marks::highlightBlock(const QString& text) {
    const std::vector<cp932_misfit> misfits = cp932_misfits(u16_view(text));
    if (misfits.empty()) return;
    const QTextCharFormat unwritable = unwritable_format(), kept = kept_byte_format();
    for (const cp932_misfit& m : misfits)
        setFormat(static_cast<int>(m.pos), static_cast<int>(m.units), m.kept_byte ? kept : unwritable);
}

}  // namespace qv
