#pragma once
// Who made the program, as the splash window and the about box name them.
#include <QString>

namespace qv {

inline QString maker_line() { return QStringLiteral("The Quondelvane team"); }

}  // namespace qv
