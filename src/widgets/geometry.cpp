#include "widgets/geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
