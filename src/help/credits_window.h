#pragma once
// The credits window: name and version beside credits that scroll upwards without end.
#include <QDialog>

class QLabel;
class QTimer;

namespace qv {

struct app_state;

// Object name "version".
class CreditsWindow : public QDialog {
    Q_OBJECT
public:
    explicit CreditsWindow(app_state& state);

    // One step of the scroll timer `Timer1`.
    void tick();
    // The credits label's top edge, in twips.
    int credits_top() const { return credits_top_; }

private:
    void place_credits(int top);

    app_state& state_;
    QLabel* credits_ = nullptr;
    QTimer* timer_ = nullptr;
    int credits_top_ = 0;
};

// Opens the credits window, or brings it to the front, still scrolling, when it is open already.
CreditsWindow* show_credits(app_state& state);

}  // namespace qv
