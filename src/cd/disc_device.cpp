// The CD device over a medium (a drive or an image file): commands change the player's state
// at once; a poller thread asks the drive what it holds about once a second, moves its door
// and reads the contents, so no command waits on the drive for long.
#include "cd/disc_device.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/bounded_thread.h"
#include "cd/cd_playback.h"
#include "cd/pcm_ring.h"

namespace qv {

namespace {

using namespace std::chrono_literals;

// How long Open, Eject and Play with the door open wait for the drive's answer; an image
// answers at once, a slow drive finishes the work in the background.
constexpr auto settle_wait = 500ms;
constexpr std::int64_t prev_restarts_after = 3 * cd_sectors_per_second * cd_sector_frames;

enum class player { closed, not_ready, door_open, stopped, playing, paused };
enum class door_move { none, open, close };

struct core {
    std::function<std::unique_ptr<cd_medium>()> opener;
    std::shared_ptr<pcm_sink> sink;
    std::function<void()> notify;
    std::chrono::milliseconds update_interval{1000};
    std::chrono::milliseconds let_go_after{1000};

    std::mutex command;  // one state change at a time; taken before data
    std::mutex data;     // everything below; never held while waiting on a thread or the drive
    std::condition_variable wake;     // the poller: a request came or it is to end
    std::condition_variable handled;  // a request was answered

    player state = player::closed;
    std::shared_ptr<shared_medium> medium;
    std::optional<cd_toc> toc;
    std::int64_t frame = 0;  // the position while not playing
    std::optional<std::int64_t> origin;
    std::unique_ptr<cd_playback> run;
    unsigned generation = 0;  // of runs: a run that ended after being replaced is ignored
    int format = cd_time_format::msf;

    std::shared_ptr<std::atomic<bool>> poller_stopping;
    bounded_thread poller;
    door_move door = door_move::none;
    bool play_when_ready = false;
    bool unplayable = false;  // the disc in the drive holds no audio: no need to read it again
    unsigned requested = 0, answered = 0;
};

using data_lock = std::unique_lock<std::mutex>;

std::int64_t current_frame(const core& c) {
    return c.state == player::playing && c.run ? c.run->frame() : c.frame;
}

// Ends a run, which may have ended by itself already. Data is let go meanwhile, since the
// run's end handler takes it; the command lock keeps other changes out.
void halt(core& c, data_lock& lock) {
    if (!c.run) return;
    ++c.generation;
    const bool live = c.state == player::playing;
    auto run = std::move(c.run);
    lock.unlock();
    const std::int64_t reached = run->stop();
    run.reset();
    lock.lock();
    if (live) c.frame = reached;
}

void start_run(const std::shared_ptr<core>& c, data_lock& lock, std::int64_t from) {
    halt(*c, lock);
    const unsigned generation = ++c->generation;
    c->sink->start();
    std::weak_ptr<core> weak = c;
    c->run = std::make_unique<cd_playback>(
        c->medium, c->sink, *c->toc, from, c->let_go_after, [weak, generation](cd_playback::ending how) {
            auto c = weak.lock();
            if (!c) return;
            {
                std::lock_guard lock(c->data);
                if (generation != c->generation || c->state != player::playing) return;
                c->state = player::stopped;
                c->frame = how == cd_playback::ending::disc_end ? c->toc->start_frame() : c->run->frame();
            }
            c->notify();
        });
    c->state = player::playing;
}

unsigned request(core& c) {
    const unsigned ticket = ++c.requested;
    c.wake.notify_all();
    return ticket;
}

void await_answer(core& c, unsigned ticket) {
    data_lock lock(c.data);
    c.handled.wait_for(lock, settle_wait, [&] { return c.answered - ticket < (1u << 31) || c.state == player::closed; });
}

void forget_disc(core& c, data_lock& lock, player next) {
    halt(c, lock);
    c.state = next;
    c.toc.reset();
    c.frame = 0;
    c.origin.reset();
}

// What the drive said, applied to the player. Holds command and data.
void apply_drive_state(const std::shared_ptr<core>& c, data_lock& lock, cd_drive_state drive,
                       const std::optional<cd_toc>& toc) {
    const bool has_disc = c->state == player::stopped || c->state == player::playing || c->state == player::paused;
    switch (drive) {
    case cd_drive_state::door_open:
        c->unplayable = false;
        if (c->state != player::door_open) forget_disc(*c, lock, player::door_open);
        c->play_when_ready = false;
        break;
    case cd_drive_state::no_disc:
        c->unplayable = false;
        if (has_disc || c->state == player::door_open) forget_disc(*c, lock, player::not_ready);
        c->play_when_ready = false;
        break;
    case cd_drive_state::not_ready:
        if (c->state == player::door_open) c->state = player::not_ready;
        break;
    case cd_drive_state::disc_ready:
        if (has_disc || !toc) break;
        if (!toc->has_audio()) {  // a data disc: nothing to play
            c->state = player::not_ready;
            c->play_when_ready = false;
            c->unplayable = true;
            break;
        }
        c->toc = toc;
        c->frame = toc->start_frame();
        c->state = player::stopped;
        if (std::exchange(c->play_when_ready, false)) {
            start_run(c, lock, c->origin.value_or(c->frame));
            c->origin.reset();
        }
        break;
    }
}

void poll(const std::shared_ptr<core>& c, const std::shared_ptr<std::atomic<bool>>& stopping) {
    const std::shared_ptr<shared_medium> medium = c->medium;
    data_lock lock(c->data);
    while (!*stopping) {
        c->wake.wait_for(lock, c->update_interval, [&] { return *stopping || c->requested != c->answered; });
        if (*stopping) break;
        const unsigned ticket = c->requested;
        const door_move door = std::exchange(c->door, door_move::none);
        const bool wants_contents =
            (c->state == player::not_ready && !c->unplayable) || c->state == player::door_open;
        lock.unlock();

        cd_drive_state drive;
        std::optional<cd_toc> toc;
        {
            std::lock_guard io(medium->io);
            if (door == door_move::open) medium->medium->open_door();
            if (door == door_move::close) medium->medium->close_door();
            drive = medium->medium->state();
            if (drive == cd_drive_state::disc_ready && (wants_contents || door == door_move::close))
                toc = medium->medium->read_toc();
        }

        {
            std::lock_guard one_change(c->command);
            lock.lock();
            if (*stopping) break;
            // A request that came meanwhile may have changed what the drive holds: ask again.
            if (c->requested != ticket) continue;
            apply_drive_state(c, lock, drive, toc);
            c->answered = ticket;
            c->handled.notify_all();
            lock.unlock();
        }
        c->notify();
        lock.lock();
    }
}

class disc_device final : public cd_device {
public:
    disc_device(std::function<std::unique_ptr<cd_medium>()> opener, std::shared_ptr<pcm_sink> sink,
                std::chrono::milliseconds update_interval, std::chrono::milliseconds let_go_after)
        : core_(std::make_shared<core>()) {
        core_->opener = std::move(opener);
        core_->update_interval = update_interval;
        core_->let_go_after = let_go_after;
        core_->sink = sink ? std::move(sink) : std::make_shared<pcm_ring>();
        core_->notify = [n = notifier_handle()] { n->notify(); };
    }
    ~disc_device() override {
        set_status_callback({});
        close();
    }

