#pragma once
// The width guide of every mail window: it shows the Option menu's Width Guide and Line-Break
// Rules, and follows the stored line width.
namespace qv {

class frame_services;

// Puts the stored line width and the switches on every mail window's guide.
void show_width_guide(frame_services& frame);

}  // namespace qv
