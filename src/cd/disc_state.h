#pragma once
// What the CD device knows of its disc, and how each command and each answer of the drive
// changes it. transition() is the whole of the player's logic: it touches no thread and no
// drive, and says in its actions what the device's worker has to do to the medium.
#include <cstdint>
#include <optional>
#include <variant>

#include "cd/cd_medium.h"
#include "cd/cd_toc.h"

namespace qv {

enum class disc_mode { closed, not_ready, door_open, stopped, playing, paused };

struct disc_state {
    disc_mode mode = disc_mode::closed;
    std::optional<cd_toc> toc;  // while a disc with audio is loaded
    // Where the listener is; while playing, as last taken from the playback run.
    std::int64_t frame = 0;
    std::optional<std::int64_t> origin;  // of the next Play
    int format = cd_time_format::msf;
    bool play_when_ready = false;  // a Play waits for the disc to load
    bool unplayable = false;       // the disc in the drive holds no audio: no need to read it again
    bool no_disc = false;          // the drive said it holds no disc, and has said nothing since

    bool operator==(const disc_state&) const = default;
};

// The mode number the player shows.
int mode_number(disc_mode mode);

namespace disc_events {
// The commands.
struct open {};
struct close {};
struct play {};
struct pause {};
struct stop {};
struct prev {};
struct next {};
struct eject {};
struct set_origin {
    std::uint32_t position;  // packed in the state's format
};
struct set_time_format {
    int format;
};
// What the worker saw and did.
struct poll_tick {};
struct drive_answer {
    cd_drive_state drive;
    std::optional<cd_toc> toc;  // when asked for and the disc was ready
};
struct run_ended {
    bool at_disc_end;  // else a read failed; the state's frame is where it stopped
};
struct run_halted {
    std::int64_t reached;  // what the listener had heard when the run was stopped
};
}  // namespace disc_events

using disc_event =
    std::variant<disc_events::open, disc_events::close, disc_events::play, disc_events::pause, disc_events::stop,
                 disc_events::prev, disc_events::next, disc_events::eject, disc_events::set_origin,
                 disc_events::set_time_format, disc_events::poll_tick, disc_events::drive_answer,
                 disc_events::run_ended, disc_events::run_halted>;

enum class door_move { none, open, close };

struct drive_query {
    door_move door = door_move::none;
    bool read_contents = false;  // read the table of contents when the drive has a disc ready
    bool operator==(const drive_query&) const = default;
};

// Done in this order: halt, start, ask the drive, end the worker, notify.
struct disc_actions {
    bool halt_run = false;  // end the playback run; what it reached comes back as run_halted
    std::optional<std::int64_t> start_run;  // a run from this frame, in place of any before it
    std::optional<drive_query> ask_drive;   // its answer comes back as drive_answer
    bool end_worker = false;
    bool notify = false;
    bool operator==(const disc_actions&) const = default;
};

struct disc_step {
    disc_state state;
    bool accepted = true;  // what the command returns; a refused one changes nothing
    disc_actions actions;
};

disc_step transition(const disc_state& state, const disc_event& event);

}  // namespace qv
