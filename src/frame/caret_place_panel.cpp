#include "frame/caret_place_panel.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace qv {

caret_place_panel::caret_place_panel(QWidget* parent) : QLabel(parent) {
    // An opaque panel is repainted alone: Qt paints nothing behind a widget that fills itself.
    setAutoFillBackground(true);
}

bool caret_place_panel::measure() const {
    state_ = measured::cannot;
    const QFont shown(font(), this);  // in the resolution the panel is painted at
    // Spacing, case and lines drawn with the text are the text layout's work.
    if (shown.letterSpacing() != 0 || shown.wordSpacing() != 0 || shown.capitalization() != QFont::MixedCase ||
        shown.underline() || shown.overline() || shown.strikeOut())
        return false;
    font_ = QRawFont::fromFont(shown);
    if (!font_.isValid()) return false;
    const QList<quint32> indexes =
        font_.glyphIndexesForString(QString::fromUtf16(measured_characters, measured_count));
    if (indexes.size() != measured_count) return false;
    const QList<QPointF> advances = font_.advancesForGlyphIndexes(indexes);
    if (advances.size() != measured_count) return false;
    ink_above_ = ink_below_ = ink_before_ = ink_after_ = 0;
    for (int i = 0; i < measured_count; ++i) {
        if (indexes[i] == 0) return false;  // the font has no such glyph: another font would draw it
        glyphs_[static_cast<size_t>(i)] = {indexes[i], advances[i].x()};
        // A pixel more on every side for the smoothing of the glyph's edges.
        const QRectF ink = font_.boundingRect(indexes[i]).adjusted(-1, -1, 1, 1);
        ink_above_ = std::max(ink_above_, -ink.top());
        ink_below_ = std::max(ink_below_, ink.bottom());
        ink_before_ = std::max(ink_before_, -ink.left());
        ink_after_ = std::max(ink_after_, ink.right() - advances[i].x());
    }
    state_ = measured::yes;
    return true;
}

const caret_place_panel::glyph* caret_place_panel::glyph_of(QChar c) const {
    if (c >= u'0' && c <= u'9') return &glyphs_[c.unicode() - u'0'];
    if (c == u':') return &glyphs_[10];
    return nullptr;
}

qreal caret_place_panel::text_width(const QString& text) const {
    if (state_ == measured::not_yet) measure();
    if (state_ != measured::yes) return -1;
    qreal width = 0;
    for (const QChar c : text) {
        const glyph* g = glyph_of(c);
        if (!g) return -1;
        width += g->advance;
    }
    return width;
}

int caret_place_panel::width_for(const QString& text) const {
    const qreal measured = text_width(text);
    const int contents =
        measured >= 0 ? qCeil(measured + 2 * std::max(ink_before_, ink_after_)) : fontMetrics().horizontalAdvance(text);
    return width() - contentsRect().width() + 2 * margin() + contents;
}

void caret_place_panel::paintEvent(QPaintEvent* event) {
    const QString shown = text();
    const int m = margin();
    const QRect r = contentsRect().adjusted(m, m, -m, -m);
    const qreal width = text_width(shown);
    const qreal height = font_.ascent() + font_.descent();
    // Anything the measured glyphs do not cover, the label draws as it would.
    if (width < 0 || textFormat() != Qt::PlainText || alignment() != Qt::AlignCenter ||
        layoutDirection() != Qt::LeftToRight || !isEnabled()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!contentsRect().contains(event->rect())) drawFrame(&painter);
    if (shown.isEmpty()) return;
    // Placed as the label's centred text is: the line's box centred in the rectangle, each glyph
    // one advance after the one before, on the line's base.
    const QRectF line(r.x() + (r.width() - width) / 2, r.y() + (r.height() - height) / 2, width, height);
    const QPointF origin(line.x(), line.y() + font_.ascent());
    // The label cuts its text at its edges when the line is taller or wider than the panel, as
    // the line of a larger font is; only ink that reaches them needs the cut, which costs.
    const QRectF ink(origin.x() - ink_before_, origin.y() - ink_above_, width + ink_before_ + ink_after_,
                     ink_above_ + ink_below_);
    if (!QRectF(r).contains(line) && !QRectF(r).contains(ink)) painter.setClipRect(r, Qt::IntersectClip);
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(shown.size());
    positions.reserve(shown.size());
    qreal x = 0;
    for (const QChar c : shown) {
        const glyph* g = glyph_of(c);
        indexes.push_back(g->index);
        positions.push_back(QPointF(x, 0));
        x += g->advance;
    }
    QGlyphRun run;
    run.setRawFont(font_);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    painter.drawGlyphRun(origin, run);
}

void caret_place_panel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) state_ = measured::not_yet;
    QLabel::changeEvent(event);
}

bool caret_place_panel::event(QEvent* event) {
    // Another screen may paint at another resolution.
    if (event->type() == QEvent::ScreenChangeInternal) state_ = measured::not_yet;
    return QLabel::event(event);
}

}  // namespace qv
