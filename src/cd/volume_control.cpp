#include "cd/volume_control.h"

#include "platform/program_start.h"

namespace qv {

const std::vector<std::vector<std::string>>& volume_controls() {
    // Graphical mixers only: one that needs a terminal (alsamixer) would show nothing.
    // PulseAudio's and PipeWire's own first, since they work on every desktop, then the
    // desktops' sound settings.
    static const std::vector<std::vector<std::string>> controls = {
        {"pavucontrol"},
        {"pavucontrol-qt"},
        {"pwvucontrol"},
        {"gnome-control-center", "sound"},
        {"kcmshell6", "kcm_pulseaudio"},
        {"kcmshell5", "kcm_pulseaudio"},
        {"mate-volume-control"},
        {"xfce4-mixer"},
    };
    return controls;
}

bool start_volume_control() {
    for (const auto& argv : volume_controls())
        if (start_program(argv)) return true;
    return false;
}

}  // namespace qv
