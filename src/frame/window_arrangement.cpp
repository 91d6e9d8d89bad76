#include "frame/window_arrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace qv {

namespace {

QList<QMdiSubWindow*> visible_windows(QMdiArea* area, bool minimised) {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && w->isMinimized() == minimised) out << w;
    return out;
}

// Side by side (1: one above another): equal strips across the whole workspace, leaving a row
// at the bottom for the icons of minimised windows.
void tile(QMdiArea* area, bool side_by_side) {
    const QList<QMdiSubWindow*> windows = visible_windows(area, false);
    if (windows.isEmpty()) return;
    QRect room = area->viewport()->rect();
    const QList<QMdiSubWindow*> icons = visible_windows(area, true);
    if (!icons.isEmpty()) room.setBottom(room.bottom() - icons.first()->height());
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows.at(i);
        if (w->isMaximized()) w->showNormal();
        if (side_by_side) {
            const int x0 = room.left() + room.width() * i / n, x1 = room.left() + room.width() * (i + 1) / n;
            w->setGeometry(x0, room.top(), x1 - x0, room.height());
        } else {
            const int y0 = room.top() + room.height() * i / n, y1 = room.top() + room.height() * (i + 1) / n;
            w->setGeometry(room.left(), y0, room.width(), y1 - y0);
        }
    }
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

void arrange(QMdiArea* area, int code) {
    switch (code) {
    case arrange_cascade: area->cascadeSubWindows(); break;
    case arrange_tile_horizontal: tile(area, false); break;
    case arrange_tile_vertical: tile(area, true); break;
    case arrange_icons: line_up_icons(area); break;
    default: break;
    }
}

}  // namespace qv
