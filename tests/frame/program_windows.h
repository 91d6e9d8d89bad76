#pragma once
// Every top-level window the program makes, opened as a user opens it (through its menu item),
// and what a window of a fixed size must hold: neither a maximise nor a minimise button, and a
// request to maximise it (as Wayland's title bar makes one) leaves it as it was.
#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QWidget>
#include <QWindow>

#include "frame/mdi_main.h"
#include "widgets/fixed_windows.h"

namespace qv_test {

// The menu items that open a window outside the frame, in the order a test opens them; the
// header dialog needs a mail.
inline constexpr const char* window_items[] = {"menu_common", "menu_find",   "menu_custom", "menu_string",
                                               "menu_help",   "menu_thanks", "menu_version"};

inline void open_through_menu(qv::MDImain& frame, const char* item) {
    if (QAction* action = frame.findChild<QAction*>(QLatin1String(item))) action->trigger();
}

// What is wrong with a fixed window, empty when nothing is. Asks it to be maximised.
inline QString fixed_window_fault(QWidget* w) {
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (!qv::is_fixed_window(w)) return name + QStringLiteral(": not of a fixed size");
    const Qt::WindowFlags flags = w->windowFlags();
    if (flags & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint))
        return name + QStringLiteral(": offers maximise or minimise");
    if (!(flags & Qt::CustomizeWindowHint)) return name + QStringLiteral(": leaves its buttons to the platform");
    if (QWindow* window = w->windowHandle(); window && w->isWindow()) {
        const QSize size = w->size();
        window->setWindowStates(Qt::WindowMaximized);
        if (window->windowStates() != Qt::WindowNoState || w->isMaximized()) return name + QStringLiteral(": maximised");
        if (w->size() != size) return name + QStringLiteral(": changed its size");
    }
    return {};
}

// The faults of every shown top-level window but the frame.
inline QStringList fixed_window_faults(const qv::MDImain& frame) {
    QStringList faults;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &frame && w->isVisible() && !qobject_cast<QMenu*>(w))
            if (const QString fault = fixed_window_fault(w); !fault.isEmpty()) faults << fault;
    return faults;
}

}  // namespace qv_test
