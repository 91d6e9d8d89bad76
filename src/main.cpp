#include <QApplication>
#include <QLocale>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/instance_host.h"
#include "frame/mdi_main.h"
#include "frame/start_frame.h"
#include "frame/unchosen_endings.h"
#include "platform/command_line.h"
#include "platform/support_dir.h"
#include "state/app_state.h"
#include "widgets/gothic_font.h"
#include "widgets/program_icon.h"
#include "widgets/qt_text.h"
#include "widgets/qt_user_dialogs.h"

int main(int argc, char* argv[]) {
    // --help and --version need no display: answered before Qt looks for one.
    if (const auto answer = qv::information_request(argc, argv))
        return std::fputs(answer->c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    // Qt takes its own options out of the arguments it sees; a "--" ends them, and what
    // follows it never reaches Qt, so a file named "-reverse" stays a file name.
    const int before_dash = qv::toolkit_argc(argc, argv);
    std::vector<std::string> after_dash(argv + std::min(before_dash + 1, argc), argv + argc);
    int qt_argc = before_dash;
    QApplication app(qt_argc, argv);
    // What is left after the program's name is the path of a mail, its parts joined by single
    // blanks, or the paths of several; their bytes are kept, whatever the locale makes of them.
    std::vector<std::string> rest(argv + 1, argv + qt_argc);
    rest.insert(rest.end(), after_dash.begin(), after_dash.end());
    QStringList mails;
    for (const std::u16string& mail : qv::command_line_mails(rest)) mails << qv::to_qstring(mail);
    // A frame of this user on this display takes the mails, and this start has done its work.
    qv::instance_claim claim = qv::claim_display(mails);
    if (claim.handed) return 0;
    // This frame opens its mails itself; a later start's go to another frame or to its own, and
    // the reason stands in the terminal for whoever wonders why.
    if (!claim.listener && !claim.why.empty() && claim.why != "another frame listens")
        std::fprintf(stderr, "quondelvane: later starts cannot hand their mails to this frame: %s\n", claim.why.c_str());
    qv::use_gothic_for_program_windows();
    app.setWindowIcon(qv::program_icon());
    qv::install_qt_translations(QLocale());
    qv::app_state state;
    qv::qt_user_dialogs dialogs;
    if (qv::home_dir().empty()) {
        // Settings, address book and the copies of unsaved mails would lie where another user
        // can read and replace them.
        const QString text = QStringLiteral("Quondelvane has no folder of its own: HOME is not set, and /tmp/quondelvane-%1 "
                                            "belongs to someone else. Set HOME and start it again.")
                                 .arg(::geteuid());
        std::fprintf(stderr, "%s\n", qPrintable(text));
        dialogs.message(text, qv::message_buttons::ok, qv::message_icon::exclamation);
        return 1;
    }
    // A big mail takes longer to read than the frame to build: both at once.
    std::future<qv::mail_read> ahead = qv::read_ahead(mails);
    qv::MDImain frame(state, dialogs);
    qv::watch_unchosen_endings(frame);
    qv::start_frame(state, frame, mails, std::move(claim.listener), std::move(ahead));
    return app.exec();
}
