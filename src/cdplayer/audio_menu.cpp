#include "cdplayer/audio_menu.h"

#include "cdplayer/audio_window.h"
#include "cd/volume_control.h"
#include "widgets/frame_services.h"
#include "widgets/user_dialogs.h"

namespace qv {

namespace {

// The player's device; none while the player is off, and then every command is refused.
cd_device* player_device(frame_services& frame) {
    Audio* audio = find_audio(frame);
    return audio ? &audio->device() : nullptr;
}

void send(frame_services& frame, bool (cd_device::*command)()) {
    if (cd_device* device = player_device(frame)) (device->*command)();
}

}  // namespace

void set_audio_menu(frame_services& frame) {
    const app_state& state = frame.state();
    const bool on = state.settings.cd_on != 0;
    const bool playing = state.cd_playing != 0;
    frame.set_menu_enabled(menu_item::menu_start, on && !playing);
    frame.set_menu_enabled(menu_item::menu_stop, on && playing);
    frame.set_menu_enabled(menu_item::menu_eject, on);
    frame.set_menu_enabled(menu_item::menu_volume, on);
}

// cd_playing records the command, not what the device made of it: a refused Start still
// leaves Stop on offer.
void audio_start(frame_services& frame) {
    if (cd_device* device = player_device(frame)) {
        device->set_play_origin(device->start_position());
        device->play();
    }
    frame.state().cd_playing = -1;
}

void audio_stop(frame_services& frame) {
    send(frame, &cd_device::stop);
    frame.state().cd_playing = 0;
}

void audio_eject(frame_services& frame) {
    send(frame, &cd_device::stop);
    send(frame, &cd_device::eject);
    frame.state().cd_playing = 0;
}

void audio_volume(frame_services& frame) {
    if (start_volume_control()) return;
    frame.dialogs().message(
        QStringLiteral("I cannot start a volume control. Please install one, such as pavucontrol."),
        message_buttons::ok, message_icon::exclamation);
}

}  // namespace qv
