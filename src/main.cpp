#include <QApplication>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/mdi_main.h"
#include "frame/splash_window.h"
#include "frame/unchosen_endings.h"
#include "platform/command_line.h"
#include "state/app_state.h"
#include "widgets/gothic_font.h"
#include "widgets/program_icon.h"
#include "widgets/qt_text.h"
#include "widgets/qt_user_dialogs.h"

int main(int argc, char* argv[]) {
    // Qt takes its own options out of the arguments it sees; a "--" ends them, and what
    // follows it never reaches Qt, so a file named "-reverse" stays a file name.
    const int before_dash = qv::toolkit_argc(argc, argv);
    std::vector<std::string> after_dash(argv + std::min(before_dash + 1, argc), argv + argc);
    int qt_argc = before_dash;
    QApplication app(qt_argc, argv);
    qv::register_gothic_substitutes();
    app.setWindowIcon(qv::program_icon());
    qv::install_qt_translations(QLocale());
    qv::app_state state;
    qv::qt_user_dialogs dialogs;
    qv::MDImain frame(state, dialogs);
    qv::watch_unchosen_endings(frame);
    // What is left after the program's name is the path of a mail, its parts joined by single
    // blanks; its bytes are kept, whatever the locale makes of them.
    std::vector<std::string> rest(argv + 1, argv + qt_argc);
    rest.insert(rest.end(), after_dash.begin(), after_dash.end());
    const QString command_line = qv::to_qstring(qv::command_line_text(rest));
    qv::show_splash(state, [&frame, command_line] {
        frame.start_up(command_line);
        // The splash closes itself as this returns; the question comes after that.
        QTimer::singleShot(0, &frame, &qv::MDImain::offer_left_mails);
    });
    return app.exec();
}
