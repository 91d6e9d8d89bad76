/*
 * Finds the characters that is_machine_dependent accepts in a mail's text, frames them on screen
 * and reports their number in status panel 1. Edits reach contents_changed, which keeps a sorted
 * list of positions up to date, or leaves the work to a delayed full scan once there are more than
 * most_kept. Both ways lead to tell_count, whose signal attach_machine_marks connects to the
 * status bar for the current editor. Painting does not use that list: marks_in examines the blocks
 * on view anew.
 */
#include "editor/machine_marks.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "text/common_chars.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"
#include "widgets/readable_colours.h"

namespace qv {

machine_marks::machine_marks(text_control* edit) : QObject(edit), edit_(edit), viewport_(edit->viewport()) {
    setObjectName(QStringLiteral("machine_marks"));
    // Each start puts the timeout off again, so a run of edits over the limit ends in one full
    // scan, 250 ms after the last.
    recount_.setSingleShot(true);
    recount_.setInterval(250);
    connect(&recount_, &QTimer::timeout, this, &machine_marks::recount);
    connect(edit_->document(), &QTextDocument::contentsChange, this, &machine_marks::contents_changed);
}

void machine_marks::set_shown(bool on) {
    if (on == shown_) return;
    shown_ = on;
    if (on)
        viewport_->installEventFilter(this);
    else
        viewport_->removeEventFilter(this);
    // Edits made while hidden were not followed, so showing needs a full scan; on hiding, the same
    // call empties the list.
    recount();
    viewport_->update();
}

void machine_marks::contents_changed(int from, int removed, int added) {
    if (!shown_) return;
    if (too_many_) {
        recount_.start();
        return;
    }
    // What the edit took away goes, what follows it moves, and only what came in is looked at.
    const auto first = std::lower_bound(at_.begin(), at_.end(), from);
    // With positions 2, 5 and 9, an edit at 4 that removes 3 units and adds 1 erases the 5 and
    // turns 9 into 7.
    const auto last = std::lower_bound(first, at_.end(), from + removed);
    const auto rest = at_.erase(first, last);
    for (auto p = rest; p != at_.end(); ++p) *p += added - removed;
    QTextDocument* doc = edit_->document();
    // Qt's character count includes the final paragraph separator, which a reported range may
    // reach over; a cursor cannot be set past it.
    const int end = std::min(from + added, doc->characterCount() - 1);
    if (end > from) {
        // NOTE: as the misfit marks found, a long range costs less cut from one copy of the whole
        // text than gathered fragment by fragment.
        QString whole;
        QString part;
        // Either source has one unit per document position, block separators included, so an index
        // in it plus from is a document position.
        std::u16string_view came;
        if (end - from >= doc->characterCount() / 2) {
            whole = doc->toRawText();
            came = u16_view(whole).substr(static_cast<size_t>(from), static_cast<size_t>(end - from));
        } else {
            QTextCursor range(doc);
            range.setPosition(from);
            range.setPosition(end, QTextCursor::KeepAnchor);
            part = range.selectedText();
            came = u16_view(part);
        }
        std::vector<int> found;
        for (size_t i = 0; i < came.size(); ++i)
            if (is_machine_dependent(came[i])) found.push_back(from + static_cast<int>(i));
        // What stood behind the edit has already moved, so the new run fits in whole and the list
        // stays sorted, as the binary searches need.
        at_.insert(std::lower_bound(at_.begin(), at_.end(), from), found.begin(), found.end());
    }
    if (at_.size() > most_kept) {
        recount();
        return;
    }
    tell_count();
}

void machine_marks::recount() {
    recount_.stop();
    at_.clear();
    too_many_ = false;
    count_ = 0;
    if (shown_) {
        const QString raw = edit_->document()->toRawText();
        const std::u16string_view text = u16_view(raw);
        count_ = count_machine_dependent(text);
        too_many_ = count_ > most_kept;
        if (!too_many_)
            for (size_t i = 0; i < text.size(); ++i)
                if (is_machine_dependent(text[i])) at_.push_back(static_cast<int>(i));
    }
    tell_count();
}

// Runs a pending scan at once, for a caller that needs the current count; with no timer running,
// the edits have already been followed.
void machine_marks::settle() {
    if (recount_.isActive()) recount();
}

void machine_marks::tell_count() {
    if (count() == told_) return;
    told_ = count();
    emit count_changed(told_);
}

std::vector<QRectF> machine_marks::marks_in(const QRect& area) const {
    std::vector<QRectF> marks;
    if (!shown_) return marks;
    QAbstractTextDocumentLayout* blocks = edit_->document()->documentLayout();
    QPointF origin;
    bool placed = false;
    for (QTextBlock block = edit_->cursorForPosition(QPoint(0, area.top())).block(); block.isValid();
         block = block.next()) {
        const QRectF bounds = blocks->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0) break;
        // Placed as the width guide places its shading: the first block from the caret's
        // rectangle at its start, each later one right below the one before.
        if (!placed) {
            const QRect start = edit_->cursorRect(QTextCursor(block));
            // If the caret stands at x 14 and the layout puts position 0 at x 4, the block's
            // origin is at 10; y is found likewise.
            origin = QPointF(start.left() - layout->lineAt(0).cursorToX(0), start.top() - layout->lineAt(0).y());
            placed = true;
        }
        if (origin.y() > area.bottom()) break;
        if (block.isVisible()) {
            const QString text = block.text();
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (!is_machine_dependent(text[i].unicode())) continue;
                const QTextLine line = layout->lineForTextPosition(static_cast<int>(i));
                if (!line.isValid()) continue;
                // In right-to-left text the next position lies to the left: 50 and 42 give a mark
                // at 42 that is 8 wide.
                const qreal left = line.cursorToX(static_cast<int>(i)), right = line.cursorToX(static_cast<int>(i + 1));
                marks.emplace_back(origin.x() + std::min(left, right), origin.y() + line.y(), std::abs(right - left),
                                   line.height());
            }
        }
        origin.ry() += bounds.height();
    }
    return marks;
}

