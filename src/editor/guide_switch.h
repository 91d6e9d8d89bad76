#pragma once
// The width guide of every mail window: the Option menu's Width Guide switches it, and it
// follows the stored line width.
namespace qv {

class frame_services;

// Puts the stored line width and the switch on every mail window's guide.
void show_width_guide(frame_services& frame);

// Switches the guide in every mail window and keeps the choice in quondelvane.conf; when the
// file cannot be written the user is told, and the choice holds until the program ends.
void switch_width_guide(frame_services& frame, bool on);

// Switches Width's line-break rules, which the shading follows at once in every mail window,
// and keeps the choice in quondelvane.conf in the same way.
void switch_line_rules(frame_services& frame, bool on);

}  // namespace qv
