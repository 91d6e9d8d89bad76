#pragma once
// The program's own picture: the window icon of every window and the small pictures in the
// splash window, the about box and the help pages.
#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

namespace qv {

QIcon program_icon();

// The icon drawn at the 32 × 32 size of the pictures.
QPixmap program_picture();

// The icon drawn from its drawing into `place`, sharp at whatever resolution the painter's
// device has (a screen at 2×, say).
void draw_program_picture(QPainter& painter, const QRectF& place);

}  // namespace qv
