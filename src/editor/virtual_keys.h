#pragma once
// Keys as the editor's key handling counts them: the virtual key codes of the PC keyboard
// (37 to 40 for the arrow keys). Keys without a code of their own give 0.
namespace qv {

inline constexpr int vk_left = 37, vk_up = 38, vk_right = 39, vk_down = 40;
inline constexpr int vk_lbutton = 1, vk_rbutton = 2;
// Text that an input method commits arrives without a key release of its own.
inline constexpr int vk_processkey = 229;

int virtual_key_code(int qt_key);

// Arrow keys and mouse buttons move or point; every other key may change the text.
bool key_marks_changed(int virtual_key);

}  // namespace qv
