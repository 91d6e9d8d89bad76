/*
 * Has each listed editor window take its width guide settings from the frame's state again.
 */
#include "editor/guide_switch.h"

#include "editor/editor_window.h"
#include "widgets/frame_services.h"

namespace qv {

void show_width_guide(frame_services& frame) {
    for (editor_window* editor : editor_windows(frame)) editor->apply_width_guide();
}

}  // namespace qv
