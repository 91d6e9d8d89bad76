#pragma once
// The line width made visible in a text control as the user types: a thin vertical line at the
// Width column, and a pale background under the part of every line that Width will move to a
// new line. It paints under the text, in the control's own paint event, and measures only the
// lines being painted, each no further than Width's first break in it.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QTextBlock>
#include <vector>

class QPaintEvent;
class QTextLayout;
class QTextLine;

namespace qv {

class text_control;

class width_guide : public QObject {
    Q_OBJECT
public:
    // Lives as long as the control; shown at 60 columns until told otherwise.
    explicit width_guide(text_control* edit);

    void set_width(int columns);
    int width() const { return width_; }
    void set_shown(bool on);
    bool shown() const { return shown_; }
    // Whether the shading follows Width's line-break rules.
    void set_line_rules(bool on);

    // Where the guide stands in the control's viewport: W half-width advances of the control's
    // font (the advance of "0") from the start of a line. With a font whose double-byte glyphs
    // are not two half-width advances wide, a line of double-byte characters ends elsewhere.
    qreal guide_x() const;

    // A line that Width will break: its block, and the position in the block of the first
    // character that Width moves to a new line.
    struct mark {
        int block;
        int position;
        bool operator==(const mark&) const = default;
    };
    // The marks of the lines that lie in `area` of the viewport, as painting draws them; none
    // while the guide is hidden.
    std::vector<mark> marks_in(const QRect& area) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct placed_mark {
        mark where;
        QTextBlock block;
        const QTextLayout* layout;
        QPointF origin;  // the layout's origin in the viewport
    };
    // While the viewport paints, `painting` is its event.
    std::vector<placed_mark> placed_marks(const QRect& area, const QPaintEvent* painting = nullptr) const;
    void paint(const QPaintEvent& event) const;
    // The screen line of a position of the block, and its x on it (QTextLine::cursorToX).
    struct line_place {
        int line;
        qreal x;
    };
    line_place place_of(const QTextBlock& block, const QTextLayout& layout, int position) const;

    text_control* edit_;
    QWidget* viewport_;
    // The colours drawn on the last background, worked out again only when it changes.
    mutable QColor base_, text_, edge_, line_;
    // The places measured on the lines last painted (the shading's starts, the top line's start):
    // measuring one shapes its line's text again, which the control does itself to draw it, and
    // most lines are painted again unchanged.
    struct known_start {
        int block, revision, position, lines;
        qreal width, natural_width;  // of the first line: they stand for the wrapping and the font
        line_place place;
    };
    mutable std::vector<known_start> known_starts_;
    // The advance of "0" in the font last painted with, measured again only when it changes.
    mutable QFont digit_font_;
    mutable qreal digit_advance_ = 0;
    int width_ = 60;
    bool shown_ = true;
    bool line_rules_ = false;
};

}  // namespace qv
