#pragma once
// The mail's text: a plain-text editor that hands its text out with CR LF between lines and
// takes only plain text in, whether typed, pasted or dropped.
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "encoding/text_encoding.h"
#include "state/app_state.h"

namespace qv {

class misfit_marks;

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
    // The same, for a text the caller no longer needs: it is freed before the control makes
    // its own copy, so that a big mail is never held three times.
    void set_text_freeing(std::u16string&& text);
    // text() in two steps, so that the second may run on another thread:
    // text() == crlf_text(raw_text()).
    QString raw_text() const;
    static std::u16string crlf_text(const QString& raw);

    // The selected text; writing replaces the selection or inserts at the caret.
    std::u16string sel_text() const;
    void set_sel_text(std::u16string_view text);

    // Replaces everything with the file, read as plain text in the encoding it is in. On
    // failure the text is left as it was.
    io_status load_file(std::u16string_view path);
    // The text that load_file shows, and the encoding it was read in, without a control; stamp
    // gets the stamp of the file read.
    static io_status read_plain_file(std::u16string_view path, decoded_file& file, file_stamp& stamp);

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

    // The number of CR in text(), without building it.
    long line_breaks() const;

    // A line longer than the piece length is held as several blocks of at most that length
    // (more by one where a surrogate pair would be cut) as it goes in, so that an edit in it lays
    // out one piece, not the whole line; typing may make a piece longer, until a paste goes into
    // it. The break between two pieces of a line is no line end: the block after it continues
    // the line. Whatever reads the text sees the mail, never these.
    static bool continues_line(const QTextBlock& block);
    // Positions in the mail's raw text (one unit for a line end, as the document counts them)
    // and in the document. A mail position maps to the place after any piece break there, so
    // that the character at it follows.
    int mail_position(int document_position) const;
    int document_position(int mail_position) const;
    // The mail's line that the block belongs to, counted from 0.
    int line_number(const QTextBlock& block) const;
    // Joins every line's pieces again, as part of the caller's edit: once it is done, the
    // document's positions are the mail's.
    void join_pieces(QTextCursor& edit);
    // Cuts every line that is longer than a piece into pieces, as part of the caller's edit; a
    // text that never held pieces is left whole, as typing leaves a line it lengthens.
    void cut_long_lines() {
        if (may_hold_pieces_) cut_long_blocks(0, document()->characterCount());
    }
    // For tests, which want many pieces in a small text; applies to text put in afterwards.
    void set_piece_length(int units) { piece_length_ = std::clamp(units, 2, long_line); }

signals:
    void key_released(int virtual_key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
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
    // Lines longer than this are wrapped anywhere (see follow_long_lines).
    static constexpr int long_line = 10'000;
    void set_lines(const QString& lines);
    void follow_long_lines(int from, int removed, int added);
    // The document positions of the piece breaks, in order.
    const std::vector<int>& piece_breaks() const;
    void follow_piece_breaks(int from, int removed, int added);
    // The selection's text as the mail holds it, lines joined by paragraph separators.
    QString selected_mail_text() const;
    // A line end at the edit cursor: the block it starts is a line of its own.
    static void insert_line_end(QTextCursor& edit);
    // Cuts the blocks that hold document positions from..to into pieces.
    void cut_long_blocks(int from, int to);
    // Backspace, Delete and the keys that delete words or to the line's end; false for any other.
    bool delete_by_key(const QKeyEvent* event);
    // Takes the edit cursor's selection away as part of the caller's edit, the block it started
    // in still continuing its line or not as before.
    void remove_selection(QTextCursor& edit);
    // Says at the edit cursor's block whether it continues the line of the block before it.
    static void set_continues(QTextCursor& fix, bool continues);
    // The selection taken away as one edit, as Cut and Delete do.
    void remove_selected();

    int piece_length_ = long_line;
    // Whether any piece break may stand in the document; while none does, positions and lines
    // need no counting.
    bool may_hold_pieces_ = false;
    mutable std::vector<int> piece_breaks_;
    mutable bool piece_breaks_stale_ = true;
    misfit_marks* marks_ = nullptr;
};

}  // namespace qv
