#include "editor/line_pieces.h"

#include <QTextDocument>

#include <functional>

namespace qv {

namespace {

// The block format property of a block that continues the line of the block before it. A block
// format is kept by Qt's undo commands; a new block copies the one it was split from, so every
// edit that makes a line end here says what the new block is (insert_line_end).
constexpr int continues_property = QTextFormat::UserProperty + 1;

bool is_high_surrogate_at(const QTextDocument* doc, int position) {
    return position >= 0 && position < doc->characterCount() && doc->characterAt(position).isHighSurrogate();
}

}  // namespace

// Line ends of any kind become the document's own paragraph break. Nothing else ever puts a
// line separator (U+2028) into the document, so its blocks, less the pieces of long lines, give
// the line count. The written part never overtakes the part read, so `out` may be `s` itself.
namespace {

char16_t* put_editor_lines(const char16_t* s, const char16_t* const end, char16_t* w) {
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
    return w;
}

}  // namespace

// Written into room taken once: a mail of many megabytes is converted in one pass.
QString editor_lines(std::u16string_view text) {
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    out.truncate(put_editor_lines(text.data(), text.data() + text.size(), begin) - begin);
    return out;
}

// A mail's lines mostly end in CR LF and hold no separators: the line ends are found with
// Qt's vectorised search and the lines moved down whole, rather than unit by unit.
void to_editor_lines(std::u16string& text) {
    char16_t* const begin = text.data();
    char16_t* const end = begin + text.size();
    bool separators = false;
    for (const char16_t c : text) separators |= (c == u'\u2028') | (c == u'\u2029');  // no early exit: vectorised
    if (separators) {
        text.resize(static_cast<size_t>(put_editor_lines(begin, end, begin) - begin));
        return;
    }
    char16_t* w = begin;
    for (char16_t* s = begin; s != end;) {
        const qsizetype found = QStringView(s, end).indexOf(u'\r');
        char16_t* const cr = found < 0 ? end : s + found;
        if (w != s) std::char_traits<char16_t>::move(w, s, static_cast<size_t>(cr - s));
        w += cr - s;
        if (cr == end) break;
        *w++ = u'\n';
        s = cr + 1;
        if (s != end && *s == u'\n') ++s;
    }
    text.resize(static_cast<size_t>(w - begin));
}

line_pieces::line_pieces(QTextDocument* document) : document_(document) {
    QObject::connect(document_, &QTextDocument::contentsChange, document_,
                     [this](int from, int removed, int added) { contents_changed(from, removed, added); });
}

bool line_pieces::continues_line(const QTextBlock& block) {
    return block.isValid() && block.blockFormat().boolProperty(continues_property);
}

void line_pieces::contents_changed(int from, int removed, int added) {
    if (open_edits_ > 0) {
        // Qt reports an edit block once, at its end; anything else in it widens the range.
        if (!change_seen_) {
            change_ = {from, removed, added, false};
            change_seen_ = true;
        } else {
            // Both ranges in the text between the two changes: the first one's added part and
            // the second one's removed part. Their span, less what each change made of it, is
            // what was removed before the first and what stands after the second.
            const int start = std::min(change_.from, from);
            const int span = std::max(change_.from + change_.added, from + removed) - start;
            change_ = {start, span - change_.added + change_.removed, span - removed + added, false};
        }
        return;
    }
    follow(from, removed, added);
    tell({from, removed, added, false});
}

void line_pieces::tell(const document_change& change) {
    if (listener_) listener_(change);
}

// Breaks before a change keep their places and those after it move with the text; only the blocks
// the change reached are looked at again, so that a keystroke in a mail of many lines costs no
// walk through all of them.
void line_pieces::follow(int from, int removed, int added) {
    if (!may_hold_pieces_) {
        breaks_.clear();
        return;
    }
    if (breaks_stale_) return;
    const auto first = std::lower_bound(breaks_.begin(), breaks_.end(), from - 1);
    const auto last = std::lower_bound(first, breaks_.end(), from + removed);
    for (auto at = last; at != breaks_.end(); ++at) *at += added - removed;
    std::vector<int> found;
    for (QTextBlock block = document_->findBlock(from); block.isValid() && block.position() <= from + added;
         block = block.next())
        if (block.position() >= from && continues_line(block)) found.push_back(block.position() - 1);
    const auto at = breaks_.erase(first, last);
    breaks_.insert(at, found.begin(), found.end());
}

const std::vector<int>& line_pieces::breaks() const {
    if (!breaks_stale_) return breaks_;
    breaks_.clear();
    if (may_hold_pieces_)
        for (QTextBlock block = document_->begin().next(); block.isValid(); block = block.next())
            if (continues_line(block)) breaks_.push_back(block.position() - 1);
    breaks_stale_ = false;
    return breaks_;
}

int line_pieces::mail_position(int document_position) const {
    const std::vector<int>& b = breaks();
    const auto before = std::lower_bound(b.begin(), b.end(), document_position) - b.begin();
    return document_position - static_cast<int>(before);
}

int line_pieces::document_position(int mail_position) const {
    // The breaks before the place are those with b[i] - i <= mail_position, which grows with i.
    const std::vector<int>& b = breaks();
    size_t low = 0, high = b.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (b[mid] - static_cast<int>(mid) <= mail_position)
            low = mid + 1;
        else
            high = mid;
    }
    return mail_position + static_cast<int>(low);
}

