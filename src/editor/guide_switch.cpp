#include "editor/guide_switch.h"

#include "editor/editor_window.h"
#include "formats/conf_file.h"
#include "widgets/failure_report.h"
#include "widgets/frame_services.h"
#include "widgets/user_dialogs.h"

namespace qv {

void show_width_guide(frame_services& frame) {
    for (editor_window* editor : frame.editor_windows()) editor->apply_width_guide();
}

void switch_width_guide(frame_services& frame, bool on) {
    const io_status saved = save_width_guide(frame.state(), on);
    show_width_guide(frame);
    if (saved) return;
    report_failure(frame.dialogs(),
                   QStringLiteral("Cannot write quondelvane.conf! The Width Guide stays as chosen until the program ends."),
                   saved);
}

}  // namespace qv
