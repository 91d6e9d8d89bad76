#pragma once
// The frame's status bar: two text panels (notices, line count), the caret's line and column,
// the Caps Lock and Kana lock states, the date and the time of day.
#include <QStatusBar>
#include <array>

class QLabel;
class QTimer;

namespace qv {

class caret_place_panel;

class status_bar : public QStatusBar {
    Q_OBJECT
public:
    explicit status_bar(QWidget* parent = nullptr);

    // The six panels are numbered 1 to 6 from the left; the caret's panel, which stands between
    // panels 2 and 3, takes no number, so that every number keeps its panel.
    QLabel* panel(int i) const { return panels_.at(i - 1); }
    void set_panel_text(int i, const QString& text);
    QString panel_text(int i) const;
    QLabel* caret_panel() const;
    void set_caret_text(const QString& text);

    // How narrow the bar may be with every panel whole; known before the bar is first shown,
    // when Qt's own layout of the bar is not made yet.
    int least_width() const;

    // Brings the lock states, date and time up to date; the bar's own timer calls it.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void fit_panels();

    QWidget* row_ = nullptr;
    std::array<QLabel*, 6> panels_{};
    caret_place_panel* caret_ = nullptr;
    QTimer* clock_ = nullptr;
};

}  // namespace qv
