#include "editor/line_count.h"

#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "formats/file_statements.h"
#include "frame/mdi_main.h"
#include "frame/qt_text.h"
#include "frame/status_bar.h"

namespace qv {

void update_line_count(MDImain& frame) {
    if (frame.state().settings.line_count_on != 1) return;
    editor_window* editor = frame.current_editor();
    if (!editor) return;
    frame.status()->set_panel_text(2, to_qstring(number_text(editor->text1()->line_breaks()) + u"lines"));
}

}  // namespace qv
