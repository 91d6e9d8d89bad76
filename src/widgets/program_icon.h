#pragma once
// The program's own picture: the window icon of every window and the small pictures in the
// splash window, the about box and the help pages.
#include <QIcon>
#include <QPixmap>

namespace qv {

QIcon program_icon();

// The icon drawn at the 32 × 32 size of the pictures.
QPixmap program_picture();

}  // namespace qv
