/*
 * Runs the Audio menu: the rows' handlers lead to the functions here, which find the player window
 * in the frame and command its device. The items' enabling rests on two fields of the frame's
 * state, cd_on and cd_playing. Start, Stop and Eject write cd_playing, and set_audio_menu() reads
 * it back when the menu's own handler runs.
 */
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

// The command's bool result is dropped, so a refusal by the device goes no further than here.
void send(frame_services& frame, bool (cd_device::*command)()) {
    if (cd_device* device = player_device(frame)) (device->*command)();
}

}  // namespace

void set_audio_menu(frame_services& frame) {
    const app_state& state = frame.state();
    const bool on = state.settings.cd_on != 0;
    const bool playing = state.cd_playing != 0;
    // At most one of Start and Stop is enabled; with cd_on at 0 every item is off.
    frame.set_menu_enabled(menu_start, on && !playing);
    frame.set_menu_enabled(menu_stop, on && playing);
    frame.set_menu_enabled(menu_eject, on);
    frame.set_menu_enabled(menu_volume, on);
}

// cd_playing records the command, not what the device made of it: a refused Start still
// leaves Stop on offer.
void audio_start(frame_services& frame) {
    if (cd_device* device = player_device(frame)) {
        // The origin must be set before play(); the window's Play button calls play() alone and
        // leaves the origin as it is.
        device->set_play_origin(device->start_position());
        device->play();
    }
    // set_audio_menu() takes any nonzero value as playing, so -1 serves as well as 1.
    frame.state().cd_playing = -1;
}

void audio_stop(frame_services& frame) {
    send(frame, &cd_device::stop);
    frame.state().cd_playing = 0;
}

void audio_eject(frame_services& frame) {
    send(frame, &cd_device::stop);
    // Sent even when stop() was refused, since send() reports nothing back.
    send(frame, &cd_device::eject);
    frame.state().cd_playing = 0;
}

void audio_volume(frame_services& frame) {
    // Needs neither the player window nor its device; the message appears only after every entry
    // of volume_controls() failed to start.
    if (start_volume_control()) return;
    frame.dialogs().message(
        QStringLiteral("I cannot start a volume control. Please install one, such as pavucontrol."),
        message_buttons::ok, message_icon::exclamation);
}

// The extern declarations in the header give these constants external linkage and let
// set_audio_menu() name them above their definitions.
constexpr menu_row menu_audio{.name = "menu_audio", .caption = "Audio(&A)", .kind = row_kind::menu,
                              .handler = [](frame_services& f, bool) { set_audio_menu(f); }};
constexpr menu_row menu_start{.name = "menu_start", .caption = "Start(&S)", .in = &menu_audio,
                              .handler = [](frame_services& f, bool) { audio_start(f); }};
constexpr menu_row menu_stop{.name = "menu_stop", .caption = "Stop(&T)", .in = &menu_audio,
                             .handler = [](frame_services& f, bool) { audio_stop(f); }};
constexpr menu_row bar05{.name = "bar05", .kind = row_kind::bar, .in = &menu_audio};
constexpr menu_row menu_eject{.name = "menu_eject", .caption = "Eject(&E)", .in = &menu_audio,
                              .handler = [](frame_services& f, bool) { audio_eject(f); }};
constexpr menu_row bar06{.name = "bar06", .kind = row_kind::bar, .in = &menu_audio};
constexpr menu_row menu_volume{.name = "menu_volume", .caption = "Volume", .in = &menu_audio,
                               .handler = [](frame_services& f, bool) { audio_volume(f); }};

menu_rows audio_menu_rows() {
    static constexpr const menu_row* rows[] = {&menu_audio, &menu_start, &menu_stop, &bar05,
                                               &menu_eject, &bar06,      &menu_volume};
    return rows;
}

}  // namespace qv
