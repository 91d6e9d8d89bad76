/*
 * Plays a disc from one frame onwards on a thread that starts in the constructor. Each round reads
 * a few sectors under the medium's lock, hands them to the sink outside it, and advances the frame
 * by what the sink took. The run ends at the disc's end, on a failed read, or through stop(); only
 * the first two call the end handler. The stop flag, the frame and the handler's lock sit in a
 * shared run_state, so a thread left behind by stop() still has valid state.
 */
#include "cd/cd_playback.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

// About a tenth of a second a read: short enough that a stop is heard at once.
constexpr std::int64_t sectors_per_read = 8;

}  // namespace

cd_playback::cd_playback(std::shared_ptr<shared_medium> medium, std::shared_ptr<pcm_sink> sink,
                         cd_toc toc, std::int64_t from_frame, std::chrono::milliseconds let_go_after,
                         end_handler on_end)
    : state_(std::make_shared<run_state>()), sink_(sink), from_frame_(from_frame), let_go_after_(let_go_after) {
    state_->frame = from_frame;
    // Captures no this, only values and shared pointers, because the thread may outlive the
    // object.
    thread_ = bounded_thread([state = state_, medium = std::move(medium), sink = std::move(sink),
                              toc = std::move(toc), from_frame, on_end = std::move(on_end)] {
        std::vector<unsigned char> buffer(sectors_per_read * cd_sector_bytes);
        std::int64_t frame = from_frame;
        for (const cd_track& track : toc.tracks) {
            if (!track.audio) continue;
            // Jumps over gaps and data tracks but keeps a start inside this track. A track wholly
            // before the start is left at once by the sector check.
            frame = std::max(frame, track.first * cd_sector_frames);
            while (!state->stopping) {
                const std::int64_t sector = frame / cd_sector_frames;
                if (sector > track.last) break;
                // Reads stay inside the track: at sector 997 of a track ending at 1000, count is
                // 4.
                const auto count = static_cast<std::uint32_t>(std::min(sectors_per_read, track.last - sector + 1));
                bool read = false;
                {
                    std::lock_guard lock(medium->io);
                    read = medium->medium->read_audio(static_cast<std::int32_t>(sector), count, buffer.data());
                }
                if (state->stopping) return;
                if (!read) {
                    std::lock_guard lock(state->ending);
                    if (!state->stopping) on_end(ending::read_failed);
                    return;
                }
                // Only a start in mid-sector skips anything: frame 1000 lies in sector 1, so 412
                // frames are skipped and 8 sectors yield 4292. That leads to frame 5292, the start
                // of sector 9.
                const std::int64_t skip = frame - sector * cd_sector_frames;
                const auto frames = static_cast<std::size_t>(count * cd_sector_frames - skip);
                const std::size_t taken = sink->write(buffer.data() + skip * pcm_frame_bytes, frames);
                frame += static_cast<std::int64_t>(taken);
                state->frame = frame;
                // A short write ends the run without calling the handler.
                if (taken < frames) return;
            }
        }
        if (state->stopping) return;
        sink->drain();
        std::lock_guard lock(state->ending);
        if (!state->stopping) on_end(ending::disc_end);
    });
}

cd_playback::~cd_playback() { stop(); }

std::int64_t cd_playback::frame() const { return state_->frame; }

std::int64_t cd_playback::stop() {
    if (!stopped_) {
        stopped_ = true;
        state_->stopping = true;
        { std::lock_guard wait_for_end_handler(state_->ending); }
        // Comes before the wait for the thread, which may be inside the sink's write() or drain().
        const auto dropped = static_cast<std::int64_t>(sink_->stop());
        thread_.finish_within(let_go_after_);
        // With 600000 reached and 5000 dropped, the result is 595000, but never less than where
        // the run began.
        state_->frame = std::max(from_frame_, state_->frame - dropped);
    }
    return state_->frame;
}

}  // namespace qv
