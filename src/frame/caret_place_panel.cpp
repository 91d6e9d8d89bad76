#include "frame/caret_place_panel.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>

namespace qv {

caret_place_panel::caret_place_panel(QWidget* parent) : QLabel(parent) {
    // An opaque panel is repainted alone: Qt paints nothing behind a widget that fills itself.
    setAutoFillBackground(true);
}

bool caret_place_panel::measure() {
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
    for (int i = 0; i < measured_count; ++i) {
        if (indexes[i] == 0) return false;  // the font has no such glyph: another font would draw it
        glyphs_[static_cast<size_t>(i)] = {indexes[i], advances[i].x()};
    }
    state_ = measured::yes;
    return true;
}

const caret_place_panel::glyph* caret_place_panel::glyph_of(QChar c) const {
    if (c >= u'0' && c <= u'9') return &glyphs_[c.unicode() - u'0'];
    if (c == u':') return &glyphs_[10];
    return nullptr;
}

qreal caret_place_panel::text_width(const QString& text) {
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
    const QRectF box(r.x() + (r.width() - width) / 2, r.y() + (r.height() - height) / 2, width, height);
    // A font taller than the panel is cut at its edges, as the label cuts it.
    if (!QRectF(r).contains(box)) painter.setClipRect(r, Qt::IntersectClip);
    const QPointF origin(box.x(), box.y() + font_.ascent());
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
