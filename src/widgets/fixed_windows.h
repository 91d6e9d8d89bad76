#pragma once
// Windows of a fixed size (the dialogs, message boxes, the about box, the splash) are never
// maximised nor made full-screen. Their flags offer neither; but Qt's own title bar under
// Wayland draws a maximise button whatever the flags say, and the compositor ends a program
// whose fixed window does not take the maximised size it was given.
class QWidget;

namespace qv {

// Watches every window that is shown from now on: one whose least and largest sizes agree
// goes back to its normal state as soon as it is asked to be maximised (under Wayland once the
// compositor has given it the maximised size, which it takes for that moment). Once per
// program.
void keep_fixed_windows_unmaximised();

// A window of a fixed size: its least and largest sizes agree, or, under Wayland, the size is
// held by the watch above.
bool is_fixed_window(const QWidget* window);

}  // namespace qv
