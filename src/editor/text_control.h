#pragma once
// The mail's text: a plain-text editor that hands its text out with CR LF between lines and
// takes only plain text in, whether typed, pasted or dropped.
#include <QPlainTextEdit>
#include <QTextBlock>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/line_pieces.h"
#include "state/app_state.h"

namespace qv {

class misfit_marks;

// What raw_text() holds, told apart from another text without holding a copy of it.
struct raw_fingerprint {
    size_t hash = 0;  // qHash of the raw text
    qsizetype size = 0;
};

// The character attributes of a selection (or of the caret); nothing where the selection holds
// several values.
struct char_attributes {
    std::optional<QString> font_name;
    std::optional<double> font_size;
    std::optional<bool> bold, italic, underline, strikethru;
    std::optional<colour> color;
};

class text_control : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit text_control(QWidget* parent = nullptr);

    // The whole text, lines joined by CR LF; writing replaces everything with a plain text.
    std::u16string text() const;
    void set_text(std::u16string_view text);
    // The same, for a text the caller no longer needs: the document copies it straight from
    // there, and it is freed then, so that a big mail is never held three times.
    void set_text_freeing(std::u16string&& text);
    // text() in two steps, so that the second may run on another thread:
    // text() == crlf_text(raw_text()) (text/crlf_text.h).
    QString raw_text() const;
    // raw_text()'s fingerprint; without a copy of the text while it is the one
    // set_text_freeing put in.
    raw_fingerprint raw_text_fingerprint() const;
    static raw_fingerprint fingerprint_of(const QString& raw) { return {qHash(QStringView(raw)), raw.size()}; }

    // The selected text; writing replaces the selection or inserts at the caret.
    std::u16string sel_text() const;
    void set_sel_text(std::u16string_view text);

    // An edit of the text at the caret, one step for Undo (see line_pieces.h).
    text_edit edit() { return text_edit(pieces_, textCursor()); }

    // The font of the whole text.
    QFont control_font() const;
    void set_control_font(const QFont& font);

    char_attributes selection_attributes() const;

    std::optional<colour> sel_color() const { return selection_attributes().color; }
    void set_sel_color(colour c);
    void set_back_color(colour c);
    // The colour of text that carries none of its own.
    void set_plain_color(colour c);

    void refresh();

    // Where the view stands, for what paints in it: the first block in view, and the place in
    // the viewport where that block's layout is drawn.
    QTextBlock first_visible_block() const { return firstVisibleBlock(); }
    QPointF content_offset() const { return contentOffset(); }
    // The height a block takes on screen, as the control's own layout gives it, without the
    // rectangle Qt builds for it: what paints walks block by block down the view.
    qreal block_height(const QTextBlock& block) const;
    // A block in view as the control paints it: its top left in the viewport.
    struct placed_block {
        QTextBlock block;
        QPointF origin;
    };
    // The laid-out blocks that reach into `area` of the viewport, from the top down, found by
    // walking down from the first block in view. While the viewport paints, give its event: the
    // walk is kept until that paint ends, so the guide under the text and the caret over it walk
    // once. Valid until the view or the text changes.
    const std::vector<placed_block>& blocks_in(const QRect& area, const QPaintEvent* painting = nullptr) const;

    // The number of CR in text(), without building it.
    long line_breaks() const { return pieces_.line_breaks(); }

    // Long lines are held in pieces (line_pieces.h); whatever reads the text sees the mail.
    static bool continues_line(const QTextBlock& block) { return line_pieces::continues_line(block); }
    // Positions in the mail's raw text (one unit for a line end, as the document counts them)
    // and in the document. A mail position maps to the place after any piece break there, so
    // that the character at it follows.
    int mail_position(int document_position) const { return pieces_.mail_position(document_position); }
    int document_position(int mail_position) const { return pieces_.document_position(mail_position); }
    // The mail's line that the block belongs to, counted from 0.
    int line_number(const QTextBlock& block) const { return pieces_.line_number(block); }
    // For tests, which want many pieces in a small text; applies to text put in afterwards.
    void set_piece_length(int units) { pieces_.set_piece_length(units); }

signals:
    void key_released(int virtual_key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Moves the selection to the document position, as a drag within the control does.
    void move_selection(int to);

private:
    // True when the document holds the lines as given (none long enough to go in as pieces).
    bool set_lines(const QString& lines);
    // What keeps a rule about the text hears of each change here.
    void follow_change(const document_change& change);
    void follow_long_lines(const document_change& change);
    // The caret painted over in the text's colour, where Qt's inverted caret would not show.
    void paint_caret(const QPaintEvent* event);
    // Whether the caret Qt draws, the background's pixels inverted, is the text's colour.
    bool inverted_caret_is_ink() const;
    // The selection's text as the mail holds it, lines joined by paragraph separators.
    QString selected_mail_text() const;
    // Backspace, Delete and the keys that delete words or to the line's end; false for any other.
    bool delete_by_key(const QKeyEvent* event);
    // An edit from the cursor given, the caret then placed where it ended.
    void edit_then_place(const QTextCursor& start, const std::function<void(text_edit&)>& make);
    // The selection taken away as one edit, as Cut and Delete do.
    void remove_selected();

    line_pieces pieces_;
    misfit_marks* marks_ = nullptr;
    // blocks_in's last walk, and what it was made for.
    struct walk {
        const QPaintEvent* painting;
        QRect area;
        std::vector<placed_block> blocks;
    };
    mutable std::optional<walk> walked_;
    // raw_text()'s fingerprint, taken from the text set; gone with the first change.
    std::optional<raw_fingerprint> set_fingerprint_;
};

}  // namespace qv
