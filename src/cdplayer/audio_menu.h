#pragma once
// The Audio menu: its items' enabling each time it opens, and Start, Stop, Eject and Volume.
#include "widgets/menu_item.h"

namespace qv {

class frame_services;

extern const menu_row menu_audio, menu_start, menu_stop, menu_eject, menu_volume;
// The Audio menu's rows, for the frame's menu bar.
menu_rows audio_menu_rows();

void set_audio_menu(frame_services& frame);
void audio_start(frame_services& frame);
void audio_stop(frame_services& frame);
void audio_eject(frame_services& frame);
void audio_volume(frame_services& frame);

}  // namespace qv
