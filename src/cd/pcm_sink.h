#pragma once
// Where a disc's audio goes: plain stereo PCM as the disc holds it, 44.1 kHz, signed 16-bit
// little-endian, left then right. The CD device writes from its own reading thread.
#include <cstddef>

namespace qv {

inline constexpr int pcm_rate = 44100;
inline constexpr std::size_t pcm_frame_bytes = 4;  // two 16-bit samples

class pcm_sink {
public:
    virtual ~pcm_sink() = default;

    // Takes count frames (count * pcm_frame_bytes bytes); blocks while the output is full.
    // Returns how many it took: all of them, unless stop() came first.
    virtual std::size_t write(const unsigned char* frames, std::size_t count) = 0;

    // Waits until everything written has been played, or until stop().
    virtual void drain() = 0;

    // From any thread: drops what was written but not played yet, makes a blocked write() or
    // drain() return at once and refuses further writes until start(). Returns how many frames
    // it dropped, so the caller knows where the listener really is.
    virtual std::size_t stop() = 0;

    // Accepts writes again after stop().
    virtual void start() = 0;
};

}  // namespace qv
