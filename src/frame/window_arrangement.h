#pragma once
// The Windows menu's arrangements of the frame's child windows.
class QMdiArea;

namespace qv {

enum arrangement { arrange_cascade = 0, arrange_tile_horizontal = 1, arrange_tile_vertical = 2, arrange_icons = 3 };

void arrange(QMdiArea* area, int code);

}  // namespace qv
