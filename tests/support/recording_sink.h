#pragma once
// A PCM sink for tests: keeps every byte it is given and takes only as many frames as the
// test allows, so a playing device stays playing until the test lets it go on. On stop it
// may "forget" the last frames it took, as a sound output drops what it had not played yet.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>

#include "cd/pcm_sink.h"

namespace qv::test {

class recording_sink final : public pcm_sink {
public:
    explicit recording_sink(std::size_t unplayed_on_stop = 0) : unplayed_on_stop_(unplayed_on_stop) {}

    std::size_t write(const unsigned char* frames, std::size_t count) override {
        std::unique_lock lock(mutex_);
        std::size_t taken = 0;
        while (taken < count) {
            changed_.wait(lock, [&] { return stopped_ || allowed_ > 0; });
            if (stopped_) break;
            const std::size_t n = std::min(allowed_, count - taken);
            heard_.append(reinterpret_cast<const char*>(frames) + taken * pcm_frame_bytes, n * pcm_frame_bytes);
            allowed_ -= n;
            taken += n;
            since_start_ += n;
            changed_.notify_all();
        }
        return taken;
    }
    void drain() override {}
    std::size_t stop() override {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        const std::size_t dropped = std::min(unplayed_on_stop_, since_start_);
        heard_.resize(heard_.size() - dropped * pcm_frame_bytes);
        since_start_ = 0;
        changed_.notify_all();
        return dropped;
    }
    void start() override {
        std::lock_guard lock(mutex_);
        stopped_ = false;
        since_start_ = 0;
    }

    // Lets count more frames in; unlimited() lets the disc play through.
    void allow(std::size_t count) {
        std::lock_guard lock(mutex_);
        allowed_ = allowed_ > std::numeric_limits<std::size_t>::max() - count ? allowed_ : allowed_ + count;
        changed_.notify_all();
    }
    void unlimited() { allow(std::numeric_limits<std::size_t>::max()); }

    // Waits (ten seconds at most) until it has taken every frame allowed so far.
    bool wait_until_used_up() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return allowed_ == 0; });
    }

    std::string heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    std::int64_t heard_frames() const {
        std::lock_guard lock(mutex_);
        return static_cast<std::int64_t>(heard_.size() / pcm_frame_bytes);
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string heard_;
    std::size_t allowed_ = 0;
    std::size_t since_start_ = 0;
    std::size_t unplayed_on_stop_;
    bool stopped_ = false;
};

}  // namespace qv::test
