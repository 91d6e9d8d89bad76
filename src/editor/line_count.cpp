/*
 * Counts afresh from the active editor's text at each call and writes the result to the panel; it
 * follows no edits by itself.
 */
#include "editor/line_count.h"

#include "editor/editor_window.h"
#include "editor/text_control.h"
#include "text/numbers.h"
#include "widgets/frame_services.h"
#include "widgets/qt_text.h"

namespace qv {

void update_line_count(frame_services& frame) {
    if (frame.state().settings.line_count_on != 1) return;
    editor_window* editor = current_editor(frame);
    if (!editor) return;
    frame.set_status_text(2, to_qstring(number_text(editor->text1()->line_breaks()) + u"lines"));
}

}  // namespace qv
