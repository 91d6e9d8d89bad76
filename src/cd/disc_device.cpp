// The CD device over a medium (a drive or an image file). While it is open, one worker thread
// owns the player's state: it takes the commands, the drive's answers, the ends of playback
// runs and its own poll ticks from one queue, applies each through transition() and does what
// that asks. It never waits on the drive: a door move or a question to the drive goes to the
// drive's own thread, whose answer comes back through the queue, so a button pressed while a
// door moves or a disc is read is applied at once (only stopping a run whose read is stuck holds
// it, up to let_go_after, as it always did). A command posts its event and waits for
// the answer, so it has done its work when it returns; Open, Eject and Play with the door open
// wait a while for the drive's answer too.
#include "cd/disc_device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/bounded_thread.h"
#include "cd/cd_playback.h"
#include "cd/disc_state.h"
#include "cd/pcm_ring.h"

namespace qv {

namespace {

// A command's answer, filled in by the worker: taken and accepted once applied, done once
// what it asked for has been done.
struct reply {
    bool taken = false, accepted = false, asks_drive = false, done = false;
};

struct queued {
    disc_event event;
    std::shared_ptr<reply> answer;  // null for what the worker posts itself
};

struct core {
    std::function<std::unique_ptr<cd_medium>()> opener;
    std::shared_ptr<pcm_sink> sink;
    std::function<void()> notify;
    std::chrono::milliseconds update_interval{1000};
    std::chrono::milliseconds let_go_after{1000};
    std::chrono::milliseconds settle_wait{500};

    // Everything below. Never held while the drive, a run or another thread is waited on.
    std::mutex mutex;
    std::condition_variable changed;  // an event was posted or answered, or a worker left
    disc_state state;
    std::deque<queued> queue;
    std::unique_ptr<cd_playback> run;  // the worker's; here so that position() reads it live

    // The worker's questions to the drive thread, one at a time. A question asked while another
    // is under way (a door move) makes that one's answer stale: it is dropped and the newer
    // question asked next, as the drive may no longer hold what the old answer says.
    std::optional<drive_query> handed;   // for the drive thread to take
    bool drive_busy = false;             // a question handed and its answer not applied yet
    std::optional<drive_query> asked_again;
    std::vector<std::shared_ptr<reply>> awaiting, awaiting_again;  // commands waiting for those

