/*
 * Starts a real frame on scripted dialogs and gives tests short ways to open files, type and look
 * at the result. A test calls start first, since the other calls on the frame need it to exist.
 */
#include "support/frame_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/text_control.h"
#include "platform/files.h"
#include "support/typing.h"

namespace qv {

frame_fixture::frame_fixture() = default;

frame_fixture::~frame_fixture() {
    // Let the frame go without its close guard asking.
    state.quit_flag = 512;
    frame.reset();
}

void frame_fixture::start(const QString& command_line) {
    frame = std::make_unique<MDImain>(state, dialogs);
    frame->start_up(command_line);
    frame->offer_left_mails();
    // Typing and focus need a window that is really on screen, so the frame is activated only once
    // it is exposed.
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

void frame_fixture::open_file(const QString& name, const std::string& bytes, open_with how) {
    write_bytes(name, bytes);
    // The answer must be queued before the command runs, because the command asks for the file
    // name while it is running.
    dialogs.files = {path(name)};
    if (how == open_with::open)
        frame->commands().open();
    else
        frame->commands().text_open();
    dialogs.clear();
}

editor_window* frame_fixture::current() const { return frame->current_editor(); }

QStringList frame_fixture::captions() const {
    QStringList out;
    // Captions come in the order the windows were created, whichever is active; hidden windows are
    // left out.
    for (QMdiSubWindow* sub : frame->workspace()->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden()) out << sub->windowTitle();
    return out;
}

void frame_fixture::type(const QString& text) const { type_keys(current()->text1(), text); }

}  // namespace qv
