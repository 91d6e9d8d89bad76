/*
 * Passes PCM from a writing thread to a reading one through a circular byte buffer guarded by one
 * mutex. write() and drain() sleep on a single condition variable, which read(), stop() and
 * set_listener() signal when they free space or change a flag. After stop(), writes take nothing
 * until start() is called.
 */
#include "cd/pcm_ring.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qv {

// At least one frame of room, so the modulo by the buffer size never divides by zero.
pcm_ring::pcm_ring(std::size_t capacity_frames)
    : bytes_(std::max<std::size_t>(capacity_frames, 1) * pcm_frame_bytes) {}

std::size_t pcm_ring::write(const unsigned char* frames, std::size_t count) {
    std::unique_lock lock(mutex_);
    std::size_t taken = 0;
    while (taken < count) {
        changed_.wait(lock, [&] { return stopped_ || !listening_ || size_ < bytes_.size(); });
        if (stopped_) break;
        if (!listening_) {
            taken += pace_unheard(lock, count - taken);
            continue;
        }
        // At least one frame here: the capacity and size_ both stay multiples of pcm_frame_bytes.
        const std::size_t room = (bytes_.size() - size_) / pcm_frame_bytes;
        const std::size_t n = std::min(room, count - taken);
        const unsigned char* from = frames + taken * pcm_frame_bytes;
        std::size_t left = n * pcm_frame_bytes;
        std::size_t tail = (head_ + size_) % bytes_.size();
        while (left > 0) {
            // Splits the copy at the buffer's end. With 16 bytes, head_ 8 and size_ 4, tail is 12,
            // so 8 new bytes go 4 to offset 12 and 4 to offset 0.
            const std::size_t piece = std::min(left, bytes_.size() - tail);
            std::memcpy(bytes_.data() + tail, from, piece);
            from += piece;
            left -= piece;
            size_ += piece;
            tail = (tail + piece) % bytes_.size();
        }
        taken += n;
        if (starved_ && n > 0) {
            // Cleared before the call, so each underrun gives one notice.
            starved_ = false;
            if (refill_notice_) refill_notice_();
        }
    }
    return taken;
}

// Waits as long as the frames would sound (a stop ends the wait early), then counts them as
// heard. Returns the frames taken: fewer when stopped or when a listener came meanwhile.
std::size_t pcm_ring::pace_unheard(std::unique_lock<std::mutex>& lock, std::size_t count) {
    using namespace std::chrono;
    // At most a tenth of a second per turn: 4,410 frames wait 100,000 microseconds.
    const std::size_t slice = std::min<std::size_t>(count, pcm_rate / 10);
    const auto until = steady_clock::now() + microseconds(slice * 1000000 / pcm_rate);
    // Returning 0 leaves the slice untaken, so write() offers the same frames to the new listener.
    if (changed_.wait_until(lock, until, [&] { return stopped_ || listening_; })) return 0;
    return slice;
}

void pcm_ring::drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || !listening_ || size_ == 0; });
}

std::size_t pcm_ring::stop() {
    std::lock_guard lock(mutex_);
    // Counts only what is still in the ring, not frames that read() has already handed out.
    const std::size_t dropped = size_ / pcm_frame_bytes;
    size_ = 0;
    stopped_ = true;
    changed_.notify_all();
    return dropped;
}

void pcm_ring::start() {
    std::lock_guard lock(mutex_);
    stopped_ = false;
}

std::size_t pcm_ring::read(char* into, std::size_t max_bytes) {
    std::lock_guard lock(mutex_);
    std::size_t n = std::min(max_bytes, size_);
    // Cuts to whole frames: a request for 4,098 bytes yields at most 4,096.
    n -= n % pcm_frame_bytes;
    std::size_t done = 0;
    while (done < n) {
        const std::size_t piece = std::min(n - done, bytes_.size() - head_);
        std::memcpy(into + done, bytes_.data() + head_, piece);
        done += piece;
        head_ = (head_ + piece) % bytes_.size();
    }
    size_ -= n;
    starved_ = n == 0;
    if (n > 0) changed_.notify_all();
    return n;
}

std::size_t pcm_ring::buffered_bytes() const {
    std::lock_guard lock(mutex_);
    return size_;
}

void pcm_ring::set_listener(bool listening) {
    std::lock_guard lock(mutex_);
    listening_ = listening;
    // Emptying the ring also releases a drain() that no reader would finish.
    if (!listening_) size_ = 0;
    changed_.notify_all();
}

void pcm_ring::set_refill_notice(std::function<void()> notice) {
    std::lock_guard lock(mutex_);
    refill_notice_ = std::move(notice);
}

bool pcm_ring::has_listener() const {
    std::lock_guard lock(mutex_);
    return listening_;
}

}  // namespace qv