    // The worker and drive thread now in charge. Ones that were left behind find another number
    // here when they come back, and leave without touching anything.
    unsigned worker = 0;
    bounded_thread worker_thread, drive_thread;
};

using lock_t = std::unique_lock<std::mutex>;

// Applies one event under the lock and answers the command that posted it.
disc_actions apply(core& c, const queued& q) {
    if (c.state.mode == disc_mode::playing && c.run) c.state.frame = c.run->frame();
    disc_step step = transition(c.state, q.event);
    c.state = std::move(step.state);
    if (q.answer) {
        q.answer->taken = true;
        q.answer->accepted = step.accepted;
        q.answer->asks_drive = step.actions.ask_drive.has_value();
    }
    c.changed.notify_all();
    return step.actions;
}

void finish(core& c, reply& answer) {
    answer.done = true;
    c.changed.notify_all();
}

// What is still queued when a worker ends belongs to no one: a waiting command is refused, one
// waiting for the drive is let go.
void drop_queue(core& c) {
    for (const queued& q : c.queue) {
        if (!q.answer) continue;
        q.answer->taken = true;
        q.answer->accepted = false;
        finish(c, *q.answer);
    }
    c.queue.clear();
    for (auto* waiting : {&c.awaiting, &c.awaiting_again}) {
        for (const auto& answer : *waiting) finish(c, *answer);
        waiting->clear();
    }
    c.handed.reset();
    c.asked_again.reset();
    c.drive_busy = false;
}

// Hands a question to the drive thread, or keeps it for when the one under way is answered.
// The command that asked is done once the answer has been applied.
void ask_drive(core& c, const drive_query& query, const std::vector<std::shared_ptr<reply>>& waiting) {
    auto& awaiting = c.drive_busy ? c.awaiting_again : c.awaiting;
    awaiting.insert(awaiting.end(), waiting.begin(), waiting.end());
    if (c.drive_busy) {
        c.asked_again = query;
        return;
    }
    c.handed = query;
    c.drive_busy = true;
    c.changed.notify_all();
}

// The drive thread: does what it is handed, however long the drive takes, and posts the answer.
void drive_work(std::shared_ptr<core> c, unsigned worker, std::shared_ptr<shared_medium> medium) {
    lock_t lock(c->mutex);
    for (;;) {
        c->changed.wait(lock, [&] { return c->worker != worker || c->handed; });
        if (c->worker != worker) return;
        const drive_query query = *std::exchange(c->handed, std::nullopt);
        lock.unlock();
        disc_events::drive_answer said{};
        {
            std::lock_guard io(medium->io);
            if (query.door == door_move::open) medium->medium->open_door();
            if (query.door == door_move::close) medium->medium->close_door();
            said.drive = medium->medium->state();
            if (said.drive == cd_drive_state::disc_ready && query.read_contents) said.toc = medium->medium->read_toc();
        }
        lock.lock();
        if (c->worker != worker) return;
        c->queue.push_back({std::move(said), nullptr});
        c->changed.notify_all();
    }
}

// Ends the current run. An end it had posted already is stale now: a run ends only once.
void halt(core& c, unsigned worker) {
    std::unique_ptr<cd_playback> run;
    {
        lock_t lock(c.mutex);
        if (c.worker != worker) return;  // the run is no longer this worker's
        run = std::move(c.run);
    }
    if (!run) return;
    const std::int64_t reached = run->stop();
    run.reset();
    lock_t lock(c.mutex);
    if (c.worker != worker) return;
    std::erase_if(c.queue, [](const queued& q) { return std::holds_alternative<disc_events::run_ended>(q.event); });
    apply(c, {disc_events::run_halted{reached}, nullptr});
}

void start_run(const std::shared_ptr<core>& c, unsigned worker, const std::shared_ptr<shared_medium>& medium,
               std::int64_t from) {
    halt(*c, worker);
    lock_t lock(c->mutex);
    if (c->worker != worker || !c->state.toc) return;
    c->sink->start();  // under the lock, so that a worker sent away never starts it
    std::weak_ptr<core> weak = c;
    c->run = std::make_unique<cd_playback>(
        medium, c->sink, *c->state.toc, from, c->let_go_after, [weak, worker](cd_playback::ending how) {
            auto c = weak.lock();
            if (!c) return;
            std::lock_guard lock(c->mutex);
            if (c->worker != worker) return;
            c->queue.push_back({disc_events::run_ended{how == cd_playback::ending::disc_end}, nullptr});
            c->changed.notify_all();
        });
}

// Does what a step asks, in order, for the commands waiting on it (those are told once it is
// done, or once the drive's answer to it has been applied); true when the worker is to end.
bool perform(const std::shared_ptr<core>& c, unsigned worker, const std::shared_ptr<shared_medium>& medium,
             const disc_actions& actions, std::vector<std::shared_ptr<reply>> waiting) {
    if (actions.halt_run) halt(*c, worker);
    if (actions.start_run) start_run(c, worker, medium, *actions.start_run);
    lock_t lock(c->mutex);
    if (c->worker != worker) return true;
    if (actions.ask_drive) ask_drive(*c, *actions.ask_drive, std::exchange(waiting, {}));
    if (actions.end_worker) {
        drop_queue(*c);
        ++c->worker;  // sends the drive thread away
        c->changed.notify_all();
    }
    lock.unlock();
    if (actions.notify) c->notify();
    lock.lock();
    for (const auto& answer : waiting) finish(*c, *answer);
    return actions.end_worker;
}

void work(std::shared_ptr<core> c, unsigned worker, std::shared_ptr<shared_medium> medium, disc_actions first,
          std::shared_ptr<reply> answer) {
    if (perform(c, worker, medium, first, {answer})) return;
    using clock = std::chrono::steady_clock;
    clock::time_point next_poll = clock::now() + c->update_interval;
    lock_t lock(c->mutex);
    while (c->worker == worker) {
        const auto posted = [&] { return c->worker != worker || !c->queue.empty(); };
        // While the drive is busy its answer is the next poll.
        if (c->drive_busy) {
            c->changed.wait(lock, posted);
        } else if (!c->changed.wait_until(lock, next_poll, posted)) {
            c->queue.push_back({disc_events::poll_tick{}, nullptr});
        }
        if (c->worker != worker) break;
        queued next = std::move(c->queue.front());
        c->queue.pop_front();
        std::vector<std::shared_ptr<reply>> waiting;
        if (next.answer) waiting.push_back(next.answer);
        if (std::holds_alternative<disc_events::drive_answer>(next.event)) {
            if (c->asked_again) {
                std::vector<std::shared_ptr<reply>> again = std::exchange(c->awaiting_again, {});
                c->awaiting.insert(c->awaiting.end(), again.begin(), again.end());
                c->handed = *std::exchange(c->asked_again, std::nullopt);
                c->changed.notify_all();
                continue;
            }
            c->drive_busy = false;
            waiting = std::exchange(c->awaiting, {});
            next_poll = clock::now() + c->update_interval;
        } else if (std::holds_alternative<disc_events::poll_tick>(next.event)) {
            next_poll = clock::now() + c->update_interval;  // one poll at a time, then a pause
        }
        const disc_actions actions = apply(*c, next);
        lock.unlock();
        if (perform(c, worker, medium, actions, std::move(waiting))) return;
        lock.lock();
    }
}

class disc_device final : public cd_device {
public:
    disc_device(std::function<std::unique_ptr<cd_medium>()> opener, std::shared_ptr<pcm_sink> sink,
                std::chrono::milliseconds update_interval, std::chrono::milliseconds let_go_after,
                std::chrono::milliseconds settle_wait)
        : core_(std::make_shared<core>()) {
        core_->opener = std::move(opener);
        core_->update_interval = update_interval;
        core_->let_go_after = let_go_after;
        core_->settle_wait = settle_wait;
        core_->sink = sink ? std::move(sink) : std::make_shared<pcm_ring>();
        core_->notify = [n = notifier_handle()] { n->notify(); };
    }
    ~disc_device() override {
        set_status_callback({});
        close();
    }

