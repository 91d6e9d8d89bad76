#include "widgets/geometry.h"

#include <QGuiApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace qv {

void centre_on_screen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // The frame is not known before the window is shown; the window manager adds it outside
    // the geometry we set, so the outer size is the best we know at load.
    const QSize outer = window->frameGeometry().size().expandedTo(window->size());
    window->move(window->x(), area.top() + area.height() / 2 - outer.height() / 2);
    window->move(area.left() + area.width() / 2 - outer.width() / 2, window->y());
}

QRect place_on_screens(const QRect& wanted, const QMargins& decoration, const QSize& least,
                       const QList<QRect>& screens) {
    // NOTE: a size below the window's least would be raised by the window itself, after the
    // place was chosen, and push it off the right or the bottom edge.
    const QRect outer = QRect(wanted.topLeft(), wanted.size().expandedTo(least)).marginsAdded(decoration);
    if (screens.isEmpty()) return outer.marginsRemoved(decoration);
    // The screen is the one the place was on, as it was kept.
    const QRect kept = wanted.marginsAdded(decoration);
    QRect screen = screens.first();
    qint64 most = 0;
    for (const QRect& s : screens) {
        const QRect common = s.intersected(kept);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            screen = s;
        }
    }
    const QSize size = outer.size().boundedTo(screen.size());
    const int left = std::clamp(outer.left(), screen.left(), screen.right() + 1 - size.width());
    const int top = std::clamp(outer.top(), screen.top(), screen.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size).marginsRemoved(decoration);
}

QMargins decoration_of(const QWidget* window) {
    const QRect inner = window->geometry(), outer = window->frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

namespace {

QSize least_size(const QWidget* window) { return window->minimumSize().expandedTo(window->minimumSizeHint()); }

void bring_onto_screens(QWidget* window) {
    if (window->isMaximized() || window->isFullScreen()) return;
    const QRect place = place_on_screens(window->geometry(), decoration_of(window), least_size(window), screen_areas());
    if (place != window->geometry()) window->setGeometry(place);
}

// Waits for the decoration the window manager adds after the window is shown, and places the
// window once more then. A window manager that adds none leaves the window as it is; after a
// while, or once the user moved the window, nothing is done any more.
class decoration_watch : public QObject {
public:
    explicit decoration_watch(QWidget* window) : QObject(window), window_(window), placed_(window->geometry()) {
        window->installEventFilter(this);
        startTimer(50);
        QTimer::singleShot(3000, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Expose)
            look();
        return false;
    }
    void timerEvent(QTimerEvent*) override { look(); }

private:
    void look() {
        if (done_) return;
        if (decoration_of(window_).isNull()) {
            // Moved by someone else before a decoration came: the place is theirs now.
            if (window_->geometry().topLeft() != placed_.topLeft() && window_->isVisible()) stop();
            return;
        }
        bring_onto_screens(window_);
        stop();
    }
    void stop() {
        done_ = true;
        deleteLater();
    }

    QWidget* window_;
    QRect placed_;
    bool done_ = false;
};

}  // namespace

void keep_on_screens(QWidget* window) {
    bring_onto_screens(window);
    if (decoration_of(window).isNull()) new decoration_watch(window);
}

QList<QRect> screen_areas() {
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen()) areas << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) areas << screen->availableGeometry();
    return areas;
}

void bring_to_front(QWidget* window) {
    // NOTE: show() on a window the window manager has iconified changes nothing; only taking
    // the minimised state away maps it again.
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace qv