    bool open() override {
        unsigned ticket;
        {
            std::lock_guard one_change(core_->command);
            {
                std::lock_guard lock(core_->data);
                if (core_->state != player::closed) return true;
            }
            auto medium = core_->opener();
            if (!medium) return false;
            data_lock lock(core_->data);
            core_->medium = std::make_shared<shared_medium>();
            core_->medium->medium = std::move(medium);
            core_->state = player::not_ready;
            core_->frame = 0;
            core_->toc.reset();
            core_->origin.reset();
            core_->door = door_move::none;
            core_->play_when_ready = false;
            core_->unplayable = false;
            auto stopping = std::make_shared<std::atomic<bool>>(false);
            core_->poller_stopping = stopping;
            core_->poller = bounded_thread([c = core_, stopping] { poll(c, stopping); });
            ticket = request(*core_);
        }
        await_answer(*core_, ticket);
        notify_status();
        return true;
    }

    bool close() override {
        bounded_thread poller;
        {
            std::lock_guard one_change(core_->command);
            data_lock lock(core_->data);
            if (core_->state == player::closed) return false;
            forget_disc(*core_, lock, player::closed);
            *core_->poller_stopping = true;
            core_->wake.notify_all();
            core_->handled.notify_all();
            poller = std::move(core_->poller);
            core_->medium.reset();
        }
        poller.finish_within(core_->let_go_after);
        notify_status();
        return true;
    }

    bool play() override {
        std::optional<unsigned> ticket;
        {
            std::lock_guard one_change(core_->command);
            data_lock lock(core_->data);
            switch (core_->state) {
            case player::closed:
            case player::not_ready:
                return false;
            case player::door_open:
                core_->door = door_move::close;
                core_->play_when_ready = true;
                core_->state = player::not_ready;
                ticket = request(*core_);
                break;
            case player::playing:
                if (!core_->origin) return true;
                [[fallthrough]];
            case player::stopped:
            case player::paused:
                start_run(core_, lock, core_->origin.value_or(core_->frame));
                core_->origin.reset();
                break;
            }
        }
        if (ticket) await_answer(*core_, *ticket);
        notify_status();
        return true;
    }

    bool pause() override {
        {
            std::lock_guard one_change(core_->command);
            data_lock lock(core_->data);
            if (core_->state == player::paused) {
                start_run(core_, lock, core_->origin.value_or(core_->frame));
                core_->origin.reset();
            } else if (core_->state == player::playing) {
                halt(*core_, lock);
                core_->state = player::paused;
            } else {
                return false;
            }
        }
        notify_status();
        return true;
    }

