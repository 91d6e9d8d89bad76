#include "frame/window_arrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

QList<QMdiSubWindow*> visible_windows(QMdiArea* area, bool minimised) {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && w->isMinimized() == minimised) out << w;
    return out;
}

// Cell i of n in a grid of `across` columns filled row by row; the cells of the last row share
// its whole width.
QRect grid_cell(const QRect& room, int i, int n, int across) {
    const int rows = (n + across - 1) / across;
    const int row = i / across, column = i % across;
    const int in_row = std::min(across, n - row * across);
    auto edge = [](int start, int length, int k, int parts) { return start + length * k / parts; };
    const int x0 = edge(room.left(), room.width(), column, in_row);
    const int x1 = edge(room.left(), room.width(), column + 1, in_row);
    const int y0 = edge(room.top(), room.height(), row, rows), y1 = edge(room.top(), room.height(), row + 1, rows);
    return {x0, y0, x1 - x0, y1 - y0};
}

int title_step(QMdiSubWindow* w) {
    return std::max(8, w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w));
}

QRect transposed(const QRect& r) { return {r.y(), r.x(), r.height(), r.width()}; }

// Side by side (1: one above another): equal strips across the whole workspace, leaving a row
// at the bottom for the icons of minimised windows. More than three strips would be too narrow
// to write in, so more windows share a grid of about as many columns as rows.
void tile(QMdiArea* area, bool side_by_side) {
    const QList<QMdiSubWindow*> windows = visible_windows(area, false);
    if (windows.isEmpty()) return;
    QRect room = area->viewport()->rect();
    const QList<QMdiSubWindow*> icons = visible_windows(area, true);
    if (!icons.isEmpty()) room.setBottom(room.bottom() - icons.first()->height());
    const int n = static_cast<int>(windows.size());
    const int across = n <= 3 ? n : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows.at(i);
        if (w->isMaximized()) w->showNormal();
        w->setGeometry(side_by_side ? grid_cell(room, i, n, across)
                                    : transposed(grid_cell(transposed(room), i, n, across)));
    }
}

// Each window one title bar further down and right, all of one size: as large as the steps
// leave, but never below two thirds of the workspace; when the steps run out of room they
// start again at the top left.
void cascade(QMdiArea* area) {
    const QList<QMdiSubWindow*> windows = visible_windows(area, false);
    if (windows.isEmpty()) return;
    const QRect room = area->viewport()->rect();
    const int step = title_step(windows.first());
    const int n = static_cast<int>(windows.size());
    const QSize size(std::max(room.width() * 2 / 3, room.width() - step * (n - 1)),
                     std::max(room.height() * 2 / 3, room.height() - step * (n - 1)));
    const int steps = std::max(1, std::min((room.width() - size.width()) / step, (room.height() - size.height()) / step) + 1);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows.at(i);
        if (w->isMaximized()) w->showNormal();
        const int at = (i % steps) * step;
        w->setGeometry(QRect(room.topLeft() + QPoint(at, at), size));
        w->raise();
    }
    if (QMdiSubWindow* active = area->activeSubWindow(); active && !active->isMinimized()) active->raise();
}

// Minimised windows in a row along the bottom edge, wrapping upwards when the row is full.
void line_up_icons(QMdiArea* area) {
    const QRect room = area->viewport()->rect();
    int x = room.left(), y = room.bottom() + 1;
    for (QMdiSubWindow* w : visible_windows(area, true)) {
        const QSize size = w->size();
        if (x > room.left() && x + size.width() > room.right() + 1) {
            x = room.left();
            y -= size.height();
        }
        w->move(x, y - size.height());
        x += size.width();
    }
}

}  // namespace

void place_new_window(QMdiArea* area, QMdiSubWindow* window, int wanted_width) {
    const QRect room = area->viewport()->rect();
    const QSize size = QSize(std::max(window->width(), wanted_width), window->height()).boundedTo(room.size());
    QPoint at = room.topLeft();
    const QList<QMdiSubWindow*> before = visible_windows(area, false);
    for (qsizetype i = before.size() - 1; i >= 0; --i) {
        QMdiSubWindow* last = before.at(i);
        if (last == window || last->isMaximized()) continue;
        const int step = title_step(window);
        const QPoint diagonal = last->pos() + QPoint(step, step);
        // A window as wide as the room steps down only, so that the title bar before it shows.
        const QPoint down = last->pos() + QPoint(0, step);
        at = room.contains(QRect(diagonal, size)) ? diagonal
             : room.contains(QRect(down, size))   ? down
                                                  : room.topLeft();
        break;
    }
    if (!room.contains(QRect(at, size))) at = room.topLeft();
    window->setGeometry(QRect(at, size));
    window->raise();
    area->setActiveSubWindow(window);
}

void widen_for_first_mail(QWidget* frame, QMdiArea* area, int editor_width) {
    area->ensurePolished();
    // A mail window's border is the style's frame width on either side.
    const int border = area->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, nullptr);
    const int wanted = editor_width + 2 * border + 2 * area->frameWidth();
    if (wanted <= frame->width()) return;
    QScreen* screen = frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() : wanted;
    // The least width the menu bar and the status bar take, as the frame will have it once shown.
    frame->resize(std::max(std::min(wanted, room), frame->minimumSizeHint().width()), frame->height());
}

void arrange(QMdiArea* area, int code) {
    switch (code) {
    case arrange_cascade: cascade(area); break;
    case arrange_tile_horizontal: tile(area, false); break;
    case arrange_tile_vertical: tile(area, true); break;
    case arrange_icons: line_up_icons(area); break;
    default: break;
    }
}

}  // namespace qv
