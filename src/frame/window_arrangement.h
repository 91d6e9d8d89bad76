#pragma once
// The Windows menu's arrangements of the frame's child windows.
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace qv {

enum arrangement { arrange_cascade = 0, arrange_tile_horizontal = 1, arrange_tile_vertical = 2, arrange_icons = 3 };

void arrange(QMdiArea* area, int code);

// Places a window just shown in the area wholly inside the workspace: `wanted_width` wide where
// the workspace has the room, one title bar down and right of the window opened before it, and
// back at the top left when that place would leave the workspace; then on top and active.
void place_new_window(QMdiArea* area, QMdiSubWindow* window, int wanted_width);

// Widens a frame not shown yet, whose workspace fills its width, so that a mail window whose
// own part is `editor_width` wide fits in the workspace; never wider than its screen.
void widen_for_first_mail(QWidget* frame, QMdiArea* area, int editor_width);

}  // namespace qv
