/*
 * Works out the player's next state and the worker's orders from the current state and one event.
 * transition() copies the state into a stepper and picks the on() overload for the event; that
 * handler edits the copy and its actions, then returns through done(), quiet() or refuse().
 * Commands change the mode at once, and what the drive or the playback run reports comes in later
 * as further events that confirm or correct it.
 */
#include "cd/disc_state.h"

#include <utility>

#include "cd/cd_device.h"

namespace qv {

namespace {

namespace ev = disc_events;

// Prev goes back a track only this close to the start of the current one.
constexpr std::int64_t prev_restarts_after = 3 * cd_sectors_per_second * cd_sector_frames;

// In these three modes toc is set: only a ready disc with audio leads into them, and forget_disc()
// leaves them as it resets toc. Handlers rely on this when they dereference toc unchecked.
bool has_disc(const disc_state& s) {
    return s.mode == disc_mode::stopped || s.mode == disc_mode::playing || s.mode == disc_mode::paused;
}

// Whether the drive's contents are worth reading on its next answer.
bool wants_contents(const disc_state& s) {
    // A data disc sets unplayable, so polls in not_ready skip its contents until an open door, an
    // empty drive or Close clears the flag.
    return (s.mode == disc_mode::not_ready && !s.unplayable) || s.mode == disc_mode::door_open;
}

// Reads the mode, so a handler sets the new mode first. Closing the door forces a read, because
// unplayable may still be set from the disc that was in before.
drive_query ask(const disc_state& s, door_move door) {
    return {.door = door, .read_contents = wants_contents(s) || door == door_move::close};
}

// The step being built from a state; each handler below changes it and ends with one of the
// three results.
struct stepper {
    const disc_state& before;
    // Declared ahead of s and a, which bind to its members. They point into this very object, so a
    // stepper must not be copied or moved.
    disc_step step{before, true, {}};
    disc_state& s = step.state;
    disc_actions& a = step.actions;

    // Goes back to the untouched input, so any edits already made to the copy are dropped.
    disc_step refuse() const { return {before, false, {}}; }
    // Moves step out; s and a must not be read afterwards.
    disc_step done() {
        a.notify = true;
        return std::move(step);
    }
    disc_step quiet() { return std::move(step); }

