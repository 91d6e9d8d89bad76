#pragma once
// Window sizes are designed in twips; Qt lays out in device-independent pixels, 15 twips each,
// so display scaling keeps every window's proportions.
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace qv {

constexpr int twips(int t) { return (t + 7) / 15; }
constexpr QSize twips(int w, int h) { return {twips(w), twips(h)}; }

// Centres a window on its screen as it loads: top edge first, then the left edge, each half the
// screen minus half the window's outer size.
void centre_on_screen(QWidget* window);

// A window's place brought onto the screens there are now: `wanted` is the window's own area,
// `decoration` what the window manager draws around it, `least` the smallest size the window
// takes. The whole of it, decoration included, goes onto the screen it overlaps most (the first
// when it overlaps none), no larger than that screen and wholly inside it. The window's own area.
QRect place_on_screens(const QRect& wanted, const QMargins& decoration, const QSize& least,
                       const QList<QRect>& screens);

// The window manager's decoration around a shown window, as far as it is known yet.
QMargins decoration_of(const QWidget* window);

// Brings a shown window wholly onto the screens now, and once more when the window manager's
// decoration becomes known (it draws it a moment after the window is shown), unless the window
// has been maximised or moved by then.
void keep_on_screens(QWidget* window);

// The available areas of the screens there are now, the primary first.
QList<QRect> screen_areas();

// Shows a window that is open already in front of the others, ready for typing: restored when
// it was minimised (some window managers offer that even where the window asks for no such
// button), raised and activated.
void bring_to_front(QWidget* window);

}  // namespace qv