    bool stop() override {
        {
            std::lock_guard one_change(core_->command);
            data_lock lock(core_->data);
            switch (core_->state) {
            case player::closed:
                return false;
            case player::not_ready:
            case player::door_open:
                // Only a Play waiting for the disc to load can be called off.
                if (!std::exchange(core_->play_when_ready, false)) return false;
                break;
            case player::playing:
            case player::paused:
            case player::stopped:
                halt(*core_, lock);
                core_->state = player::stopped;
                core_->frame = core_->toc->start_frame();
                break;
            }
        }
        notify_status();
        return true;
    }

    bool prev_track() override {
        return change_track([](const core& c, const cd_track& now, std::int64_t at) -> const cd_track* {
            const cd_track* before = c.toc->previous_audio(now);
            if (at - now.first * cd_sector_frames >= prev_restarts_after || !before) return &now;
            return before;
        });
    }

    bool next_track() override {
        return change_track([](const core& c, const cd_track& now, std::int64_t) { return c.toc->next_audio(now); });
    }

    bool eject() override {
        unsigned ticket;
        {
            std::lock_guard one_change(core_->command);
            data_lock lock(core_->data);
            if (core_->state == player::closed) return false;
            if (core_->state == player::door_open) {
                core_->door = door_move::close;
                core_->state = player::not_ready;
            } else {
                forget_disc(*core_, lock, player::door_open);
                core_->door = door_move::open;
            }
            core_->play_when_ready = false;
            ticket = request(*core_);
        }
        await_answer(*core_, ticket);
        notify_status();
        return true;
    }

    int mode() const override {
        std::lock_guard lock(core_->data);
        switch (core_->state) {
        case player::stopped: return cd_mode::stopped;
        case player::playing: return cd_mode::playing;
        case player::paused: return cd_mode::paused;
        case player::door_open: return cd_mode::open;
        default: return cd_mode::not_ready;
        }
    }

    bool set_time_format(int format) override {
        if (!is_cd_time_format(format)) return false;
        std::lock_guard lock(core_->data);
        core_->format = format;
        return true;
    }
    int time_format() const override {
        std::lock_guard lock(core_->data);
        return core_->format;
    }

    std::uint32_t start_position() const override {
        std::lock_guard lock(core_->data);
        if (!core_->toc) return 0;
        return pack_cd_position(*core_->toc, core_->toc->start_frame(), core_->format);
    }
    std::uint32_t position() const override {
        std::lock_guard lock(core_->data);
        if (!core_->toc) return 0;
        return pack_cd_position(*core_->toc, current_frame(*core_), core_->format);
    }
    int track() const override {
        std::lock_guard lock(core_->data);
        if (!core_->toc) return 0;
        const cd_track* t = core_->toc->audio_track_at(current_frame(*core_));
        return t ? t->number : 0;
    }
    int track_count() const override {
        std::lock_guard lock(core_->data);
        return core_->toc ? static_cast<int>(core_->toc->tracks.size()) : 0;
    }

    bool set_play_origin(std::uint32_t position) override {
        std::lock_guard lock(core_->data);
        if (!core_->toc) return false;
        auto frame = unpack_cd_position(*core_->toc, position, core_->format);
        if (!frame) return false;
        core_->origin = frame;
        return true;
    }

private:
    template <class Choose>
    bool change_track(Choose choose) {
        {
            std::lock_guard one_change(core_->command);
            data_lock lock(core_->data);
            const player state = core_->state;
            if (state != player::playing && state != player::paused && state != player::stopped) return false;
            const std::int64_t at = current_frame(*core_);
            const cd_track* now = core_->toc->audio_track_at(at);
            if (!now) return false;
            const cd_track* target = choose(*core_, *now, at);
            if (!target) return false;
            const std::int64_t frame = target->first * cd_sector_frames;
            if (state == player::playing) {
                start_run(core_, lock, frame);
            } else {
                core_->frame = frame;
            }
        }
        notify_status();
        return true;
    }

    std::shared_ptr<core> core_;
};

}  // namespace

std::unique_ptr<cd_device> make_disc_device(std::function<std::unique_ptr<cd_medium>()> opener,
                                            std::shared_ptr<pcm_sink> sink,
                                            std::chrono::milliseconds update_interval,
                                            std::chrono::milliseconds let_go_after) {
    return std::make_unique<disc_device>(std::move(opener), std::move(sink), update_interval, let_go_after);
}

std::unique_ptr<cd_device> make_cd_drive_device(std::string device, std::shared_ptr<pcm_sink> sink) {
    return make_disc_device([device] { return open_cd_drive(device); }, std::move(sink));
}

std::unique_ptr<cd_device> make_cd_image_device(std::filesystem::path cue_sheet, std::shared_ptr<pcm_sink> sink) {
    return make_disc_device([cue_sheet] { return open_cd_image(cue_sheet); }, std::move(sink));
}

std::unique_ptr<cd_device> make_cd_device(std::shared_ptr<pcm_sink> sink) {
    std::string drive = default_cd_drive();
    if (drive.empty()) return make_null_cd_device();
    return make_cd_drive_device(std::move(drive), std::move(sink));
}

}  // namespace qv
