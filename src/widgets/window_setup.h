#pragma once
// What every window of the program shares as it is built, and what every window in the
// workspace shares as it is placed there.
#include <QString>
#include <Qt>

class QMdiSubWindow;
class QWidget;

namespace qv {

// A title bar with a close button, but neither a minimise nor a maximise button.
inline constexpr Qt::WindowFlags fixed_window_flags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

struct window_form {
    const char* name;   // the form's name, as object name
    int width, height;  // in twips
    double font_points = 9;
    QString title = QStringLiteral("Quondelvane");
};

// Names the window, gives it its title, the program's icon, the Gothic font and its fixed size,
// and places it in the middle of the screen.
void set_up_window(QWidget* window, const window_form& form);

// NOTE: a child window's system menu carries the platform's close keys (Ctrl+W among them) for
// the whole frame; with two children they clash with each other and with Width. The children
// bind their own close keys.
void drop_system_menu_keys(QMdiSubWindow* child);

}  // namespace qv
