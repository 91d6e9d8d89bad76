/*
 * Gives a new window the look, size and place the program's windows share, and takes the shortcuts
 * off a workspace child's system menu.
 */
#include "widgets/window_setup.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

#include "widgets/geometry.h"
#include "widgets/gothic_font.h"
#include "widgets/program_icon.h"

namespace qv {

void set_up_window(QWidget* window, const window_form& form) {
    window->setObjectName(QString::fromLatin1(form.name));
    window->setWindowTitle(form.title);
    window->setWindowIcon(program_icon());
    window->setFont(gothic_font(form.font_points));
    // Sized before it is centred, so the middle is found for the final size.
    window->setFixedSize(twips(form.width, form.height));
    centre_on_screen(window);
}

void drop_system_menu_keys(QMdiSubWindow* child) {
    for (QAction* item : child->systemMenu()->actions())
        if (!item->shortcuts().isEmpty()) item->setShortcuts({});
}

}  // namespace qv
