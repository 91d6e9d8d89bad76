// Not a test: the splash, the about box and the help window side by side, for screenshots under
// Xvfb, in the desktop's palette or (QV_DARK=1) a dark one as a dark desktop theme gives it.
// Run with QT_SCALE_FACTOR=2 to see them on a screen at 2×.
#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>

#include "frame/splash_window.h"
#include "help/about_box.h"
#include "help/help_window.h"
#include "state/app_state.h"
#include "support/dark_palette.h"
#include "widgets/gothic_font.h"
#include "widgets/program_icon.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIntValue("QV_DARK") == 1) {
        app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette dark = qv::dark_palette();
        dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
        app.setPalette(dark);
    }
    qv::register_gothic_substitutes();
    app.setWindowIcon(qv::program_icon());
    qv::app_state state;
    auto* splash = new qv::SplashWindow(state, [] {});
    splash->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
    for (int i = 0; i < 12; ++i) splash->tick();
    splash->show();
    splash->move(10, 10);
    qv::show_thanks()->move(10, splash->frameGeometry().bottom() + 20);
    qv::show_help(state)->move(splash->frameGeometry().right() + 20, 10);
    return app.exec();
}
