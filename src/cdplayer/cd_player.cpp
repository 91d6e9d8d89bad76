#include "cdplayer/cd_player.h"

#include "cdplayer/audio_window.h"
#include "widgets/frame_services.h"

namespace qv {

void start_cd_player(frame_services& frame) {
    cd_device& device = show_audio(frame).device();
    // Our device finishes every command before it returns and sends no completion notice,
    // so there is no notification to switch off and no waiting to switch on.
    device.set_time_format(cd_time_format::tmsf);
    device.open();
}

void switch_cd_on(frame_services& frame) {
    frame.state().settings.cd_on = 1;
    show_audio(frame).device().open();
}

void switch_cd_off(frame_services& frame) {
    app_state& state = frame.state();
    if (state.settings.cd_on == 1) {
        // Without a window there is no device that was ever opened.
        if (Audio* audio = find_audio(frame)) {
            audio->device().stop();
            audio->device().close();
        }
    }
    state.settings.cd_on = 0;
    unload_audio(frame);
}

void shut_cd_player(frame_services& frame) {
    if (Audio* audio = find_audio(frame)) {
        audio->device().stop();
        audio->device().close();
    }
    unload_audio(frame);
}

}  // namespace qv
