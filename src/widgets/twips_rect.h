#pragma once
// A control's place and size, designed in twips, as the rectangle Qt lays it out in.
#include <QRect>

#include "widgets/geometry.h"

namespace qv {

inline QRect twips_rect(int left, int top, int width, int height) {
    return {QPoint(twips(left), twips(top)), twips(width, height)};
}

}  // namespace qv
