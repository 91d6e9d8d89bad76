#pragma once
// The splash window: the program's name slides through a label, then the frame appears.
#include <QWidget>

#include <functional>

class QCloseEvent;
class QLabel;
class QTimer;

namespace qv {

struct app_state;

// Object name "start". Its timer `Timer1` starts as the window is built.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    // `show_frame` shows the frame window and runs the program's start-up; it is called once,
    // on the 29th tick, and the splash closes after it.
    SplashWindow(app_state& state, std::function<void()> show_frame);

    // One tick of `Timer1`.
    void tick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    app_state& state_;
    std::function<void()> show_frame_;
    QLabel* name_ = nullptr;
    QTimer* timer_ = nullptr;
    bool finished_ = false;
};

// Shows the splash at process start; it deletes itself once it has closed.
SplashWindow* show_splash(app_state& state, std::function<void()> show_frame);

}  // namespace qv
