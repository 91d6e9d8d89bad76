#include "editor/guide_switch.h"

#include "editor/editor_window.h"
#include "formats/conf_file.h"
#include "widgets/failure_report.h"
#include "widgets/frame_services.h"
#include "widgets/user_dialogs.h"

namespace qv {

void show_width_guide(frame_services& frame) {
    for (editor_window* editor : editor_windows(frame)) editor->apply_width_guide();
}

namespace {

void tell_unsaved(frame_services& frame, const io_status& saved, const QString& what_holds) {
    if (saved) return;
    report_failure(frame.dialogs(),
                   QStringLiteral("Cannot write quondelvane.conf! %1 until the program ends.").arg(what_holds), saved);
}

}  // namespace

void switch_width_guide(frame_services& frame, bool on) {
    const io_status saved = save_width_guide(frame.state(), on);
    show_width_guide(frame);
    tell_unsaved(frame, saved, QStringLiteral("The Width Guide stays as chosen"));
}

void switch_line_rules(frame_services& frame, bool on) {
    const io_status saved = save_line_rules(frame.state(), on);
    show_width_guide(frame);
    tell_unsaved(frame, saved, QStringLiteral("The Line-Break Rules stay as chosen"));
}

}  // namespace qv
