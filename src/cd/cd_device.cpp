#include "cd/cd_device.h"

namespace qv {

cd_buttons enabled_buttons(int mode) {
    switch (mode) {
    case cd_mode::stopped:
    case cd_mode::open:
        return {.prev = false, .next = false, .play = true, .pause = false, .stop = true, .eject = true};
    case cd_mode::playing:
    case cd_mode::recording:
    case cd_mode::seeking:
    case cd_mode::paused:
        return {.prev = true, .next = true, .play = false, .pause = true, .stop = true, .eject = true};
    default:
        return {};
    }
}

cd_device::cd_device() : notifier_(std::make_shared<notifier>()) {}

// A thread of the device that is still winding down must not reach the owner any more.
cd_device::~cd_device() { notifier_->set({}); }

void cd_device::set_status_callback(status_callback callback) { notifier_->set(std::move(callback)); }

void cd_device::notifier::set(status_callback callback) {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

void cd_device::notifier::notify() {
    std::lock_guard lock(mutex_);
    if (callback_) callback_();
}

}  // namespace qv
