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

}  // namespace qv
