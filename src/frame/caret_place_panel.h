#pragma once
// The status bar's panel for the caret's line and column. It changes with every key, so it
// paints its text from glyphs measured once for its font, instead of laying the text out at
// every paint as a label does, and fills its own background, so that a new place repaints the
// panel alone and not the bar and the window behind it. It is still a label to everything
// else: its text, its frame and what it offers a screen reader are the label's.
#include <QLabel>
#include <QRawFont>
#include <array>

namespace qv {

class caret_place_panel : public QLabel {
public:
    explicit caret_place_panel(QWidget* parent = nullptr);

    // The width `text` takes in the panel's font, from the measured glyphs; a negative number
    // when the text has a character they do not hold.
    qreal text_width(const QString& text) const;
    // The panel's width that shows `text` whole, with room on both sides for the ink a glyph
    // puts past its advance: ink that reaches the edges is cut, and the cut costs more than the
    // rest of the painting.
    int width_for(const QString& text) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The characters a place is written in.
    static constexpr char16_t measured_characters[] = u"0123456789:";
    static constexpr int measured_count = sizeof measured_characters / sizeof(char16_t) - 1;
    struct glyph {
        quint32 index = 0;
        qreal advance = 0;
    };
    bool measure() const;
    // The measured glyph of a character; null for any other.
    const glyph* glyph_of(QChar c) const;

    // Measured when first needed, for the font the panel has then.
    mutable enum class measured { not_yet, yes, cannot } state_ = measured::not_yet;
    mutable QRawFont font_;
    mutable std::array<glyph, measured_count> glyphs_{};
    // Where the measured glyphs put ink, from their origin on the base line: above, below, and
    // before the first and past the last advance.
    mutable qreal ink_above_ = 0, ink_below_ = 0, ink_before_ = 0, ink_after_ = 0;
};

}  // namespace qv
