#include "support/frame_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "platform/files.h"

namespace qv {

frame_fixture::frame_fixture()
    : old_xdg(qgetenv("XDG_CONFIG_HOME")),
      old_state(qgetenv("XDG_STATE_HOME")),
      had_xdg(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
      had_state(qEnvironmentVariableIsSet("XDG_STATE_HOME")) {
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    // Recovery copies too stay out of the real home.
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toLocal8Bit());
}

frame_fixture::~frame_fixture() {
    // Let the frame go without its close guard asking.
    state.quit_flag = 512;
    frame.reset();
    if (had_xdg)
        qputenv("XDG_CONFIG_HOME", old_xdg);
    else
        qunsetenv("XDG_CONFIG_HOME");
    if (had_state)
        qputenv("XDG_STATE_HOME", old_state);
    else
        qunsetenv("XDG_STATE_HOME");
}

void frame_fixture::start(const QString& command_line) {
    frame = std::make_unique<MDImain>(state, dialogs);
    frame->start_up(command_line);
    frame->offer_left_mails();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    frame->activateWindow();
}

void frame_fixture::write_bytes(const QString& name, const std::string& bytes) const {
    QVERIFY(write_file_atomic(path(name).toStdString(), bytes).ok);
}

std::string frame_fixture::read_bytes(const QString& name) const {
    std::string bytes;
    if (!read_file(path(name).toStdString(), bytes)) return "<unreadable>";
    return bytes;
}

editor_window* frame_fixture::current() const { return frame->current_editor(); }

QStringList frame_fixture::captions() const {
    QStringList out;
    for (QMdiSubWindow* sub : frame->workspace()->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden()) out << sub->windowTitle();
    return out;
}

void frame_fixture::type(const QString& text) const {
    text_control* text1 = current()->text1();
    for (QChar c : text) {
        if (c == u'\n') {
            QTest::keyClick(text1, Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            QTest::keyClicks(text1, QString(c));
        } else {
            // Beyond ASCII a key gives its text as a keyboard layout does: é is Key_Eacute.
            const int key = c.unicode() <= 0xFF ? c.toUpper().unicode() : int(Qt::Key_unknown);
            QTest::sendKeyEvent(QTest::Press, text1, Qt::Key(key), QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, text1, Qt::Key(key), QString(c), Qt::NoModifier);
        }
    }
}

}  // namespace qv
