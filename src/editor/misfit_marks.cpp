#include "editor/misfit_marks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "editor/line_pieces.h"
#include "encoding/cp932.h"
#include "widgets/qt_text.h"
#include "widgets/readable_colours.h"

namespace qv {

namespace {

// A block's user state says whether its layout holds marks: asking for the layout would make
// one. A block split off another starts without any (-1), so stale marks stay only where this is
// set; the block it was split from, the one before it, keeps its state.
constexpr int marked_state = 1;
constexpr int clean_state = 2;

}  // namespace

misfit_marks::misfit_marks(QTextDocument* document) : QObject(document), document_(document) {
    setObjectName(QStringLiteral("misfit_marks"));
    if (!document_->isEmpty()) contents_changed(0, 0, document_->characterCount());
}

void misfit_marks::set_back_color(const QColor& back) {
    if (back == back_) return;
    back_ = back;
    // Only blocks that hold marks are looked at again: no copy or scan of the whole text.
    if (!document_) return;
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next())
        if (block.userState() == marked_state) mark_block(block);
}

QTextCharFormat misfit_marks::unwritable_format() const {
    QTextCharFormat f;
    f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    // The wave is thin and smoothed: its colour must read where it shows only in part.
    f.setUnderlineColor(readable_thin_on(QColor(0xD0, 0x10, 0x10), back_));
    return f;
}

// The box is a light background of the byte's own: its sign is drawn dark on it, whatever the
// text colour, and its underline, drawn inside the box, keeps to the box.
QTextCharFormat misfit_marks::kept_byte_format() const {
    QTextCharFormat f;
    const QColor box(0xFF, 0xE2, 0xA8);
    f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    f.setUnderlineColor(readable_thin_on(QColor(0xC0, 0x70, 0x00), box));
    f.setForeground(QColor(Qt::black));
    f.setBackground(box);
    return f;
}

void misfit_marks::follow(const document_change& change) {
    if (!document_) return;
    if (change.lines_only)
        follow_line_ends(change.from, change.from + change.added);
    else
        contents_changed(change.from, change.removed, change.added);
}

// No character came in: only a block that held marks, or one split off it, may hold any.
void misfit_marks::follow_line_ends(int from, int to) {
    const QTextBlock last = document_->findBlock(to);
    bool after_marked = true;  // of a block of unknown descent: looked at
    for (QTextBlock block = document_->findBlock(from); block.isValid(); block = block.next()) {
        const int state = block.userState();
        if (state == marked_state || (state != clean_state && after_marked)) {
            after_marked = true;
            mark_block(block);
        } else {
            after_marked = false;
            if (state != clean_state) block.setUserState(clean_state);
        }
        if (block == last) break;
    }
}

void misfit_marks::contents_changed(int from, int, int added) {
    const QTextBlock first = document_->findBlock(from), last = document_->findBlock(from + added);
    if (first == last || first.next() == last) {
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            mark_block(block);
            if (block == last) break;
        }
        return;
    }
    // A change over many lines (a whole new text, Width, a paste): one scan of its lines finds
    // those that hold marks; every other line is looked at only when it held marks before. Only
    // the lines changed are copied, never the whole of a big mail for a paste of a few.
    const int text_end = document_->characterCount() - 1;  // the last block's separator is none
    const int range_start = first.position();
    const int range_end = last.isValid() ? std::min(last.position() + last.length(), text_end) : text_end;
    // NOTE: a selection's text is gathered fragment by fragment of Qt's text store, each found
    // afresh in the document, which costs more than the scan itself once an edit of many lines
    // (Width) has cut the text into many fragments. A range of half the text or more is cut from
    // one copy of all of it, which is taken in a single pass.
    QString changed;
    std::u16string_view scanned;
    if (range_start == 0 && range_end == text_end && expected_.size() == static_cast<size_t>(text_end)) {
        scanned = expected_;
    } else if (range_end - range_start >= text_end / 2) {
        changed = document_->toRawText();
        scanned = u16_view(changed).substr(static_cast<size_t>(range_start),
                                           static_cast<size_t>(range_end - range_start));
    } else {
        QTextCursor range(document_);
        range.setPosition(range_start);
        range.setPosition(range_end, QTextCursor::KeepAnchor);
        changed = range.selectedText();
        scanned = u16_view(changed);
    }
    scanned_ += scanned.size();
    const std::vector<cp932_misfit> misfits = cp932_misfits(scanned);
    auto next_misfit = misfits.begin();
    size_t end = 0;  // of the block, from `first`: asking each block its position costs more
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        end += static_cast<size_t>(block.length());
        bool holds = false;
        // The paragraph separator that ends each block is no character of the mail.
        while (next_misfit != misfits.end() && next_misfit->pos < end) {
            if (next_misfit->pos != end - 1) holds = true;
            ++next_misfit;
        }
        if (holds || block.userState() == marked_state)
            mark_block(block);
        else if (block.userState() != clean_state)
            block.setUserState(clean_state);
        if (block == last) break;
    }
}

void misfit_marks::mark_block(const QTextBlock& block) {
    const QString text = block.text();
    scanned_ += static_cast<size_t>(text.size());
    const std::vector<cp932_misfit> misfits = cp932_misfits(u16_view(text));
    QTextBlock handle = block;  // a handle; the state and the layout live in the document
    if (misfits.empty() && block.userState() != marked_state) {
        if (block.userState() != clean_state) handle.setUserState(clean_state);
        return;
    }

    QList<QTextLayout::FormatRange> ranges;
    if (!misfits.empty()) {
        const QTextCharFormat unwritable = unwritable_format(), kept = kept_byte_format();
        ranges.reserve(static_cast<qsizetype>(misfits.size()));
        for (const cp932_misfit& m : misfits)
            ranges.push_back({static_cast<int>(m.pos), static_cast<int>(m.units), m.kept_byte ? kept : unwritable});
    }
    handle.setUserState(misfits.empty() ? clean_state : marked_state);
    block.layout()->setFormats(ranges);
    document_->markContentsDirty(block.position(), block.length());
}

}  // namespace qv
