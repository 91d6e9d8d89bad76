#pragma once
// The frame's status bar: two text panels (notices, line count), the Caps Lock and Kana lock
// states, the date and the time of day.
#include <QStatusBar>
#include <array>

class QLabel;
class QTimer;

namespace qv {

class status_bar : public QStatusBar {
    Q_OBJECT
public:
    explicit status_bar(QWidget* parent = nullptr);

    // Panels are numbered 1 to 6 from the left.
    QLabel* panel(int i) const { return panels_.at(i - 1); }
    void set_panel_text(int i, const QString& text);
    QString panel_text(int i) const;

    // Brings the lock states, date and time up to date; the bar's own timer calls it.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void fit_line_count_panel();

    std::array<QLabel*, 6> panels_{};
    std::array<int, 6> designed_widths_{};
    QTimer* clock_ = nullptr;
};

}  // namespace qv