bool machine_marks::eventFilter(QObject* watched, QEvent* event) {
    // NOTE: the marks go over the text: the viewport is painted first (the text, the width
    // guide's shading below it) by sending the event on without this filter, then the marks.
    if (event->type() != QEvent::Paint || watched != viewport_ || !shown_ || painting_) return false;
    painting_ = true;
    viewport_->removeEventFilter(this);
    QCoreApplication::sendEvent(viewport_, event);
    viewport_->installEventFilter(this);
    painting_ = false;
    paint(static_cast<QPaintEvent*>(event)->rect());
    // The viewport has already handled the event; letting it through would paint the text again,
    // over the marks.
    return true;
}

void machine_marks::paint(const QRect& area) const {
    const QColor base = edit_->palette().color(QPalette::Base);
    const QColor edge = readable_on(QColor(0x1E, 0x5A, 0xD0), base);
    QColor fill = edge;
    // The fill lies over the characters, so it is kept faint, 40 of 255, to let them show through.
    fill.setAlpha(40);
    QPainter painter(viewport_);
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 1.2));
    painter.setBrush(fill);
    for (const QRectF& r : marks_in(area)) painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}

QString machine_count_text(size_t count) {
    if (count == 0) return QStringLiteral("No machine-dependent characters");
    if (count == 1) return QStringLiteral("1 machine-dependent character");
    return QStringLiteral("%1 machine-dependent characters").arg(count);
}

namespace {

// Matches all three wordings of machine_count_text, the singular included; a change of wording
// there must be made here too.
bool is_count_text(const QString& text) { return text.contains(QStringLiteral(" machine-dependent character")); }

editor_window* editor_of(const text_control* text1) {
    for (QObject* p = text1->parent(); p; p = p->parent())
        if (auto* editor = qobject_cast<editor_window*>(p)) return editor;
    return nullptr;
}

void report_count(frame_services& frame, const machine_marks* marks) {
    // Hiding the marks empties their count, which may itself emit count_changed; this keeps that
    // zero out of the panel.
    if (!marks->shown()) return;
    frame.set_status_text(1, machine_count_text(marks->count()));
}

}  // namespace

machine_marks* machine_marks_of(const text_control* text1) {
    return text1->findChild<machine_marks*>(QStringLiteral("machine_marks"), Qt::FindDirectChildrenOnly);
}

void settle_machine_count(const text_control* text1) {
    if (machine_marks* marks = machine_marks_of(text1)) marks->settle();
}

machine_marks* attach_machine_marks(frame_services& frame, text_control* text1) {
    // The control owns the marks, and both connections below end with them; frame is captured by
    // reference and must outlive them.
    auto* marks = new machine_marks(text1);
    marks->set_shown(frame.state().conf.machine_marks);
    QObject::connect(marks, &machine_marks::count_changed, marks, [&frame, marks, text1] {
        editor_window* editor = current_editor(frame);
        if (editor && editor->text1() == text1) report_count(frame, marks);
    });
    // The windows share one panel, so activating another one must replace the count even though no
    // text changed.
    QObject::connect(frame.workspace(), &QMdiArea::subWindowActivated, marks, [&frame, marks, text1](QMdiSubWindow* w) {
        if (w && editor_of(text1) && w->widget() == editor_of(text1)) report_count(frame, marks);
    });
    return marks;
}

void show_machine_marks(frame_services& frame, bool on) {
    for (editor_window* editor : editor_windows(frame))
        if (machine_marks* marks = machine_marks_of(editor->text1())) marks->set_shown(on);
    // Switching on reports outright, because count_changed stays silent when the count equals the
    // last one told, such as zero. Switching off empties the panel only if it still shows a count,
    // so another message stays.
    if (editor_window* editor = current_editor(frame); editor && on)
        report_count(frame, machine_marks_of(editor->text1()));
    else if (!on && is_count_text(frame.status_text(1)))
        frame.set_status_text(1, QString());
}

}  // namespace qv