    bool open() override {
        {
            lock_t lock(core_->mutex);
            if (core_->state.mode != disc_mode::closed) return true;
        }
        auto opened = core_->opener();  // a drive may take a moment: not under the lock
        open_failed_ = !opened;
        if (!opened) {
            notify_status();
            return false;
        }
        auto medium = std::make_shared<shared_medium>();
        medium->medium = std::move(opened);

        lock_t lock(core_->mutex);
        if (core_->state.mode != disc_mode::closed) return true;
        disc_step step = transition(core_->state, disc_events::open{});
        core_->state = std::move(step.state);
        drop_queue(*core_);
        auto answer = std::make_shared<reply>(reply{.taken = true, .accepted = true, .asks_drive = true});
        const unsigned worker = ++core_->worker;
        core_->drive_thread = bounded_thread([c = core_, worker, medium] { drive_work(c, worker, medium); });
        core_->worker_thread = bounded_thread(
            [c = core_, worker, medium, actions = step.actions, answer] { work(c, worker, medium, actions, answer); });
        settle(lock, *answer);
        return true;
    }

    bool close() override {
        auto answer = std::make_shared<reply>();
        bounded_thread worker_thread, drive_thread;
        unsigned worker;
        {
            lock_t lock(core_->mutex);
            if (core_->state.mode == disc_mode::closed) return false;
            core_->queue.push_back({disc_events::close{}, answer});
            core_->changed.notify_all();
            worker_thread = std::move(core_->worker_thread);
            drive_thread = std::move(core_->drive_thread);
            worker = core_->worker;
        }
        // Both threads together are waited for as long as one stuck thread is.
        const auto deadline = std::chrono::steady_clock::now() + core_->let_go_after;
        const auto left = [&] {
            return std::chrono::ceil<std::chrono::milliseconds>(
                std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero()));
        };
        if (worker_thread.finish_within(left())) {
            drive_thread.finish_within(left());
            return true;
        }

        // The worker is held up (a run that does not stop): leave both behind and close here.
        drive_thread.finish_within(std::chrono::milliseconds::zero());
        std::unique_ptr<cd_playback> run;
        {
            lock_t lock(core_->mutex);
            if (core_->worker != worker || answer->taken) {
                // A worker that took Close but is still held up will not send its notice once
                // sent away: it is sent here.
                const bool held_in_close = core_->worker == worker;
                if (held_in_close) ++core_->worker;
                core_->changed.notify_all();
                lock.unlock();
                if (held_in_close) notify_status();
                return true;
            }
            std::erase_if(core_->queue, [&](const queued& q) { return q.answer == answer; });
            core_->state = transition(core_->state, disc_events::close{}).state;
            ++core_->worker;
            drop_queue(*core_);
            core_->changed.notify_all();
            run = std::move(core_->run);
        }
        if (run) run->stop();
        run.reset();
        notify_status();
        return true;
    }

