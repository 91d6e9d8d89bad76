#pragma once
// The long lines of a mail held as pieces, and the one way in for an edit of the document that
// holds them.
//
// A line longer than the piece length is held as several blocks of at most that length (more by
// one where a surrogate pair would be cut) as it goes in, so that an edit in it lays out one
// piece, not the whole line; typing may make a piece longer, until a paste goes into it. The
// break between two pieces of a line is no line end: the block after it continues the line.
// Whatever reads the text sees the mail, never these.
#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QTextDocument;

namespace qv {

// A text as the document takes it: line ends of any kind become LF, one unit each.
QString editor_lines(std::u16string_view text);
// The same in the text itself, which only ever shrinks: no second buffer for a big mail.
void to_editor_lines(std::u16string& text);

// A change of the document's text, as those that keep a rule about it hear of it: positions in
// the document after the change, as QTextDocument::contentsChange gives them; an edit made
// through text_edit is heard once, at its end, with its whole range.
struct document_change {
    int from = 0, removed = 0, added = 0;
    // Nothing but line ends went in and nothing was taken away (or only formats changed): no
    // line grew and no character came in.
    bool lines_only = false;
};

class line_pieces {
public:
    // Lines longer than this go in as pieces.
    static constexpr int long_line = 10'000;

    explicit line_pieces(QTextDocument* document);
    line_pieces(const line_pieces&) = delete;
    line_pieces& operator=(const line_pieces&) = delete;

    // Hears every change of the text, after the pieces have followed it.
    void on_change(std::function<void(const document_change&)> listener) { listener_ = std::move(listener); }

    static bool continues_line(const QTextBlock& block);
    // Positions in the mail's raw text (one unit for a line end, as the document counts them)
    // and in the document. A mail position maps to the place after any piece break there, so
    // that the character at it follows.
    int mail_position(int document_position) const;
    int document_position(int mail_position) const;
    // The mail's line that the block belongs to, counted from 0.
    int line_number(const QTextBlock& block) const;
    // The number of line ends in the mail.
    long line_breaks() const;
    // The text, or a part of it that starts at the document position `offset`, without the
    // piece breaks.
    QString without_breaks(const QString& text, int offset) const;
    // The document positions of the piece breaks, in order.
    const std::vector<int>& breaks() const;

    // Whether any piece break may stand in the document; while none does, positions and lines
    // need no counting.
    bool may_hold_pieces() const { return may_hold_pieces_; }
    int piece_length() const { return piece_length_; }
    void set_piece_length(int units) { piece_length_ = std::clamp(units, 2, long_line); }

    // A whole new text, in lines joined by LF. One without a line longer than a piece goes in as
    // it is, once the pieces have been cleared; any other as the text pieced_text gives (the
    // pieces as lines of their own), and once it is in, mark_pieces says which blocks continue
    // their line.
    void clear();
    QString pieced_text(const QString& lines);
    void mark_pieces();

    // Where a piece that starts at `from` in a line ending at `end` ends: `length` units on, one
    // more where a surrogate pair would be parted; `end` when nothing is left for a piece after it.
    template <class IsHighSurrogate>
    static qsizetype piece_end(qsizetype from, qsizetype end, int length, IsHighSurrogate is_high_surrogate) {
        if (end - from <= length) return end;
        qsizetype cut = from + length;
        if (is_high_surrogate(cut - 1)) ++cut;
        return std::min(cut, end);
    }

private:
    friend class text_edit;
    void contents_changed(int from, int removed, int added);
    void follow(int from, int removed, int added);
    void tell(const document_change& change);

    // The pieces' own edits, as part of an open text_edit.
    static void set_continues(QTextCursor& fix, bool continues);
    static void insert_line_end(QTextCursor& edit);
    void remove_selection(QTextCursor& edit);
    void cut_long_blocks(int from, int to);
    void join_all(QTextCursor& edit);

    QTextDocument* document_;
    std::function<void(const document_change&)> listener_;
    int piece_length_ = long_line;
    bool may_hold_pieces_ = false;
    mutable std::vector<int> breaks_;
    mutable bool breaks_stale_ = true;
    std::vector<int> continuing_;  // block numbers, from pieced_text to mark_pieces
    // The open edit, if any, and the change Qt reported at its end.
    int open_edits_ = 0;
    bool change_seen_ = false;
    bool open_lines_only_ = true;  // of the edits made so far in the open one
    document_change change_;
};

// One edit of the document, one step for Undo, from its making to its end: whatever keeps a rule
// about the text hears of it once, at its end, with the range it changed. The piece rule is kept
// inside: a line end it puts in starts a line, a removal leaves the block it starts in continuing
// its line or not as before, and the lines its text made too long are cut into pieces. Edits
// inside an open one are part of it.
class text_edit {
public:
    // At the cursor given; the edit's own copy of it follows the edit. Joining the previous edit
    // makes this one part of the last Undo step.
    text_edit(line_pieces& pieces, const QTextCursor& cursor, bool join_previous = false);
    ~text_edit();
    text_edit(const text_edit&) = delete;
    text_edit& operator=(const text_edit&) = delete;

    // At the cursor: the selection away, then `lines` (joined by LF) in.
    void replace_selection(QStringView lines);
    void remove_selection();
    void insert_line_end();
    // Typed text goes in as it is: typing may make a piece longer.
    void type(QStringView text);
    // Says at the block whether it continues the line of the block before it.
    void set_continues(const QTextBlock& block, bool continues);
    // In the mail's positions, given last first so that the places before stay; the text's line
    // ends may be of any kind.
    void replace(int mail_from, int mail_to, std::u16string_view text);
    // Line ends at the mail's positions, in order; every line of the text is held anew, in
    // pieces where it stays long.
    void break_lines(const std::vector<int>& mail_positions);

    // Where the edit has got to: the caret after what went in.
    const QTextCursor& cursor() const { return cursor_; }

private:
    void insert_lines(QStringView lines);

    line_pieces& pieces_;
    QTextCursor cursor_;
    bool whole_ = false;
    bool lines_only_ = true;
    // The ranges the edit's texts went into, as they stand now: only their lines are cut, not
    // every line between the first and the last of a Replace All.
    std::vector<std::pair<int, int>> touched_;
};

}  // namespace qv
