// The windows of a fixed size: every one the program makes, opened through its menu item, the
// splash, a message box and the CD player inside the frame.
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "cdplayer/cd_player.h"
#include "editor/file_commands.h"
#include "frame/program_windows.h"
#include "frame/start_frame.h"
#include "support/dialog_driving.h"
#include "support/frame_fixture.h"
#include "support/when_modal.h"
#include "widgets/qt_user_dialogs.h"

using namespace qv;

// Puts the program's windows on screen one after another and asks the shared check about each,
// where an empty string or list means no fault. The order counts: the splash has to be caught
// before the frame appears, the menu windows are compared by name before they are checked
// together, and the message box and the player come last.
class fixed_windows_test : public QObject {
    Q_OBJECT
private slots:
    void NoFixedWindowCanBeMaximisedOrMinimised();
};

void fixed_windows_test::NoFixedWindowCanBeMaximisedOrMinimised() {
    frame_fixture f;
    f.frame = std::make_unique<MDImain>(f.state, f.dialogs);
    // A first start shows the splash.
    start_frame(f.state, *f.frame, {});
    QWidget* splash = nullptr;
    // The wait also ends when the frame appears, so a start without a splash fails on the next
    // line with its own message.
    QTRY_VERIFY((splash = qv_test::open_window("start")) || f.frame->isVisible());
    QVERIFY2(splash, "no splash at a first start");
    QCOMPARE(qv_test::fixed_window_fault(splash), QString());
    QTRY_VERIFY_WITH_TIMEOUT(f.frame->isVisible(), 10000);

    f.frame->commands().new_mail();
    for (const char* item : qv_test::window_items) qv_test::open_through_menu(*f.frame, item);
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != f.frame.get() && w->isVisible() && !qobject_cast<QMenu*>(w)) names << w->objectName();
    names.sort();
    // Capitals sort first, so Thanks precedes common.
    QCOMPARE(names, (QStringList{"Thanks", "common", "custom", "find_", "help", "option_", "version"}));
    QCOMPARE(qv_test::fixed_window_faults(*f.frame), QStringList());

    // Stays if the callback never runs, so a box that never appeared cannot pass.
    QString box_fault = QStringLiteral("<no message box>");
    // Set up beforehand, because the modal box holds message() until this closes it.
    when_modal([&](QWidget* box) {
        box_fault = qv_test::fixed_window_fault(box);
        box->close();
    });
    qt_user_dialogs real;
    real.message(QStringLiteral("Cannot Over Write!"), message_buttons::ok, message_icon::none);
    QCOMPARE(box_fault, QString());

    start_cd_player(*f.frame);
    QMdiSubWindow* player = f.frame->findChild<QMdiSubWindow*>(QStringLiteral("Audio_window"));
    QVERIFY(player);
    QCOMPARE(qv_test::fixed_window_fault(player), QString());
}

QTEST_MAIN(fixed_windows_test)
#include "fixed_windows_test.moc"
