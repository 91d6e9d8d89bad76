// Not a test by itself: the program's frame, typed into as in the recovery session and then
// left running until the test kills it. The argument is the mail to open on the command line.
#include <QApplication>
#include <cstdio>

#include "editor/recovery_keeper.h"
#include "editor/recovery_session.h"
#include "support/scripted_dialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    qv::app_state state;
    qv::scripted_dialogs dialogs;
    qv::MDImain frame(state, dialogs);
    // The timers as in a real session, only quicker.
    frame.recovery().set_timings({std::chrono::milliseconds(50), std::chrono::seconds(30)});
    frame.start_up(QString::fromLocal8Bit(argv[1]));
    frame.offer_left_mails();
    if (!frame.current_editor()) return 3;
    qv::recovery_session::run(frame);
    std::printf("typed\n");
    std::fflush(stdout);
    // The copies are written by the timers, as in a real session.
    return app.exec();
}
