#pragma once
// A failed file operation told to the user: what could not be done, and on the next line the
// system's reason.
#include <QString>

#include "platform/files.h"
#include "widgets/user_dialogs.h"

namespace qv {

inline QString reason_of(const io_status& status) { return QString::fromStdString(status.error); }

inline QString failure_text(const QString& what, const io_status& status) {
    return what + u'\n' + reason_of(status);
}

inline void report_failure(user_dialogs& dialogs, const QString& what, const io_status& status,
                           message_icon icon = message_icon::exclamation) {
    dialogs.message(failure_text(what, status), message_buttons::ok, icon);
}

// A file that could not be written while the change it held stays for this run:
// "Cannot write FILE! WHAT_HOLDS until the program ends.", and the reason below.
inline void report_unwritten(user_dialogs& dialogs, const QString& file, const QString& what_holds,
                             const io_status& status) {
    report_failure(dialogs, QStringLiteral("Cannot write %1! %2 until the program ends.").arg(file, what_holds), status);
}

}  // namespace qv