int line_pieces::line_number(const QTextBlock& block) const {
    const std::vector<int>& b = breaks();
    const auto before = std::lower_bound(b.begin(), b.end(), block.position()) - b.begin();
    return block.blockNumber() - static_cast<int>(before);
}

long line_pieces::line_breaks() const {
    return document_->blockCount() - 1 - static_cast<long>(breaks().size());
}

QString line_pieces::without_breaks(const QString& text, int offset) const {
    const std::vector<int>& b = breaks();
    auto first = std::lower_bound(b.begin(), b.end(), offset);
    auto last = std::lower_bound(first, b.end(), offset + static_cast<int>(text.size()));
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

void line_pieces::clear() {
    may_hold_pieces_ = false;
    breaks_stale_ = true;
    continuing_.clear();
}

QString line_pieces::pieced_text(const QString& lines) {
    clear();
    // The pieces go in as blocks of their own, which are then marked as continuing their line.
    QString pieced;
    pieced.reserve(lines.size() + lines.size() / piece_length_ + 1);
    int block_number = 0;
    const auto is_high_surrogate = [&lines](qsizetype i) { return lines[i].isHighSurrogate(); };
    for (qsizetype start = 0; start <= lines.size();) {
        qsizetype end = lines.indexOf(u'\n', start);
        if (end < 0) end = lines.size();
        qsizetype from = start;
        for (qsizetype cut; (cut = piece_end(from, end, piece_length_, is_high_surrogate)) != end;) {
            pieced.append(QStringView(lines).mid(from, cut - from));
            pieced.append(u'\n');
            continuing_.push_back(++block_number);
            from = cut;
        }
        pieced.append(QStringView(lines).mid(from, end - from));
        if (end < lines.size()) pieced.append(u'\n');
        ++block_number;
        start = end + 1;
    }
    return pieced;
}

void line_pieces::mark_pieces() {
    if (continuing_.empty()) return;
    const bool modified = document_->isModified();
    document_->setUndoRedoEnabled(false);
    {
        text_edit marking(*this, QTextCursor(document_));
        QTextBlock block = document_->begin();
        int number = 0;
        for (const int n : continuing_) {
            for (; number < n; ++number) block = block.next();
            marking.set_continues(block, true);
        }
    }
    document_->setUndoRedoEnabled(true);
    document_->setModified(modified);
    continuing_.clear();
    may_hold_pieces_ = true;
    breaks_stale_ = true;
}

void line_pieces::set_continues(QTextCursor& fix, bool continues) {
    QTextBlockFormat format = fix.blockFormat();
    if (continues)
        format.setProperty(continues_property, true);
    else
        format.clearProperty(continues_property);
    fix.setBlockFormat(format);
}

void line_pieces::insert_line_end(QTextCursor& edit) {
    QTextBlockFormat format = edit.blockFormat();
    // Clearing a property copies the format, even one that does not hold it.
    if (format.hasProperty(continues_property)) format.clearProperty(continues_property);
    edit.insertBlock(format);
}

// NOTE: Qt removes a range that starts at a block's start by leaving that block the format of
// the last block the range reaches into, which would turn a line end into a piece break or the
// other way round; the block keeps what it said before.
void line_pieces::remove_selection(QTextCursor& edit) {
    if (!edit.hasSelection()) return;
    const int from = edit.selectionStart();
    const bool continues = continues_line(document_->findBlock(from));
    edit.removeSelectedText();
    const QTextBlock block = document_->findBlock(from);
    if (continues_line(block) == continues) return;
    QTextCursor fix(block);
    set_continues(fix, continues);
}

void line_pieces::cut_long_blocks(int from, int to) {
    QTextDocument* doc = document_;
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

void line_pieces::join_all(QTextCursor& edit) {
    const std::vector<int> b = breaks();
    for (auto at = b.rbegin(); at != b.rend(); ++at) {
        edit.setPosition(*at);
        edit.setPosition(*at + 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    }
}

text_edit::text_edit(line_pieces& pieces, const QTextCursor& cursor, bool join_previous) : pieces_(pieces), cursor_(cursor) {
    if (pieces_.open_edits_++ == 0) {
        pieces_.change_seen_ = false;
        pieces_.open_lines_only_ = true;
    }
    if (join_previous)
        cursor_.joinPreviousEditBlock();
    else
        cursor_.beginEditBlock();
}

text_edit::~text_edit() {
    if (whole_) {
        if (pieces_.may_hold_pieces_) pieces_.cut_long_blocks(0, pieces_.document_->characterCount());
    } else {
        // The last first: a cut moves what follows it.
        std::sort(touched_.begin(), touched_.end(), std::greater<>());
        for (const auto& [from, to] : touched_) pieces_.cut_long_blocks(from, to);
    }
    // Qt reports the change as the outermost edit block ends, which is still part of this edit.
    cursor_.endEditBlock();
    // Only line ends went in if none of the edits inside put in anything else.
    pieces_.open_lines_only_ = pieces_.open_lines_only_ && lines_only_;
    if (--pieces_.open_edits_ > 0) return;
    if (!pieces_.change_seen_) return;
    document_change change = pieces_.change_;
    change.lines_only = pieces_.open_lines_only_;
    pieces_.follow(change.from, change.removed, change.added);
    pieces_.tell(change);
}

void text_edit::remove_selection() {
    if (!cursor_.hasSelection()) return;
    lines_only_ = false;
    pieces_.remove_selection(cursor_);
}

void text_edit::insert_line_end() { line_pieces::insert_line_end(cursor_); }

void text_edit::type(QStringView text) {
    if (text.isEmpty()) return;
    lines_only_ = false;
    cursor_.insertText(text.toString());
}

void text_edit::set_continues(const QTextBlock& block, bool continues) {
    QTextCursor fix(block);
    line_pieces::set_continues(fix, continues);
}

void text_edit::insert_lines(QStringView lines) {
    for (qsizetype start = 0; start <= lines.size();) {
        qsizetype end = lines.indexOf(u'\n', start);
        if (end < 0) end = lines.size();
        if (end > start) {
            lines_only_ = false;
            cursor_.insertText(lines.mid(start, end - start).toString());
        }
        if (end < lines.size()) insert_line_end();
        start = end + 1;
    }
}

// Line by line, each line end a block of its own; the lines that came out too long are cut as
// the edit ends.
void text_edit::replace_selection(QStringView lines) {
    const int size = pieces_.document_->characterCount();
    const int end = cursor_.selectionEnd();
    remove_selection();
    const int from = cursor_.position();
    insert_lines(lines);
    // A range touched before moved with what this one changed in front of it.
    const int moved = pieces_.document_->characterCount() - size;
    for (auto& [first, last] : touched_) {
        if (first >= end) first += moved;
        if (last >= end) last += moved;
    }
    touched_.emplace_back(from, cursor_.position());
}

void text_edit::replace(int mail_from, int mail_to, std::u16string_view text) {
    // The range ends after its last character, never past a piece break there.
    const int from = pieces_.document_position(mail_from);
    const int to = mail_to > mail_from ? pieces_.document_position(mail_to - 1) + 1 : from;
    cursor_.setPosition(from);
    cursor_.setPosition(to, QTextCursor::KeepAnchor);
    replace_selection(editor_lines(text));
}

void text_edit::break_lines(const std::vector<int>& mail_positions) {
    whole_ = true;
    if (!pieces_.breaks().empty()) {
        lines_only_ = false;
        pieces_.join_all(cursor_);
    }
    // Once joined, the document's positions are the mail's.
    for (auto at = mail_positions.rbegin(); at != mail_positions.rend(); ++at) {
        cursor_.setPosition(*at);
        insert_line_end();
    }
}

}  // namespace qv
