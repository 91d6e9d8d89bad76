#include "frame/splash_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QTextOption>
#include <QTimer>

#include <utility>

#include "state/app_state.h"
#include "widgets/form_controls.h"
#include "widgets/geometry.h"
#include "widgets/gothic_font.h"
#include "widgets/maker_line.h"
#include "widgets/program_version.h"
#include "widgets/program_icon.h"
#include "widgets/readable_colours.h"
#include "widgets/qt_text.h"
#include "widgets/twips_rect.h"
#include "widgets/window_setup.h"

namespace qv {
namespace {

constexpr std::u16string_view program_name = u"Quondelvane";
constexpr int hold_tick = 13;
constexpr int last_tick = 29;

// Frame n (1 to 23) is the eleven characters from the n-th of eleven blanks, the name and eleven
// blanks; 24 to 28 are blank too; 29 and 30 stay empty.
void store_splash_frames(app_state& state) {
    const std::u16string blanks(program_name.size(), u' ');
    const std::u16string strip = blanks + std::u16string(program_name) + blanks;
    for (int n = 1; n <= 28; ++n) {
        state.splash_frames[n] =
            n <= 23 ? strip.substr(static_cast<size_t>(n - 1), program_name.size()) : blanks;
    }
}

// Holds the full name on show. A count of empty steps rather than a time; the volatile counter
// keeps the compiler from dropping the loop.
void hold_name() {
    for (int pass = 1; pass <= 40; ++pass) {
        volatile int step = 1;
        while (step <= 30000) step = step + 1;
    }
}

// NOTE: Qt leaves trailing blanks out when it centres a line, so the name would shrink where it
// stands instead of sliding out to the left; this label counts them.
class frame_label : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QTextOption option(Qt::AlignCenter);
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(contentsRect()), text(), option);
    }
};

}  // namespace

SplashWindow::SplashWindow(app_state& state, std::function<void()> show_frame)
    : QWidget(nullptr, fixed_window_flags & ~Qt::WindowCloseButtonHint),
      state_(state),
      show_frame_(std::move(show_frame)) {
    set_up_window(this, {"start", 3150, 1200, 11.25});

    name_ = new frame_label(this);
    name_->setObjectName(QStringLiteral("Label1"));
    name_->setTextFormat(Qt::PlainText);
    name_->setGeometry(twips_rect(600, 120, 1935, 375));
    name_->setFont(gothic_font(14.25));
    name_->setAlignment(Qt::AlignCenter);
    name_->setText(to_qstring(program_name));  // the widest frame, to fit the font to
    fit_text(name_);
    name_->clear();
    QLabel* version = make_label(this, "Label3", twips_rect(120, 600, 2895, 255));
    version->setFont(gothic_font(9.75));
    version->setAlignment(Qt::AlignCenter);
    // Black and blue as designed, where they read on the window; a dark desktop gets them lighter.
    const QColor back = palette().color(QPalette::Window);
    QPalette black = version->palette();
    black.setColor(QPalette::WindowText, readable_text_on(Qt::black, back));
    version->setPalette(black);
    version->setText(QStringLiteral("Ver. ") + program_version);
    fit_text(version);
    QLabel* makers = make_label(this, "Label2", twips_rect(120, 840, 2895, 255));
    makers->setAlignment(Qt::AlignCenter);
    QPalette blue = makers->palette();
    blue.setColor(QPalette::WindowText, readable_text_on(Qt::blue, back));
    makers->setPalette(blue);
    makers->setText(maker_line());
    fit_text(makers);
    make_icon_picture(this, "Image1", twips_rect(120, 120, 480, 480));
    make_icon_picture(this, "Image2", twips_rect(2520, 120, 480, 480));

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &SplashWindow::tick);

    store_splash_frames(state_);
    timer_->start();
}

void SplashWindow::tick() {
    if (finished_) return;
    ++state_.splash_tick;
    const int tick = state_.splash_tick;
    if (tick == hold_tick) {
        name_->setText(to_qstring(program_name));
        hold_name();
    }
    const bool has_frame = tick >= 1 && tick < static_cast<int>(state_.splash_frames.size());
    name_->setText(has_frame ? to_qstring(state_.splash_frames[tick]) : QString());
    if (tick >= last_tick) {
        // The timer stops before the start-up runs: a message box there runs its own event loop,
        // and further ticks must not show the frame a second time.
        finished_ = true;
        timer_->stop();
        if (show_frame_) show_frame_();
        close();
    }
}

void SplashWindow::closeEvent(QCloseEvent* event) {
    // Nobody closes the splash but the splash itself, once the frame is up.
    if (finished_) event->accept();
    else event->ignore();
}

SplashWindow* show_splash(app_state& state, std::function<void()> show_frame) {
    auto* splash = new SplashWindow(state, std::move(show_frame));
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return splash;
}

}  // namespace qv