    bool play() override { return command(disc_events::play{}); }
    bool pause() override { return command(disc_events::pause{}); }
    bool stop() override { return command(disc_events::stop{}); }
    bool prev_track() override { return command(disc_events::prev{}); }
    bool next_track() override { return command(disc_events::next{}); }
    bool eject() override { return command(disc_events::eject{}); }

    int mode() const override {
        std::lock_guard lock(core_->mutex);
        return mode_number(core_->state.mode);
    }
    cd_absence absence() const override {
        std::lock_guard lock(core_->mutex);
        const disc_state& s = core_->state;
        if (s.mode == disc_mode::closed) return open_failed_ ? cd_absence::no_drive : cd_absence::none;
        if (s.mode == disc_mode::not_ready && (s.no_disc || s.unplayable)) return cd_absence::no_disc;
        return cd_absence::none;
    }

    // These two only touch the format and the origin, which nothing the worker does waits on:
    // they apply at once, with the device open or not.
    bool set_time_format(int format) override { return apply_here(disc_events::set_time_format{format}); }
    bool set_play_origin(std::uint32_t position) override { return apply_here(disc_events::set_origin{position}); }

    int time_format() const override {
        std::lock_guard lock(core_->mutex);
        return core_->state.format;
    }
    std::uint32_t start_position() const override {
        std::lock_guard lock(core_->mutex);
        const disc_state& s = core_->state;
        return s.toc ? pack_cd_position(*s.toc, s.toc->start_frame(), s.format) : 0;
    }
    std::uint32_t position() const override {
        std::lock_guard lock(core_->mutex);
        const disc_state& s = core_->state;
        return s.toc ? pack_cd_position(*s.toc, current_frame(), s.format) : 0;
    }
    int track() const override {
        std::lock_guard lock(core_->mutex);
        if (!core_->state.toc) return 0;
        const cd_track* t = core_->state.toc->audio_track_at(current_frame());
        return t ? t->number : 0;
    }
    int track_count() const override {
        std::lock_guard lock(core_->mutex);
        return core_->state.toc ? static_cast<int>(core_->state.toc->tracks.size()) : 0;
    }

private:
    // Holds the lock.
    std::int64_t current_frame() const {
        const disc_state& s = core_->state;
        return s.mode == disc_mode::playing && core_->run ? core_->run->frame() : s.frame;
    }

    bool apply_here(const disc_event& event) {
        std::lock_guard lock(core_->mutex);
        disc_step step = transition(core_->state, event);
        core_->state = std::move(step.state);
        return step.accepted;
    }

    bool command(disc_event event) {
        lock_t lock(core_->mutex);
        if (core_->state.mode == disc_mode::closed) return transition(core_->state, event).accepted;
        auto answer = std::make_shared<reply>();
        core_->queue.push_back({std::move(event), answer});
        core_->changed.notify_all();
        // A worker held up as long as a stuck thread is waited for (stopping a run that does not
        // stop; it never waits on the drive): the device is busy, and the command is withdrawn so
        // that it changes nothing.
        if (!core_->changed.wait_for(lock, core_->let_go_after, [&] { return answer->taken; })) {
            std::erase_if(core_->queue, [&](const queued& q) { return q.answer == answer; });
            return false;
        }
        if (!answer->accepted) return false;
        settle(lock, *answer);
        return true;
    }

    // Waits until the worker has done what the command asked; for the drive's part (a door, a
    // spin-up) only a while.
    void settle(lock_t& lock, const reply& answer) {
        core_->changed.wait_for(lock, answer.asks_drive ? core_->settle_wait : core_->let_go_after,
                                [&] { return answer.done || core_->state.mode == disc_mode::closed; });
    }

    std::shared_ptr<core> core_;
    // The last Open found nothing to open: no drive answers at the path, or the image is unreadable.
    std::atomic<bool> open_failed_ = false;
};

}  // namespace

std::unique_ptr<cd_device> make_disc_device(std::function<std::unique_ptr<cd_medium>()> opener,
                                            std::shared_ptr<pcm_sink> sink,
                                            std::chrono::milliseconds update_interval,
                                            std::chrono::milliseconds let_go_after,
                                            std::chrono::milliseconds settle_wait) {
    return std::make_unique<disc_device>(std::move(opener), std::move(sink), update_interval, let_go_after,
                                         settle_wait);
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
