/*
 * Searches run on a snapshot of the mail's raw text, and their matches come back as mail
 * positions, which the control turns into document positions only when a cursor has to be placed.
 * Replacing gathers its matches as a list of changes first and hands that list, with the same
 * snapshot, to the shared edit routine. That routine notes the caret and the top of the view
 * before editing and maps both through the list afterwards, so the list must be in ascending
 * order.
 */
#include "editor/find_replace.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <vector>

#include "editor/text_control.h"
#include "widgets/qt_text.h"

namespace qv {

namespace {

// Beyond this many changes one edit over the span they cover costs less than an edit each.
constexpr size_t changes_edited_one_by_one = 64;

// Where a mail position lands once the changes are made: shifted by those before it; a place
// inside a change goes to the change's start.
size_t position_after(std::span<const text_change> changes, size_t p) {
    // With 3 characters at 2 replaced by 1, position 10 becomes 8, position 3 falls back to 2, and
    // position 5, just behind the change, becomes 3.
    long long shift = 0;
    for (const text_change& c : changes) {
        if (c.pos >= p) break;
        if (c.pos + c.length > p) return static_cast<size_t>(static_cast<long long>(c.pos) + shift);
        shift += static_cast<long long>(c.to.size()) - static_cast<long long>(c.length);
    }
    return static_cast<size_t>(static_cast<long long>(p) + shift);
}

void select_mail_range(text_control& text1, const text_range& r) {
    QTextCursor cursor(text1.document());
    cursor.setPosition(text1.document_position(static_cast<int>(r.pos)));
    cursor.setPosition(text1.document_position(static_cast<int>(r.pos + r.length)), QTextCursor::KeepAnchor);
    text1.setTextCursor(cursor);
    text1.ensureCursorVisible();
}

}  // namespace

find_result find_in_mail(text_control& text1, const text_search& search, bool backwards) {
    const QString raw = text1.raw_text();
    const std::u16string_view text = u16_view(raw);
    const QTextCursor cursor = text1.textCursor();
    const auto start = static_cast<size_t>(text1.mail_position(cursor.selectionStart()));
    const auto end = static_cast<size_t>(text1.mail_position(cursor.selectionEnd()));
    // Forwards starts behind a selection, so that repeating the search doesn't find the selected
    // match again; backwards starts from the selection's front.
    std::optional<text_range> found = backwards ? search.previous(text, start) : search.next(text, cursor.hasSelection() ? end : start);
    find_result result = find_result::found;
    if (!found) {
        found = backwards ? search.previous(text, text.size()) : search.next(text, 0);
        result = find_result::wrapped;
    }
    if (!found) return find_result::not_found;
    select_mail_range(text1, *found);
    return result;
}

bool selection_matches(const text_control& text1, const text_search& search) {
    const QTextCursor cursor = text1.textCursor();
    if (!cursor.hasSelection()) return false;
    const QString raw = text1.raw_text();
    const auto start = static_cast<size_t>(text1.mail_position(cursor.selectionStart()));
    const auto end = static_cast<size_t>(text1.mail_position(cursor.selectionEnd()));
    // Cutting the text at the selection's end keeps a match from reaching past it, while positions
    // still count from the mail's start.
    const std::optional<text_range> m = search.next(u16_view(raw).substr(0, end), start);
    return m && m->pos == start && m->pos + m->length == end;
}

size_t replace_all_in_mail(text_control& text1, const text_search& search, std::u16string_view replacement) {
    const QString raw = text1.raw_text();
    const std::u16string_view text = u16_view(raw);
    std::vector<text_change> changes;
    // The search goes on behind each match in the unchanged text, so inserted replacements are
    // never searched themselves.
    for (std::optional<text_range> m = search.next(text, 0); m; m = search.next(text, m->pos + m->length))
        changes.push_back({m->pos, m->length, replacement});
    apply_mail_changes(text1, text, changes);
    return changes.size();
}

void apply_mail_changes(text_control& text1, std::u16string_view raw, std::span<const text_change> changes) {
    if (changes.empty()) return;
    // Both places are read before the edit, because they are positions in the old text, as
    // position_after expects.
    const auto caret = static_cast<size_t>(text1.mail_position(text1.textCursor().position()));
    const auto top = static_cast<size_t>(text1.mail_position(text1.cursorForPosition(QPoint(0, 0)).position()));

    {
        text_edit edit = text1.edit();
        auto replace = [&edit](size_t from, size_t to, std::u16string_view text) {
            edit.replace(static_cast<int>(from), static_cast<int>(to), text);
        };
        if (changes.size() <= changes_edited_one_by_one) {
            // The last first, so that the mail positions before it hold.
            for (auto c = changes.rbegin(); c != changes.rend(); ++c) replace(c->pos, c->pos + c->length, c->to);
        } else {
            const size_t from = changes.front().pos, to = changes.back().pos + changes.back().length;
            std::vector<text_change> within(changes.begin(), changes.end());
            // Positions become relative to the cut-out span: with the first change at 100, one at
            // 130 moves to 30.
            for (text_change& c : within) c.pos -= from;
            replace(from, to, with_changes(raw.substr(from, to - from), within));
        }
    }

    // The places are the mail's; the pieces of a long line that the edit made move the document's.
    QTextDocument* doc = text1.document();
    const QTextBlock top_block = doc->findBlock(text1.document_position(static_cast<int>(position_after(changes, top))));
    QTextCursor cursor(doc);
    cursor.setPosition(text1.document_position(static_cast<int>(position_after(changes, caret))));
    text1.setTextCursor(cursor);
    // The scroll bar of a plain text edit counts lines, not pixels. It is set last because setting
    // the cursor can scroll the view.
    text1.verticalScrollBar()->setValue(top_block.firstLineNumber());
}

}  // namespace qv
