#include "dialogs/settings_saving.h"

#include "formats/settings_file.h"
#include "widgets/failure_report.h"
#include "widgets/frame_services.h"
#include "widgets/user_dialogs.h"

namespace qv {

bool save_settings_or_report(frame_services& frame, settings_line_set lines) {
    const io_status status = save_settings(frame.state(), lines);
    if (status) return true;
    report_unwritten(frame.dialogs(), QStringLiteral("the settings file"), QStringLiteral("The new settings hold"),
                     status);
    return false;
}

}  // namespace qv