    void forget_disc(disc_mode next) {
        // Has to come before the mode is overwritten, since has_disc() looks at it.
        a.halt_run = has_disc(s);  // without a disc there is no run
        s.mode = next;
        s.toc.reset();
        s.frame = 0;
        s.origin.reset();
    }
    void play_from_origin() {
        // An origin serves one Play only. Without one, playback goes on from frame, which is how a
        // paused disc resumes.
        const std::int64_t from = s.origin.value_or(s.frame);
        s.origin.reset();
        s.mode = disc_mode::playing;
        s.frame = from;
        a.start_run = from;
    }
    void go_to(const cd_track& track) {
        s.frame = track.first * cd_sector_frames;
        // While stopped or paused only the position moves; no run is started.
        if (s.mode == disc_mode::playing) a.start_run = s.frame;
    }
};

disc_step on(stepper& t, const ev::open&) {
    // Opening twice is accepted and leaves a running playback undisturbed.
    if (t.s.mode != disc_mode::closed) return t.quiet();
    const int format = t.s.format;  // stays across Close and Open
    t.s = disc_state{};
    t.s.mode = disc_mode::not_ready;
    t.s.format = format;
    t.a.ask_drive = ask(t.s, door_move::none);
    return t.done();
}

disc_step on(stepper& t, const ev::close&) {
    if (t.s.mode == disc_mode::closed) return t.refuse();
    t.forget_disc(disc_mode::closed);
    t.s.play_when_ready = false;
    t.s.unplayable = false;
    t.s.no_disc = false;
    t.a.end_worker = true;
    return t.done();
}

disc_step on(stepper& t, const ev::play&) {
    switch (t.s.mode) {
    case disc_mode::closed:
    case disc_mode::not_ready:
        return t.refuse();
    case disc_mode::door_open:
        // The Play is remembered in play_when_ready; the drive_answer that brings a disc with
        // audio starts it.
        t.s.mode = disc_mode::not_ready;
        t.s.play_when_ready = true;
        t.a.ask_drive = ask(t.s, door_move::close);
        return t.done();
    case disc_mode::playing:
        // A Play during playback matters only when a new origin was set; the run then restarts
        // from there.
        if (!t.s.origin) return t.quiet();
        [[fallthrough]];
    case disc_mode::stopped:
    case disc_mode::paused:
        t.play_from_origin();
        return t.done();
    }
    return t.refuse();
}

// Pause while paused resumes.
disc_step on(stepper& t, const ev::pause&) {
    if (t.s.mode == disc_mode::paused) {
        t.play_from_origin();
    } else if (t.s.mode == disc_mode::playing) {
        // The exact position is not known yet: frame is corrected when run_halted reports what was
        // heard.
        t.a.halt_run = true;
        t.s.mode = disc_mode::paused;
    } else {
        return t.refuse();
    }
    return t.done();
}

disc_step on(stepper& t, const ev::stop&) {
    if (!has_disc(t.s)) {
        // Only a Play waiting for the disc to load can be called off.
        if (!t.s.play_when_ready) return t.refuse();
        t.s.play_when_ready = false;
        return t.done();
    }
    t.a.halt_run = true;
    t.s.mode = disc_mode::stopped;
    t.s.frame = t.s.toc->start_frame();
    return t.done();
}

disc_step on(stepper& t, const ev::prev&) {
    if (!has_disc(t.s)) return t.refuse();
    const cd_track* now = t.s.toc->audio_track_at(t.s.frame);
    if (!now) return t.refuse();
    const cd_track* before = t.s.toc->previous_audio(*now);
    // The limit is three seconds, 132,300 frames at 44,100 a second. At 100,000 frames into a
    // track Prev goes to the track before; at 132,300 or more, or with no earlier audio track, it
    // restarts the current one.
    const bool well_in = t.s.frame - now->first * cd_sector_frames >= prev_restarts_after;
    t.go_to(well_in || !before ? *now : *before);
    return t.done();
}

disc_step on(stepper& t, const ev::next&) {
    if (!has_disc(t.s)) return t.refuse();
    const cd_track* now = t.s.toc->audio_track_at(t.s.frame);
    // With no audio track after this one the command is refused, and playback simply goes on.
    const cd_track* after = now ? t.s.toc->next_audio(*now) : nullptr;
    if (!after) return t.refuse();
    t.go_to(*after);
    return t.done();
}

// Opens the door; with the door open, closes it again.
disc_step on(stepper& t, const ev::eject&) {
    if (t.s.mode == disc_mode::closed) return t.refuse();
    door_move door = door_move::close;
    if (t.s.mode == disc_mode::door_open) {
        t.s.mode = disc_mode::not_ready;
    } else {
        t.forget_disc(disc_mode::door_open);
        door = door_move::open;
    }
    // Ejecting also calls off a Play that was waiting for the disc.
    t.s.play_when_ready = false;
    t.a.ask_drive = ask(t.s, door);
    return t.done();
}

disc_step on(stepper& t, const ev::set_origin& e) {
    if (!t.s.toc) return t.refuse();
    // The position is unpacked in the format current now, so a later set_time_format does not
    // alter a stored origin.
    const auto frame = unpack_cd_position(*t.s.toc, e.position, t.s.format);
    if (!frame) return t.refuse();
    t.s.origin = frame;
    return t.quiet();
}

disc_step on(stepper& t, const ev::set_time_format& e) {
    if (!is_cd_time_format(e.format)) return t.refuse();
    t.s.format = e.format;
    return t.quiet();
}

disc_step on(stepper& t, const ev::poll_tick&) {
    if (t.s.mode == disc_mode::closed) return t.quiet();
    t.a.ask_drive = ask(t.s, door_move::none);
    return t.quiet();
}

disc_step on(stepper& t, const ev::drive_answer& e) {
    disc_state& s = t.s;
    if (s.mode == disc_mode::closed) return t.quiet();
    s.no_disc = e.drive == cd_drive_state::no_disc;
    switch (e.drive) {
    case cd_drive_state::door_open:
        s.unplayable = false;
        // Skipped when the door is already known to be open, as there is nothing left to forget.
        if (s.mode != disc_mode::door_open) t.forget_disc(disc_mode::door_open);
        s.play_when_ready = false;
        break;
    case cd_drive_state::no_disc:
        s.unplayable = false;
        if (has_disc(s) || s.mode == disc_mode::door_open) t.forget_disc(disc_mode::not_ready);
        s.play_when_ready = false;
        break;
    case cd_drive_state::not_ready:
        // A loaded disc and a waiting Play both survive this answer, so a drive still spinning up
        // does not cancel the Play.
        if (s.mode == disc_mode::door_open) s.mode = disc_mode::not_ready;
        break;
    case cd_drive_state::disc_ready:
        // Polls keep reporting a ready disc; stopping here keeps them from resetting the position
        // or mode of one already loaded.
        if (has_disc(s) || !e.toc) break;
        if (!e.toc->has_audio()) {  // a data disc: nothing to play
            s.mode = disc_mode::not_ready;
            s.play_when_ready = false;
            s.unplayable = true;
            break;
        }
        s.toc = e.toc;
        s.frame = e.toc->start_frame();
        s.mode = disc_mode::stopped;
        // The flag is cleared as it is read, so the Play starts once. No origin can be pending
        // without a toc, so it begins at the start frame set above.
        if (std::exchange(s.play_when_ready, false)) t.play_from_origin();
        break;
    }
    // Every answer is a status notice: the player hears from the device about once a second.
    return t.done();
}

disc_step on(stepper& t, const ev::run_ended& e) {
    if (t.s.mode != disc_mode::playing) return t.quiet();  // stopped meanwhile
    t.s.mode = disc_mode::stopped;
    // Rewinds so that the next Play starts the disc over; after a failed read frame stays put.
    if (e.at_disc_end) t.s.frame = t.s.toc->start_frame();
    return t.done();
}

disc_step on(stepper& t, const ev::run_halted& e) {
    // Only a pause resumes where the listener was; every other halt moves the position.
    if (t.s.mode == disc_mode::paused) t.s.frame = e.reached;
    return t.quiet();
}

}  // namespace

disc_step transition(const disc_state& state, const disc_event& event) {
    // Every event type needs its own on() overload, or this visit does not compile.
    stepper t{state};
    return std::visit([&](const auto& e) { return on(t, e); }, event);
}

int mode_number(disc_mode mode) {
    switch (mode) {
    case disc_mode::stopped: return cd_mode::stopped;
    case disc_mode::playing: return cd_mode::playing;
    case disc_mode::paused: return cd_mode::paused;
    case disc_mode::door_open: return cd_mode::open;
    // Closed and not_ready show the same number.
    default: return cd_mode::not_ready;
    }
}

}  // namespace qv
