#pragma once
// Font, Back Color and Wall Color: a choice in Qt's font or colour dialog becomes a setting,
// is written to the settings file, and shows at once in the current mail window or the
// workspace; the other mail windows take it when they are next activated.
namespace qv {

class frame_services;

void font_command(frame_services& frame);
void back_color_command(frame_services& frame);
void wall_color_command(frame_services& frame);

}  // namespace qv
