#pragma once
// Colours are stored packed 0x00BBGGRR, red in the lowest byte.
#include <QColor>

#include "state/app_state.h"

namespace qv {

inline QColor to_qcolor(colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

inline colour to_packed(const QColor& c) {
    return static_cast<colour>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

}  // namespace qv
