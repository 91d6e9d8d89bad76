#include "frame/file_drops.h"

#include <QApplication>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QSysInfo>

#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "formats/uri_list.h"
#include "frame/mdi_main.h"
#include "platform/files.h"
#include "widgets/qt_text.h"

namespace qv {

namespace {

// NOTE: one filter for the whole application, since the drop lands on whichever widget under it
// takes drops (a mail's text, else the frame itself) and the mail's text would take a file
// manager's drag as text: it carries the path as text/plain beside the list.
class file_drop_filter : public QObject {
public:
    explicit file_drop_filter(MDImain& frame) : QObject(&frame), frame_(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !(widget == &frame_ || in_mail_window(widget))) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        // The list is read once, as the drag comes in; each move over the frame asks no more of
        // the program that drags.
        if (type == QEvent::DragEnter) files_ = dropped_files(*drop->mimeData());
        if (files_.isEmpty()) return false;
        // Never a move: the file manager would take the file away once it is opened here.
        const Qt::DropActions possible = drop->possibleActions();
        if (!(possible & (Qt::CopyAction | Qt::LinkAction))) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(possible & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
        drop->accept();
        if (type == QEvent::Drop) {
            // Opened once the drop is over: opening may ask questions, and the program that
            // dragged waits until the drop is answered.
            QMetaObject::invokeMethod(this, [this, files = files_] { open_in_turn(files); }, Qt::QueuedConnection);
            files_.clear();
        }
        return true;
    }

private:
    // The frame's other windows (the CD player) take the files dropped on them themselves.
    static bool in_mail_window(QWidget* widget) {
        for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
            if (qobject_cast<editor_window*>(w)) return true;
        return false;
    }

    void open_in_turn(const QList<QString>& files) {
        for (const QString& path : files)
            if (!frame_.commands().open_path(path)) break;  // the limit was told once
    }

    MDImain& frame_;
    QList<QString> files_;
};

}  // namespace

QList<QString> dropped_files(const QMimeData& data) {
    QList<QString> files;
    if (!data.hasFormat(QStringLiteral("text/uri-list"))) return files;
    const QByteArray list = data.data(QStringLiteral("text/uri-list"));
    const std::string host = QSysInfo::machineHostName().toStdString();
    for (const std::string& path : local_files_of_uri_list(std::string_view(list.constData(), list.size()), host))
        files.push_back(to_qstring(to_text(std::filesystem::path(path))));
    return files;
}

void open_dropped_files(MDImain& frame) {
    frame.setAcceptDrops(true);
    qApp->installEventFilter(new file_drop_filter(frame));
}

}  // namespace qv
