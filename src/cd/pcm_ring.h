#pragma once
// The PCM sink between the disc's reading thread and a sound output that pulls on its own
// thread: a bounded ring of bytes. While no output listens (none found, or it failed), frames
// are taken at the pace they would be heard and dropped, so playback runs in real time and
// nothing waits for an output that will never come.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "cd/pcm_sink.h"

namespace qv {

class pcm_ring final : public pcm_sink {
public:
    explicit pcm_ring(std::size_t capacity_frames = pcm_rate / 2);

    std::size_t write(const unsigned char* frames, std::size_t count) override;
    void drain() override;
    std::size_t stop() override;
    void start() override;

    // The output's side: copies up to max_bytes of whole frames out of the ring, never blocks.
    std::size_t read(char* into, std::size_t max_bytes);
    std::size_t buffered_bytes() const;

    // True while an output pulls with read(); false turns the ring into a paced null sink and
    // drops what it holds.
    void set_listener(bool listening);
    bool has_listener() const;

    // Called, under the ring's lock and on the writer's thread, when frames come after a read
    // found the ring empty: an output that stops pulling on an underrun learns to go on. It
    // must only post a message; an empty function clears it, and no call comes after that.
    void set_refill_notice(std::function<void()> notice);

private:
    std::size_t pace_unheard(std::unique_lock<std::mutex>& lock, std::size_t count);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<unsigned char> bytes_;
    std::size_t head_ = 0;  // next byte to read
    std::size_t size_ = 0;  // bytes held
    bool stopped_ = false;
    bool listening_ = false;
    bool starved_ = false;  // the last read found nothing
    std::function<void()> refill_notice_;
};

}  // namespace qv
