// Not a test by itself: the program's frame under a Wayland compositor, started as the program
// starts. It opens every window through its menu, asks each fixed one to be maximised as Qt's
// title bar does, shows the lock panels as far as it can tell, keeps the frame's place, types
// into a new mail, says "typed" and the folder of the recovery copies, and then runs until the
// compositor goes. A line "FAIL ..." and status 1 say what went wrong before that. With
// QV_SHOTS set, each window is grabbed there.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "formats/conf_file.h"
#include "frame/program_windows.h"
#include "frame/start_frame.h"
#include "frame/status_bar.h"
#include "platform/files.h"
#include "platform/keyboard_lamps.h"
#include "platform/support_dir.h"
#include "recovery/recovery_dir.h"
#include "support/frame_fixture.h"
#include "support/typing.h"
#include "widgets/qt_user_dialogs.h"

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

int fail(const QString& why) {
    say(QStringLiteral("FAIL ") + why);
    return 1;
}

bool wait_until(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

void grab(QWidget* w, const QString& name) {
    const QString shots = qEnvironmentVariable("QV_SHOTS");
    if (!shots.isEmpty()) w->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != u"wayland") return fail(QStringLiteral("not on Wayland"));
    qv::frame_fixture f;
    // The place a run under X11 left: the frame keeps it, as Wayland never says where it is.
    std::filesystem::create_directories(qv::support_file(qv::conf_file_name).parent_path());
    if (!qv::write_file_atomic(qv::support_file(qv::conf_file_name), "frame_geometry=120,140,600,420\n"))
        return fail(QStringLiteral("cannot write the conf"));
    f.frame = std::make_unique<qv::MDImain>(f.state, f.dialogs);
    qv::start_frame(f.state, *f.frame, {});
    if (!wait_until([&] { return f.frame->isVisible() && f.frame->windowHandle()->isExposed(); }))
        return fail(QStringLiteral("the frame did not come up"));
    if (QGuiApplication::desktopFileName() != QLatin1String(qv::desktop_file_name))
        return fail(QStringLiteral("app id ") + QGuiApplication::desktopFileName());
    grab(f.frame.get(), QStringLiteral("frame"));

    // No X server to ask: the keyboards' lamps, or a dimmed panel that says it cannot tell.
    f.frame->status()->refresh();
    for (auto [panel, lamp] : {std::pair{3, "capslock"}, std::pair{4, "kana"}}) {
        const std::optional<bool> lit = qv::keyboard_lamp(lamp);
        const QLabel* shown = f.frame->status()->panel(panel);
        if (shown->isEnabled() != lit.value_or(false) || shown->toolTip().isEmpty() != lit.has_value())
            return fail(shown->text() + QStringLiteral(" panel: ") + shown->toolTip());
    }

    // The compositor has answered what was asked before: a window of its own shows. A fixed
    // window that took a maximised size it cannot have would have ended the program by then.
    auto answered = [] {
        QWidget probe;
        probe.resize(40, 40);
        probe.show();
        return wait_until([&] { return probe.windowHandle()->isExposed(); });
    };

    f.frame->commands().new_mail();
    for (const char* item : qv_test::window_items) {
        qv_test::open_through_menu(*f.frame, item);
        QWidget* w = QApplication::activeWindow();
        if (!wait_until([&] {
                w = nullptr;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top != f.frame.get() && top->isVisible() && !qobject_cast<QMenu*>(top) &&
                        top->windowHandle() && top->windowHandle()->isExposed())
                        w = top;
                return w != nullptr;
            }))
            return fail(QStringLiteral("no window from ") + QLatin1String(item));
        grab(w, QLatin1String(item));
        const QSize size = w->size();
        if (const QString fault = qv_test::fixed_window_fault(w); !fault.isEmpty()) return fail(fault);
        if (!answered()) return fail(QStringLiteral("no answer"));
        // It may take the maximised size for a moment; it comes back to its own.
        if (!wait_until([&] { return w->isVisible() && !w->isMaximized() && w->size() == size; }))
            return fail(w->objectName() + QStringLiteral(" after maximise"));
        w->close();
        if (!wait_until([&] { return !w->isVisible(); })) return fail(w->objectName() + QStringLiteral(" stays open"));
    }
    // A message box fixes its size only as it shows.
    QString box_fault = QStringLiteral("no message box");
    QTimer box_watch;
    QObject::connect(&box_watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
        box_watch.stop();
        const QSize size = box->size();
        box_fault = qv_test::fixed_window_fault(box);
        if (box_fault.isEmpty() && !(answered() && wait_until([&] { return !box->isMaximized() && box->size() == size; })))
            box_fault = QStringLiteral("message box after maximise");
        grab(box, QStringLiteral("message"));
        box->close();
    });
    box_watch.start(20);
    qv::qt_user_dialogs real;
    real.message(QStringLiteral("Cannot Over Write!"), qv::message_buttons::ok, qv::message_icon::none);
    if (!box_fault.isEmpty()) return fail(box_fault);
    say(QStringLiteral("dialogs opened and closed"));

    // The size the user gave is kept; the place stays where it was last known.
    f.frame->resize(700, 480);
    if (!wait_until([&] { return f.frame->width() == 700; })) return fail(QStringLiteral("no resize"));
    f.frame->end_unasked();
    std::string conf;
    (void)qv::read_file(qv::support_file(qv::conf_file_name), conf);
    const qv::ProgramConf kept = qv::read_conf(conf);
    if (!kept.frame_place) return fail(QStringLiteral("no place kept"));
    say(QStringLiteral("place %1,%2,%3,%4")
            .arg(kept.frame_place->left)
            .arg(kept.frame_place->top)
            .arg(kept.frame_place->width)
            .arg(kept.frame_place->height));

    qv::type_keys(f.current()->text1(), QStringLiteral("typed under Wayland"));
    std::filesystem::path folder;
    if (!qv::make_recovery_folder(folder)) return fail(QStringLiteral("no recovery folder"));
    say(QStringLiteral("typed ") + QString::fromStdString(folder.string()));
    return app.exec();
}
