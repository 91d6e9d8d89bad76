#pragma once
// Marks, where they stand, what the mail file cannot carry as a character: a red wavy
// underline under a character that would be written as "?", and an amber box with an amber
// wavy underline on a byte kept from the file (the font draws it as its replacement sign).
// The formats belong to the layout alone: the text, its undo history and its modified flag
// stay as they were. Only blocks that hold such a character get formats (and with them a
// layout of their own); each change looks again at the blocks it touched, and nothing else: where
// only line ends went in, at the blocks that held marks and those split off them.
#include <QObject>
#include <QTextCharFormat>
#include <string_view>

class QTextDocument;
class QTextBlock;

namespace qv {

struct document_change;

class misfit_marks : public QObject {
    Q_OBJECT
public:
    // Marks what the document holds now; its owner tells of each change with follow.
    explicit misfit_marks(QTextDocument* document);

    // Marks nothing from now on, as a text control without marks would (for benchmarks).
    void stop() { document_ = nullptr; }
    void follow(const document_change& change);
    // The marks keep their contrast to the background they are drawn on.
    void set_back_color(const QColor& back);

    // The text a whole new document is about to be given, in a form whose positions are the
    // document's (line ends as one unit each): the marks read it instead of copying the
    // document's own text. It must live until the change has been made, and is then given
    // up with an empty one.
    void expect_whole_text(std::u16string_view text) { expected_ = text; }

    QTextCharFormat unwritable_format() const;
    QTextCharFormat kept_byte_format() const;

    // For tests: the units of text looked through so far.
    size_t scanned_units() const { return scanned_; }

private:
    void contents_changed(int from, int removed, int added);
    void mark_block(const QTextBlock& block);
    void follow_line_ends(int from, int to);

    QTextDocument* document_ = nullptr;
    std::u16string_view expected_;
    QColor back_ = Qt::white;
    size_t scanned_ = 0;
};

}  // namespace qv
