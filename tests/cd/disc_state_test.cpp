// The player's logic as a table: a state and an event give the next state, whether a command
// is accepted, and what the worker must do to the medium.
#include "cd/disc_state.h"

#include <gtest/gtest.h>

#include "cd/cd_device.h"

namespace qv {
namespace {

namespace ev = disc_events;
using m = disc_mode;

// Positions in these tables count audio frames from the disc's start, and multiplying by sector
// turns a sector number into such a position.
constexpr std::int64_t sector = cd_sector_frames;
constexpr std::int64_t second = cd_sectors_per_second * sector;

// One, four and a little under one second.
cd_toc disc() { return {{{1, 0, 74, true}, {2, 75, 374, true}, {3, 375, 434, true}}}; }
// These are the first sectors of tracks 2 and 3 in disc(), 75 and 375, as frames, so the two
// places must change together. The last sector is 434, which puts the end of the disc at 435 *
// sector.
constexpr std::int64_t track2 = 75 * sector, track3 = 375 * sector;

// A state in a mode; the modes with a disc have it loaded.
disc_state in(disc_mode mode, std::int64_t frame = 0) {
    disc_state s;
    s.mode = mode;
    // The other modes keep an empty table, so a row that ends in door_open or not_ready expects
    // the old disc's contents to be gone.
    if (mode == m::stopped || mode == m::playing || mode == m::paused) s.toc = disc();
    s.frame = frame;
    return s;
}
// Works on a copy, like the helpers below, so calls can be nested around in() and a shared local
// such as tmsf stays as it was.
disc_state with_origin(disc_state s, std::int64_t origin) {
    s.origin = origin;
    return s;
}
disc_state waiting_to_play(disc_state s) {
    s.play_when_ready = true;
    return s;
}
disc_state unplayable(disc_state s) {
    s.unplayable = true;
    return s;
}
disc_state told_empty(disc_state s) {
    s.no_disc = true;
    return s;
}

const disc_actions none{};
disc_actions notice() {
    disc_actions a;
    a.notify = true;
    return a;
}
// Builds on notice(), because a new run also changes what a listener should show. The position is
// given even when it is 0: start(0) asks for a run from the disc's start, while notice() asks for
// no run.
disc_actions start(std::int64_t from) {
    disc_actions a = notice();
    a.start_run = from;
    return a;
}
disc_actions halt() {
    disc_actions a = notice();
    a.halt_run = true;
    return a;
}
// Adds the worker's end to halt(), so closing while playing expects the run to be stopped as well
// as the worker.
disc_actions closing() {
    disc_actions a = halt();
    a.end_worker = true;
    return a;
}
// Eject with a disc loaded passes true for halt_run, since a run may still be reading when the
// door is to open. Requests made without a loaded disc leave it false.
disc_actions ask(door_move door, bool read_contents, bool halt_run = false) {
    disc_actions a = notice();
    a.halt_run = halt_run;
    a.ask_drive = drive_query{door, read_contents};
    return a;
}
// Unlike ask(), this sets no notify: a routine poll changes nothing by itself, and the notice
// comes with the drive's answer.
disc_actions poll(bool read_contents) {
    disc_actions a;
    a.ask_drive = drive_query{door_move::none, read_contents};
    return a;
}

// The rows fill these fields by position, so a new field has to go at the end or every row must be
// edited. Both after and actions give the full expected value, so anything a row leaves at its
// default is expected to be at its default.
struct row {
    const char* what;
    disc_state before;
    disc_event event;
    disc_state after;
    bool accepted;
    disc_actions actions;
};

// Uses EXPECT rather than ASSERT, so one bad row reports all its mismatches and the rows after it
// still run; the trace names the row in each failure.
void check(const row& r) {
    SCOPED_TRACE(r.what);
    const disc_step step = transition(r.before, r.event);
    EXPECT_EQ(step.accepted, r.accepted);
    // The message prints just mode and frame. If both look right in a failure, the difference lies
    // in another field, such as the origin, the format or one of the flags.
    EXPECT_TRUE(step.state == r.after) << "mode " << static_cast<int>(step.state.mode) << ", frame "
                                       << step.state.frame;
    EXPECT_TRUE(step.actions == r.actions);
    // Holds the rule apart from the table: a row whose after was wrongly written to differ from
    // before would still fail here when the command is refused.
    if (!r.accepted) {
        EXPECT_TRUE(step.state == r.before) << "a refused command changes nothing";
    }
}

TEST(DiscTransition, CommandsInEachModeThePlayerShows) {
    // in() leaves the format at its default, so these three carry another one to show that it
    // survives both closing and opening again.
    disc_state tmsf_closed = in(m::closed);
    tmsf_closed.format = cd_time_format::tmsf;
    disc_state tmsf_not_ready = in(m::not_ready);
    tmsf_not_ready.format = cd_time_format::tmsf;
    disc_state tmsf_playing = in(m::playing, track2);
    tmsf_playing.format = cd_time_format::tmsf;

    // An origin is used up by the Play that follows it: stopped at track2 with origin track3, Play
    // starts at track3 and the expected state has no origin left. It also moves a player that is
    // already playing, where a plain Play is accepted and does nothing. Stop goes back to frame 0
    // and halts even when already stopped, while Pause keeps frame 7 so that the next Play or
    // Pause starts from 7. Eject leaves neither position, origin nor disc behind.
    const row rows[] = {
        // Closed: Open reads what the drive holds and keeps the time format; the rest is refused.
        {"open closed", tmsf_closed, ev::open{}, tmsf_not_ready, true, ask(door_move::none, true)},
        {"play closed", in(m::closed), ev::play{}, in(m::closed), false, none},
        {"stop closed", in(m::closed), ev::stop{}, in(m::closed), false, none},
        {"eject closed", in(m::closed), ev::eject{}, in(m::closed), false, none},
        {"close closed", in(m::closed), ev::close{}, in(m::closed), false, none},
        {"open open", in(m::playing, 5), ev::open{}, in(m::playing, 5), true, none},
        {"close playing", tmsf_playing, ev::close{}, tmsf_closed, true, closing()},

        // Not ready: nothing to play or to move to.
        {"play not ready", in(m::not_ready), ev::play{}, in(m::not_ready), false, none},
        {"next not ready", in(m::not_ready), ev::next{}, in(m::not_ready), false, none},
        {"pause not ready", in(m::not_ready), ev::pause{}, in(m::not_ready), false, none},
        {"stop not ready", in(m::not_ready), ev::stop{}, in(m::not_ready), false, none},

        // Door open: Play closes it and waits for the disc; Stop calls that Play off.
        {"play door open", in(m::door_open), ev::play{}, waiting_to_play(in(m::not_ready)), true,
         ask(door_move::close, true)},
        {"stop a waiting play", waiting_to_play(in(m::not_ready)), ev::stop{}, in(m::not_ready), true, notice()},
        {"stop door open", in(m::door_open), ev::stop{}, in(m::door_open), false, none},
        {"prev door open", in(m::door_open), ev::prev{}, in(m::door_open), false, none},
        {"eject door open", in(m::door_open), ev::eject{}, in(m::not_ready), true, ask(door_move::close, true)},
        {"eject a waiting play", waiting_to_play(in(m::door_open)), ev::eject{}, in(m::not_ready), true,
         ask(door_move::close, true)},

        // Stopped.
        {"play stopped", in(m::stopped, track2), ev::play{}, in(m::playing, track2), true, start(track2)},
        {"play from the origin", with_origin(in(m::stopped, track2), track3), ev::play{}, in(m::playing, track3),
         true, start(track3)},
        {"pause stopped", in(m::stopped), ev::pause{}, in(m::stopped), false, none},
        {"stop stopped", in(m::stopped, track2), ev::stop{}, in(m::stopped), true, halt()},
        {"next stopped", in(m::stopped), ev::next{}, in(m::stopped, track2), true, notice()},
        {"eject stopped", with_origin(in(m::stopped, track2), 0), ev::eject{}, in(m::door_open), true,
         ask(door_move::open, true, true)},

        // Playing.
        {"play playing", in(m::playing, 7), ev::play{}, in(m::playing, 7), true, none},
        {"play playing from an origin", with_origin(in(m::playing, 7), track2), ev::play{},
         in(m::playing, track2), true, start(track2)},
        {"pause playing", in(m::playing, 7), ev::pause{}, in(m::paused, 7), true, halt()},
        {"stop playing", in(m::playing, track3), ev::stop{}, in(m::stopped), true, halt()},
        {"eject playing", in(m::playing, 7), ev::eject{}, in(m::door_open), true,
         ask(door_move::open, true, true)},

        // Paused: Pause again resumes; moving keeps it paused.
        {"pause paused", in(m::paused, 7), ev::pause{}, in(m::playing, 7), true, start(7)},
        {"play paused", in(m::paused, 7), ev::play{}, in(m::playing, 7), true, start(7)},
        {"next paused", in(m::paused, 7), ev::next{}, in(m::paused, track2), true, notice()},
        {"stop paused", in(m::paused, 7), ev::stop{}, in(m::stopped), true, halt()},
    };
    for (const row& r : rows) check(r);
}

TEST(DiscTransition, PrevAndNextByWhereTheListenerIs) {
    // Prev depends on the time since the track began. At track2 plus three seconds less one frame
    // it goes to the track before, at frame 0; one frame later it returns to the start of track 2.
    // On the first track there is nothing earlier, so it restarts at 0. While playing, a move
    // starts a new run at the new position; while paused it only changes the frame and gives
    // notice. Next is refused on the last track and also at 435 * sector, which lies in no track.
    const row rows[] = {
        {"prev hardly in", in(m::playing, track2 + 2 * second), ev::prev{}, in(m::playing, 0), true, start(0)},
        {"prev just under 3 s", in(m::playing, track2 + 3 * second - 1), ev::prev{}, in(m::playing, 0), true,
         start(0)},
        {"prev at 3 s", in(m::playing, track2 + 3 * second), ev::prev{}, in(m::playing, track2), true,
         start(track2)},
        {"prev on the first track", in(m::playing, 10), ev::prev{}, in(m::playing, 0), true, start(0)},
        {"prev paused", in(m::paused, track3 + 10), ev::prev{}, in(m::paused, track2), true, notice()},
        {"next playing", in(m::playing, 10), ev::next{}, in(m::playing, track2), true, start(track2)},
        {"next on the last track", in(m::playing, track3 + 10), ev::next{}, in(m::playing, track3 + 10), false, none},
        {"next after the disc", in(m::paused, 435 * sector), ev::next{}, in(m::paused, 435 * sector), false, none},
    };
    for (const row& r : rows) check(r);
}

TEST(DiscTransition, WhatTheDriveAndTheRunReport) {
    // The false marks the single track as not audio, which is what makes this disc unplayable.
    const cd_toc data{{{1, 0, 149, false}}};
    disc_state loaded_from_door = in(m::stopped);
    // A ready answer without contents leaves the mode at not_ready, where the next poll asks for
    // them again. A data disc cancels the waiting Play and sets unplayable, which turns that
    // request off until no_disc clears the flag. A run's natural end rewinds to 0, but a failed
    // read stays at frame 9. A halted run reports how far it was heard: paused at 9 with a report
    // of 5 becomes 5, while a player already restarted at track2 ignores the report, or its new
    // position would be lost.
    const row rows[] = {
        // A disc loads; a Play that waited for it starts.
        {"disc ready", in(m::not_ready), ev::drive_answer{cd_drive_state::disc_ready, disc()}, in(m::stopped),
         true, notice()},
        {"disc ready after the door", in(m::door_open), ev::drive_answer{cd_drive_state::disc_ready, disc()},
         loaded_from_door, true, notice()},
        {"disc ready for a waiting play", waiting_to_play(in(m::not_ready)),
         ev::drive_answer{cd_drive_state::disc_ready, disc()}, in(m::playing), true, start(0)},
        {"ready, contents not read", in(m::not_ready), ev::drive_answer{cd_drive_state::disc_ready, {}},
         in(m::not_ready), true, notice()},
        {"still spinning up", waiting_to_play(in(m::door_open)), ev::drive_answer{cd_drive_state::not_ready, {}},
         waiting_to_play(in(m::not_ready)), true, notice()},
        {"a loaded disc stays", in(m::playing, 9), ev::drive_answer{cd_drive_state::disc_ready, {}},
         in(m::playing, 9), true, notice()},

        // A disc without audio: not ready, not read again until it leaves the drive.
        {"data disc", waiting_to_play(in(m::not_ready)), ev::drive_answer{cd_drive_state::disc_ready, data},
         unplayable(in(m::not_ready)), true, notice()},
        {"data disc polled", unplayable(in(m::not_ready)), ev::poll_tick{}, unplayable(in(m::not_ready)), true,
         poll(false)},
        {"data disc taken out", unplayable(in(m::not_ready)), ev::drive_answer{cd_drive_state::no_disc, {}},
         told_empty(in(m::not_ready)), true, notice()},

        // The door opened by hand, the disc taken out.
        {"door opened while playing", with_origin(in(m::playing, 9), 0),
         ev::drive_answer{cd_drive_state::door_open, {}}, in(m::door_open), true, halt()},
        {"door shut on nothing", in(m::door_open), ev::drive_answer{cd_drive_state::no_disc, {}},
         told_empty(in(m::not_ready)), true, notice()},
        {"disc gone", in(m::paused, 9), ev::drive_answer{cd_drive_state::no_disc, {}},
         told_empty(in(m::not_ready)), true, halt()},
        {"disc put in an empty drive", told_empty(in(m::not_ready)), ev::drive_answer{cd_drive_state::not_ready, {}},
         in(m::not_ready), true, notice()},

        // Polls ask for the contents only where a disc may have come.
        {"poll stopped", in(m::stopped), ev::poll_tick{}, in(m::stopped), true,
         poll(false)},
        {"poll not ready", in(m::not_ready), ev::poll_tick{}, in(m::not_ready), true,
         poll(true)},
        {"poll door open", in(m::door_open), ev::poll_tick{}, in(m::door_open), true,
         poll(true)},

        // A run's end stops at the disc's start, or where a read failed; a stale one is ignored.
        {"run at the disc's end", in(m::playing, 435 * sector), ev::run_ended{true}, in(m::stopped), true, notice()},
        {"run's read failed", in(m::playing, 9), ev::run_ended{false}, in(m::stopped, 9), true, notice()},
        {"run ended after a stop", in(m::stopped), ev::run_ended{true}, in(m::stopped), true, none},
        {"paused where heard", in(m::paused, 9), ev::run_halted{5}, in(m::paused, 5), true, none},
        {"restarted elsewhere", in(m::playing, track2), ev::run_halted{5}, in(m::playing, track2), true, none},
    };
    for (const row& r : rows) check(r);
}

TEST(DiscTransition, OriginAndTimeFormat) {
    disc_state tmsf = in(m::stopped);
    tmsf.format = cd_time_format::tmsf;
    // In tmsf the origin is given as a track number: 2 becomes frame 75 * sector and 9 is refused.
    // Setting it neither moves the current frame nor starts anything; a later Play does that. The
    // format can be set without a disc's being loaded, but an unknown value is refused and the old
    // one kept.
    const row rows[] = {
        {"origin without a disc", in(m::not_ready), ev::set_origin{1}, in(m::not_ready), false, none},
        {"origin track 2", tmsf, ev::set_origin{2}, with_origin(tmsf, track2), true, none},
        {"origin in no track", tmsf, ev::set_origin{9}, tmsf, false, none},
        {"format tmsf", in(m::stopped), ev::set_time_format{cd_time_format::tmsf}, tmsf, true, none},
        {"format unknown", in(m::closed), ev::set_time_format{5}, in(m::closed), false, none},
    };
    for (const row& r : rows) check(r);
}

TEST(DiscTransition, ModeNumbers) {
    // closed and not_ready share one number, so the number alone can't tell a caller whether the
    // device is open.
    const std::pair<disc_mode, int> table[] = {
        {m::closed, cd_mode::not_ready}, {m::not_ready, cd_mode::not_ready}, {m::door_open, cd_mode::open},
        {m::stopped, cd_mode::stopped},  {m::playing, cd_mode::playing},     {m::paused, cd_mode::paused},
    };
    for (const auto& [mode, number] : table) EXPECT_EQ(mode_number(mode), number) << static_cast<int>(mode);
}

}  // namespace
}  // namespace qv
