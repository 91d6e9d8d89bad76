#pragma once
// The Audio menu: its items' enabling each time it opens, and Start, Stop, Eject and Volume.
namespace qv {

class MDImain;

void set_audio_menu(MDImain& frame);
void audio_start(MDImain& frame);
void audio_stop(MDImain& frame);
void audio_eject(MDImain& frame);
void audio_volume(MDImain& frame);

}  // namespace qv
