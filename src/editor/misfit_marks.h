#pragma once
// Marks, where they stand, what the mail file cannot carry as a character: a red wavy
// underline under a character that would be written as "?", and an amber box with an amber
// wavy underline on a byte kept from the file (the font draws it as its replacement sign).
// A highlighter's formats belong to the layout alone: the text, its undo history and its
// modified flag stay as they were.
#include <QSyntaxHighlighter>

namespace qv {

class misfit_marks : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit misfit_marks(QTextDocument* document);

    // The marks keep their contrast to the background they are drawn on.
    void set_back_color(const QColor& back);

    QTextCharFormat unwritable_format() const;
    QTextCharFormat kept_byte_format() const;

protected:
    void highlightBlock(const QString& text) override;

private:
    QColor back_ = Qt::white;
};

}  // namespace qv
