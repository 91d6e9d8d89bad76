#pragma once
// The program's version as its windows show it; the build gives it from the project's version.
#include <QString>

namespace qv {

inline const QString program_version = QStringLiteral(QV_VERSION_TEXT);

}  // namespace qv
