#pragma once
// The Audio menu: its items' enabling each time it opens, and Start, Stop, Eject and Volume.
namespace qv {

class frame_services;

void set_audio_menu(frame_services& frame);
void audio_start(frame_services& frame);
void audio_stop(frame_services& frame);
void audio_eject(frame_services& frame);
void audio_volume(frame_services& frame);

}  // namespace qv
