#pragma once
// The line count of the current mail in status panel 2.
namespace qv {

class frame_services;

// When the count is switched on (line_count_on exactly 1), shows the line breaks of the active
// editor window's text as " 3lines"; does nothing when the active child is no editor window.
void update_line_count(frame_services& frame);

}  // namespace qv
