// Not a test: shows one of the help, about, credits or splash windows and keeps it on screen,
// for screenshots under Xvfb. Usage: help_showcase help-links|help-text TOPIC|help-addition N|thanks|credits TICKS|splash TICKS|icon FILE
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "frame/splash_window.h"
#include "help/about_box.h"
#include "help/credits_window.h"
#include "help/help_window.h"
#include "state/app_state.h"
#include "widgets/gothic_font.h"
#include "widgets/program_icon.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    qv::register_gothic_substitutes();
    app.setWindowIcon(qv::program_icon());
    qv::app_state state;
    const std::string what = argc > 1 ? argv[1] : "help-links";
    if (what == "icon" && argc > 2) {
        // The icon at the sizes it is drawn, side by side, each also enlarged 4 times.
        QPixmap sheet(16 + 32 + 48 + 256 + 16 * 4 + 32 * 4 + 70, 256);
        sheet.fill(Qt::lightGray);
        QPainter painter(&sheet);
        int x = 0;
        for (int size : {16, 32, 48, 256}) {
            painter.drawPixmap(x, 0, qv::program_icon().pixmap(size, size));
            x += size + 10;
        }
        for (int size : {16, 32}) {
            painter.drawPixmap(QRect(x, 0, size * 4, size * 4), qv::program_icon().pixmap(size, size));
            x += size * 4 + 10;
        }
        painter.end();
        return sheet.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (what == "help-links") {
        qv::show_help(state);
    } else if (what == "help-text") {
        qv::show_help(state)->choose_topic(static_cast<int16_t>(argc > 2 ? std::atoi(argv[2]) : 2));
    } else if (what == "help-addition") {
        qv::show_help(state)->choose_addition(argc > 2 ? std::atoi(argv[2]) : 1);
    } else if (what == "thanks") {
        qv::show_thanks();
    } else if (what == "credits") {
        qv::CreditsWindow* credits = qv::show_credits(state);
        const int ticks = argc > 2 ? std::atoi(argv[2]) : 0;
        for (int i = 0; i < ticks; ++i) credits->tick();
    } else if (what == "splash") {
        auto* splash = new qv::SplashWindow(state, [] {});
        splash->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
        const int upto = argc > 2 ? std::atoi(argv[2]) : 12;
        for (int i = 0; i < upto; ++i) splash->tick();
        splash->show();
    }
    return app.exec();
}
