/*
 * Maps Qt key numbers to virtual key codes and tells which of those codes count as a possible text
 * change. A key without a mapping becomes 0, which still counts as a change.
 */
#include "editor/virtual_keys.h"

#include <Qt>

namespace qv {

int virtual_key_code(int qt_key) {
    // Qt numbers letters and digits by their ASCII codes, so Key_A is already 65.
    if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) || (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)) return qt_key;
    // Qt's function keys are consecutive: F5 gives 112 + 4 = 116.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return 112 + (qt_key - Qt::Key_F1);
    switch (qt_key) {
    case Qt::Key_Left: return vk_left;
    case Qt::Key_Up: return vk_up;
    case Qt::Key_Right: return vk_right;
    case Qt::Key_Down: return vk_down;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

bool key_marks_changed(int virtual_key) {
    switch (virtual_key) {
    case vk_left:
    case vk_up:
    case vk_right:
    case vk_down:
    case vk_lbutton:
    case vk_rbutton: return false;
    // Unmapped keys (0) and vk_processkey land here, so text committed by an input method counts
    // as a change.
    default: return true;
    }
}

}  // namespace qv
