#include <QApplication>
#include <QStringList>

#include "frame/mdi_main.h"
#include "frame/splash_window.h"
#include "state/app_state.h"
#include "widgets/gothic_font.h"
#include "widgets/program_icon.h"
#include "widgets/qt_user_dialogs.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    qv::register_gothic_substitutes();
    app.setWindowIcon(qv::program_icon());
    qv::app_state state;
    qv::qt_user_dialogs dialogs;
    qv::MDImain frame(state, dialogs);
    // QApplication has taken its own options out of argv; what is left after the program's
    // name is the path of a mail, its parts joined by single blanks.
    QStringList rest;
    for (int i = 1; i < argc; ++i) rest << QString::fromLocal8Bit(argv[i]);
    const QString command_line = rest.join(u' ');
    qv::show_splash(state, [&frame, command_line] { frame.start_up(command_line); });
    return app.exec();
}
