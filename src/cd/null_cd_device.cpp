/*
 * Stands in for a CD device when there is no drive: it reports the not ready mode, zero positions
 * and zero tracks, and accepts whatever it is told. The time format is the one thing it remembers,
 * and only opening and closing send a status notice.
 */
#include "cd/cd_device.h"

namespace qv {

namespace {

// Every command succeeds and nothing happens; the mode stays not ready, which disables the
// player's buttons and tells the truth.
class null_cd_device final : public cd_device {
public:
    bool open() override { return done(); }
    bool close() override { return done(); }
    bool play() override { return true; }
    bool pause() override { return true; }
    bool stop() override { return true; }
    bool prev_track() override { return true; }
    bool next_track() override { return true; }
    bool eject() override { return true; }
    int mode() const override { return cd_mode::not_ready; }
    cd_absence absence() const override { return cd_absence::no_drive; }
    bool set_time_format(int format) override {
        // An unknown format is still answered with true, but the earlier one is kept, so
        // time_format() returns a valid format.
        if (is_cd_time_format(format)) format_ = format;
        return true;
    }
    int time_format() const override { return format_; }
    std::uint32_t start_position() const override { return 0; }
    std::uint32_t position() const override { return 0; }
    int track() const override { return 0; }
    int track_count() const override { return 0; }
    bool set_play_origin(std::uint32_t) override { return true; }

private:
    // Shared by open() and close(), so a player that waits for a notice after either one gets it.
    bool done() {
        notify_status();
        return true;
    }
    int format_ = cd_time_format::msf;
};

}  // namespace

std::unique_ptr<cd_device> make_null_cd_device() { return std::make_unique<null_cd_device>(); }

}  // namespace qv
