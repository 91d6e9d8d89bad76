#include "widgets/fixed_windows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace qv {

namespace {

constexpr char watched_property[] = "qv_kept_unmaximised";

class fixed_window_guard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !widget->isWindow()) return false;
        QWindow* window = widget->windowHandle();
        if (!window || window->property(watched_property).toBool()) return false;
        window->setProperty(watched_property, true);
        // Whether the size is fixed is asked when the request comes: a message box fixes its
        // size only as it is shown. Synchronous, so the taking back leaves with the request.
        connect(window, &QWindow::windowStateChanged, window, [window](Qt::WindowState state) {
            if ((state == Qt::WindowMaximized || state == Qt::WindowFullScreen) &&
                window->minimumSize() == window->maximumSize())
                window->setWindowStates(Qt::WindowNoState);
        });
        return false;
    }
};

}  // namespace

void keep_fixed_windows_unmaximised() {
    static fixed_window_guard* guard = nullptr;
    if (guard || !qApp) return;
    guard = new fixed_window_guard(qApp);
    qApp->installEventFilter(guard);
}

}  // namespace qv
