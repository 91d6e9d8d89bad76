#pragma once
// Window sizes are designed in twips; Qt lays out in device-independent pixels, 15 twips each,
// so display scaling keeps every window's proportions.
#include <QSize>

class QWidget;

namespace qv {

constexpr int twips(int t) { return (t + 7) / 15; }
constexpr QSize twips(int w, int h) { return {twips(w), twips(h)}; }

// Centres a window on its screen as it loads: top edge first, then the left edge, each half the
// screen minus half the window's outer size.
void centre_on_screen(QWidget* window);

// Shows a window that is open already in front of the others, ready for typing: restored when
// it was minimised (some window managers offer that even where the window asks for no such
// button), raised and activated.
void bring_to_front(QWidget* window);

}  // namespace qv
