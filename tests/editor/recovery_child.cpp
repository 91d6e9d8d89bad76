// Not a test by itself: the program's frame, typed into as in the recovery session and then
// left running until the test kills it or sends it a signal. The first argument is the mail to
// open on the command line; a second one adds a step after the typing:
//   save-file-mail  Over Write of the command-line mail, with the release of Ctrl after Ctrl+S,
//                   and every copy written before "typed" is printed;
//   large-save      "saving" is printed, then the command-line mail gets a 5 MB text and is
//                   written by Over Write;
//   lost-display    exit(1) from the event loop, as Qt's X11 plugin ends a program whose X
//                   server went away.
// or, in place of the typing, a mail opened one way and left as it was read:
//   untouched-command-line, untouched-open, untouched-text-open: the first argument, opened so;
//   untouched-restored: the copy a run before left, opened again (Yes to the offer).
#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "editor/recovery_keeper.h"
#include "editor/recovery_session.h"
#include "frame/unchosen_endings.h"
#include "support/scripted_dialogs.h"

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void make_file_mail_current(qv::MDImain& frame) {
    frame.workspace()->setActiveSubWindow(frame.editor_windows().first()->sub_window());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const char* step = argc > 2 ? argv[2] : "";
    qv::app_state state;
    qv::scripted_dialogs dialogs;
    qv::MDImain frame(state, dialogs);
    // The timers as in a real session, only quicker.
    frame.recovery().set_timings({std::chrono::milliseconds(50), std::chrono::seconds(30)});
    qv::watch_unchosen_endings(frame);
    const QString mail = QString::fromLocal8Bit(argv[1]);
    const bool untouched = std::strncmp(step, "untouched-", 10) == 0;
    const char* how = untouched ? step + 10 : "command-line";
    if (std::strcmp(how, "restored") == 0) dialogs.answers = {qv::message_answer::yes};
    frame.start_up(std::strcmp(how, "command-line") == 0 ? mail : QString());
    frame.offer_left_mails();
    dialogs.files = {mail};
    if (std::strcmp(how, "open") == 0) frame.commands().open();
    if (std::strcmp(how, "text-open") == 0) frame.commands().text_open();
    if (!frame.current_editor()) return 3;
    if (!untouched) qv::recovery_session::run(frame);
    if (std::strcmp(step, "save-file-mail") == 0) {
        make_file_mail_current(frame);
        if (!frame.commands().over_write()) return 4;
        QTest::keyRelease(frame.current_editor()->text1(), Qt::Key_Control);
        frame.recovery().write_pending();
        frame.recovery().wait_for_writes();
    } else if (std::strcmp(step, "large-save") == 0) {
        make_file_mail_current(frame);
        frame.current_editor()->text1()->set_text(qv::recovery_session::large_text());
        say("saving");
        if (!frame.commands().over_write()) return 4;
    }
    say("typed");
    if (std::strcmp(step, "lost-display") == 0) QTimer::singleShot(0, [] { std::exit(1); });
    // The copies are written by the timers, as in a real session.
    return app.exec();
}
