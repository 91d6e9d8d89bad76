#include "cdplayer/audio_menu.h"

#include <QAction>

#include "cdplayer/audio_window.h"
#include "frame/mdi_main.h"
#include "frame/user_dialogs.h"
#include "platform/volume_control.h"

namespace qv {

namespace {

void enable(MDImain& frame, const char* name, bool on) {
    if (auto* item = frame.findChild<QAction*>(QLatin1String(name))) item->setEnabled(on);
}

// The player's device; none while the player is off, and then every command is refused.
cd_device* player_device(MDImain& frame) {
    Audio* audio = find_audio(frame);
    return audio ? &audio->device() : nullptr;
}

void send(MDImain& frame, const char* command) {
    if (cd_device* device = player_device(frame)) device->send(command);
}

}  // namespace

void set_audio_menu(MDImain& frame) {
    const app_state& state = frame.state();
    const bool on = state.settings.cd_on != 0;
    const bool playing = state.cd_playing != 0;
    enable(frame, "menu_start", on && !playing);
    enable(frame, "menu_stop", on && playing);
    enable(frame, "menu_eject", on);
    enable(frame, "menu_volume", on);
}

// cd_playing records the command, not what the device made of it: a refused Start still
// leaves Stop on offer.
void audio_start(MDImain& frame) {
    if (cd_device* device = player_device(frame)) {
        device->set_play_origin(device->start_position());
        device->send("Play");
    }
    frame.state().cd_playing = -1;
}

void audio_stop(MDImain& frame) {
    send(frame, "Stop");
    frame.state().cd_playing = 0;
}

void audio_eject(MDImain& frame) {
    send(frame, "Stop");
    send(frame, "Eject");
    frame.state().cd_playing = 0;
}

void audio_volume(MDImain& frame) {
    if (start_volume_control()) return;
    frame.dialogs().message(
        QStringLiteral("I cannot start a volume control. Please install one, such as pavucontrol."),
        message_buttons::ok, message_icon::exclamation);
}

}  // namespace qv
