#include "widgets/fixed_windows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace qv {

namespace {

constexpr char watched_property[] = "qv_kept_unmaximised";
constexpr char release_property[] = "qv_wayland_release";

bool maximised(Qt::WindowStates states) { return states & (Qt::WindowMaximized | Qt::WindowFullScreen); }

// NOTE: under Wayland the request to maximise leaves at once, and Qt sends nothing more while
// the compositor has not answered; the answer, a maximised size, is binding, and a window that
// Qt holds to its size cannot take it: the compositor ends the program. So there the window is
// let go of its largest size as the request leaves, takes the maximised size, asks to be normal
// again as soon as it has it, and is held to its size again once it is back at it.
class wayland_release : public QObject {
public:
    wayland_release(QWidget* widget, QWindow* window) : QObject(window), widget_(widget), fixed_(widget->size()) {
        window->setProperty(release_property, QVariant::fromValue(static_cast<QObject*>(this)));
        connect(window, &QWindow::widthChanged, this, &wayland_release::size_changed);
        connect(window, &QWindow::heightChanged, this, &wayland_release::size_changed);
    }
    void release() {
        if (released_ || !widget_) return;
        released_ = true;
        widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

private:
    void size_changed() {
        if (!released_ || !widget_) return;
        if (widget_->size() != fixed_) {
            grown_ = true;
        } else if (grown_) {
            released_ = grown_ = false;
            widget_->setFixedSize(fixed_);
        }
    }

    QPointer<QWidget> widget_;
    QSize fixed_;
    bool released_ = false, grown_ = false;
};

wayland_release* release_of(const QWindow* window) {
    return window ? static_cast<wayland_release*>(window->property(release_property).value<QObject*>()) : nullptr;
}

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
        // size only as it is shown. Synchronous, so the taking back leaves with the request
        // where the platform lets it.
        connect(window, &QWindow::windowStateChanged, window, [widget = QPointer<QWidget>(widget), window](Qt::WindowState state) {
            if (!widget || !maximised(state)) return;
            wayland_release* wayland = release_of(window);
            if (!wayland && widget->minimumSize() != widget->maximumSize()) return;
            if (QGuiApplication::platformName().startsWith(u"wayland")) {
                if (!wayland) wayland = new wayland_release(widget, window);
                wayland->release();
                // NOTE: Weston takes a request to be normal again only from a window that is
                // maximised already: the maximised picture goes out first.
                widget->repaint();
            }
            window->setWindowStates(Qt::WindowNoState);
        });
        return false;
    }
};

}  // namespace

bool is_fixed_window(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return window->minimumSize() == window->maximumSize() || release_of(handle);
}

void keep_fixed_windows_unmaximised() {
    static fixed_window_guard* guard = nullptr;
    if (guard || !qApp) return;
    guard = new fixed_window_guard(qApp);
    qApp->installEventFilter(guard);
}

}  // namespace qv
