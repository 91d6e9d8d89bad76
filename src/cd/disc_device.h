#pragma once
// The CD device over any medium. make_cd_drive_device() and make_cd_image_device() build on
// it; tests give it a scripted drive. The status notice comes every update_interval; a thread
// stuck in the drive is left behind after let_go_after, and a command that finds the device
// held up that long (by a playback run that does not stop) is refused. Open, Eject and Play
// with the door open wait up to settle_wait for the drive's answer; an image answers at once,
// a slow drive finishes the work in the background.
#include <chrono>
#include <functional>
#include <memory>

#include "cd/cd_device.h"
#include "cd/cd_medium.h"

namespace qv {

std::unique_ptr<cd_device> make_disc_device(std::function<std::unique_ptr<cd_medium>()> opener,
                                            std::shared_ptr<pcm_sink> sink,
                                            std::chrono::milliseconds update_interval = std::chrono::seconds(1),
                                            std::chrono::milliseconds let_go_after = std::chrono::seconds(1),
                                            std::chrono::milliseconds settle_wait = std::chrono::milliseconds(500));

}  // namespace qv
