#pragma once
// One stretch of playing: a thread reads audio sectors from the medium and writes them to the
// sink, from a frame to the end of the disc, skipping tracks that hold no audio.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/bounded_thread.h"
#include "cd/cd_medium.h"
#include "cd/cd_toc.h"
#include "cd/pcm_sink.h"

namespace qv {

// A medium with the lock that keeps its calls one at a time across threads.
struct shared_medium {
    std::mutex io;
    std::unique_ptr<cd_medium> medium;
};

class cd_playback {
public:
    enum class ending { disc_end, read_failed };
    // Called on the playing thread when the run ends by itself; never after stop() began.
    using end_handler = std::function<void(ending)>;

    // A thread that stop() cannot end within let_go_after (a read stuck in the drive) is left behind.
    cd_playback(std::shared_ptr<shared_medium> medium, std::shared_ptr<pcm_sink> sink, cd_toc toc,
                std::int64_t from_frame, std::chrono::milliseconds let_go_after, end_handler on_end);
    ~cd_playback();
    cd_playback(const cd_playback&) = delete;
    cd_playback& operator=(const cd_playback&) = delete;

    // The frame after the last one the sink took.
    std::int64_t frame() const;
    // Ends the run and returns the frame the listener had reached: what the sink took, less
    // what it dropped unplayed.
    std::int64_t stop();

private:
    struct run_state {
        std::atomic<bool> stopping{false};
        std::atomic<std::int64_t> frame{0};
        std::mutex ending;  // held while the end handler runs, so stop() knows it is over
    };

    std::shared_ptr<run_state> state_;
    std::shared_ptr<pcm_sink> sink_;
    std::int64_t from_frame_;
    std::chrono::milliseconds let_go_after_;
    bounded_thread thread_;
    bool stopped_ = false;
};

}  // namespace qv
