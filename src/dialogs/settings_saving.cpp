/*
 * Hands the frame's state to save_settings and turns a failed status into a message that carries
 * its error text.
 */
#include "dialogs/settings_saving.h"

#include "formats/settings_file.h"
#include "widgets/frame_services.h"
#include "widgets/user_dialogs.h"

namespace qv {

bool save_settings_or_report(frame_services& frame, settings_line_set lines) {
    const io_status status = save_settings(frame.state(), lines);
    if (status) return true;
    // The user is told here, so a caller that gets false need not report the failure again.
    frame.dialogs().message(
        QStringLiteral("Cannot write the settings file! The new settings hold until the program ends.\n%1")
            .arg(QString::fromStdString(status.error)),
        message_buttons::ok, message_icon::exclamation);
    return false;
}

}  // namespace qv
