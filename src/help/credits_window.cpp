/*
 * Shows the program's name and version on black beside a long label that a 100 ms timer moves
 * upwards. The constructor builds the labels, puts the scroll at its start and starts the timer;
 * from then on tick does the work and place_credits alone moves the label. The place is kept in
 * the window, but the count that decides when to start again lives in the shared app_state, which
 * must therefore outlive the window.
 */
#include "help/credits_window.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "help/credits_text.h"
#include "state/app_state.h"
#include "widgets/form_controls.h"
#include "widgets/geometry.h"
#include "widgets/gothic_font.h"
#include "widgets/program_version.h"
#include "widgets/show_once.h"
#include "widgets/twips_rect.h"
#include "widgets/window_setup.h"

namespace qv {
namespace {

constexpr int credits_left = 1920;
constexpr int credits_step = 20;     // twips a tick: 200 twips a second
// The count starts at 1, so the 309th tick reaches 310, about 30.9 seconds after the start.
constexpr int credits_restart = 310;  // the count at which the scroll starts again

}  // namespace

CreditsWindow::CreditsWindow(app_state& state)
    : QDialog(nullptr, fixed_window_flags | Qt::Tool), state_(state) {
    set_up_window(this, {"version", 5340, 1950});
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setAutoFillBackground(true);

    QLabel* name = make_label(this, "Label2", twips_rect(240, 240, 1455, 375));
    name->setFont(gothic_font(14.25));
    name->setAlignment(Qt::AlignCenter);
    QLabel* version = make_label(this, "Label3", twips_rect(120, 600, 1695, 495));
    version->setAlignment(Qt::AlignCenter);
    credits_ = make_label(this, "Label1", twips_rect(credits_left, 0, 3375, 7455));
    QFont credits_font = gothic_font(9.75);
    credits_font.setItalic(true);
    credits_->setFont(credits_font);
    credits_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    credits_->setWordWrap(true);
    QPushButton* ok = make_button(this, "Command1", QStringLiteral("OK!"), twips_rect(480, 1440, 975, 375));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    // The button keeps the desktop's own colours on the black window.
    ok->setPalette(QPalette());

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &CreditsWindow::tick);

    // The count may still hold what an earlier window left in it; place and count must start
    // together, or the first round would end too soon.
    state_.credits_tick = 1;
    place_credits(0);
    name->setText(QStringLiteral("Quondelvane"));
    version->setText(QStringLiteral("Version\n") + program_version);
    fit_text(name);
    fit_text(version);
    credits_->setText(label_text(build_credits_text()));
    fit_text(credits_);
    timer_->start();
}

void CreditsWindow::tick() {
    // The place is summed in twips and turned into pixels only for the move, so rounding errors do
    // not add up from tick to tick.
    place_credits(credits_top_ - credits_step);
    ++state_.credits_tick;
    if (state_.credits_tick >= credits_restart) {
        state_.credits_tick = 1;
        // The 309th tick has just put the top at -6180; it goes back to 0 within the same call, so
        // -6160 is the last place that stays until the next tick.
        place_credits(0);
    }
}

void CreditsWindow::place_credits(int top) {
    credits_top_ = top;
    // NOTE: twips() truncates towards zero, which would round tops above and below 0 unevenly.
    const int pixels = top >= 0 ? twips(top) : -twips(-top);
    credits_->move(twips(credits_left), pixels);
}

CreditsWindow* show_credits(app_state& state) {
    static QPointer<CreditsWindow> window;
    return show_once(window, [&state] { return new CreditsWindow(state); });
}

}  // namespace qv
