#include "editor/width_guide.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <string_view>

#include "editor/text_control.h"
#include "text/reformat_width.h"
#include "widgets/qt_text.h"
#include "widgets/readable_colours.h"

namespace qv {

namespace {

QColor blend(const QColor& from, const QColor& to, qreal share) {
    auto mix = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

// As much of the block's text as Width's first piece can take, and one unit more to show
// whether the line goes on: a piece closes after at most W characters of two units each. A
// long block is not copied whole for it.
QString line_start(const QTextBlock& block, int W) {
    const int length = block.length() - 1;  // without the block's own end
    const qint64 needed = 2 * static_cast<qint64>(std::max(W, 1)) + 1;
    if (length <= needed) return block.text();
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + static_cast<int>(needed), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// Where Width's first break in the block's line falls in the block: the block's own line_start
// for a line of one block; for a piece of a longer line, the start of that line, from its first
// piece on, and the break's place in this piece (0 when it falls in an earlier one). npos when
// Width moves nothing of this block.
size_t break_in_block(const QTextBlock& block, int W, bool line_rules) {
    if (!text_control::continues_line(block) && !text_control::continues_line(block.next()))
        return width_break(u16_view(line_start(block, W)), W, line_rules);
    QTextBlock first = block;
    size_t offset = 0;  // of the block in its line
    while (text_control::continues_line(first)) {
        first = first.previous();
        offset += static_cast<size_t>(first.length() - 1);
    }
    const qsizetype needed = 2 * static_cast<qsizetype>(std::max(W, 1)) + 1;
    QString start;
    for (QTextBlock piece = first; start.size() <= needed; piece = piece.next()) {
        start += line_start(piece, W);
        if (!text_control::continues_line(piece.next())) break;
    }
    const size_t at = width_break(u16_view(start), W, line_rules);
    if (at == std::u16string_view::npos) return at;
    if (at <= offset) return 0;
    if (at - offset >= static_cast<size_t>(block.length() - 1)) return std::u16string_view::npos;
    return at - offset;
}

}  // namespace

width_guide::width_guide(text_control* edit) : QObject(edit), edit_(edit), viewport_(edit->viewport()) {
    setObjectName(QStringLiteral("width_guide"));
    viewport_->installEventFilter(this);
}

void width_guide::set_width(int columns) {
    if (columns == width_) return;
    width_ = columns;
    viewport_->update();
}

void width_guide::set_shown(bool on) {
    if (on == shown_) return;
    shown_ = on;
    viewport_->update();
}

void width_guide::set_line_rules(bool on) {
    if (on == line_rules_) return;
    line_rules_ = on;
    viewport_->update();
}

qreal width_guide::guide_x() const {
    // The caret's place at the start of the top line: the document margin, less what the view
    // is scrolled sideways.
    const QTextBlock top = edit_->first_visible_block();
    const QTextLayout* layout = top.layout();
    const qreal line_left = layout && layout->lineCount() > 0
                                ? edit_->content_offset().x() + place_of(top, *layout, 0).x
                                : edit_->cursorRect(QTextCursor(top)).left();
    const QFont& font = edit_->document()->defaultFont();
    if (font != digit_font_) {
        digit_font_ = font;
        digit_advance_ = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
    }
    return line_left + std::max(width_, 1) * digit_advance_;
}

std::vector<width_guide::placed_mark> width_guide::placed_marks(const QRect& area, const QPaintEvent* painting) const {
    std::vector<placed_mark> marks;
    if (!shown_) return marks;
    // As the control paints them: a hit test for the area's top would lay out and measure its
    // line again at every paint.
    for (const text_control::placed_block& b : edit_->blocks_in(area, painting)) {
        const size_t at = break_in_block(b.block, width_, line_rules_);
        if (at != std::u16string_view::npos)
            marks.push_back({{b.block.blockNumber(), static_cast<int>(at)}, b.block, b.block.layout(), b.origin});
    }
    return marks;
}

std::vector<width_guide::mark> width_guide::marks_in(const QRect& area) const {
    std::vector<mark> marks;
    for (const placed_mark& m : placed_marks(area)) marks.push_back(m.where);
    return marks;
}

bool width_guide::eventFilter(QObject* watched, QEvent* event) {
    // NOTE: the viewport's background is filled before this event arrives and the text is
    // drawn after it, so what is painted here lies between the two. Events reach this filter
    // while the control is being destroyed, too: it must not be asked for anything then.
    if (event->type() == QEvent::Paint && watched == viewport_ && shown_)
        paint(*static_cast<QPaintEvent*>(event));
    return false;
}

width_guide::line_place width_guide::place_of(const QTextBlock& block, const QTextLayout& layout, int position) const {
    const QTextLine first = layout.lineAt(0);
    const known_start key{block.blockNumber(), block.revision(), position, layout.lineCount(),
                          first.width(),       first.naturalTextWidth(), {}};
    for (const known_start& k : known_starts_)
        if (k.block == key.block && k.revision == key.revision && k.position == key.position && k.lines == key.lines &&
            k.width == key.width && k.natural_width == key.natural_width)
            return k.place;
    // A screenful or two is kept; a view scrolled far starts afresh.
    if (known_starts_.size() >= 256) known_starts_.clear();
    const QTextLine line = layout.lineForTextPosition(position);
    known_starts_.push_back(key);
    return known_starts_.back().place = {line.lineNumber(), line.cursorToX(position)};
}

void width_guide::paint(const QPaintEvent& event) const {
    const QRect area = event.rect();
    QPainter painter(viewport_);
    painter.setClipRect(area);
    const QPalette& palette = edit_->palette();
    const QColor base = palette.color(QPalette::Base);
    if (base != base_ || palette.color(QPalette::Text) != text_) {
        base_ = base;
        text_ = palette.color(QPalette::Text);
        edge_ = readable_on(QColor(255, 140, 0), base);
        line_ = readable_on(blend(base, text_, 0.35), base);
    }
    // A pale shade keeps the text on it readable; the shade's lower edge is what stands out.
    const QColor marked = blend(base, QColor(255, 160, 0), 0.25);
    const QColor& edge = edge_;

    for (const placed_mark& m : placed_marks(area, &event)) {
        const QTextLayout& layout = *m.layout;
        const line_place start = place_of(m.block, layout, m.where.position);
        const int from = start.line;
        for (int i = std::max(from, 0); i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const qreal left = i == from ? start.x : line.x();
            const qreal right = line.x() + line.naturalTextWidth();
            const QRectF shade(m.origin.x() + left, m.origin.y() + line.y(), right - left, line.height());
            painter.fillRect(shade, marked);
            painter.fillRect(QRectF(shade.left(), shade.bottom() - 2, shade.width(), 2), edge);
        }
    }

    const qreal x = guide_x();
    painter.setPen(QPen(line_, 1));
    painter.drawLine(QLineF(x, area.top(), x, area.bottom() + 1));
}

}  // namespace qv
