#include "cd/pcm_ring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <string>

#include "support/eventually.h"

namespace qv {
namespace {

std::string frames_of(std::size_t count, char seed) {
    std::string bytes;
    for (std::size_t i = 0; i < count * pcm_frame_bytes; ++i) bytes.push_back(static_cast<char>(seed + i));
    return bytes;
}

std::size_t write(pcm_ring& ring, const std::string& bytes) {
    return ring.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size() / pcm_frame_bytes);
}

using test::eventually;

std::string read(pcm_ring& ring, std::size_t max_bytes) {
    std::string out(max_bytes, '\0');
    out.resize(ring.read(out.data(), max_bytes));
    return out;
}

TEST(PcmRing, BytesComeOutInOrderAcrossTheWrapAndInWholeFrames) {
    pcm_ring ring(10);
    ring.set_listener(true);
    const std::string a = frames_of(7, 'a'), b = frames_of(6, 'k');
    ASSERT_EQ(write(ring, a), 7u);
    EXPECT_EQ(read(ring, 5 * pcm_frame_bytes + 3), a.substr(0, 5 * pcm_frame_bytes));
    ASSERT_EQ(write(ring, b), 6u);  // runs over the ring's end
    EXPECT_EQ(read(ring, 100), a.substr(5 * pcm_frame_bytes) + b);
    EXPECT_EQ(read(ring, 100), "");
}

TEST(PcmRing, AWriterWaitsForRoomAndStopFreesItReportingWhatWasNotPlayed) {
    pcm_ring ring(4);
    ring.set_listener(true);
    const std::string bytes = frames_of(10, 'x');
    auto writer = std::async(std::launch::async, [&] { return write(ring, bytes); });
    // The reader makes room twice; the writer goes on filling.
    std::string heard;
    ASSERT_TRUE(eventually([&] {
        heard += read(ring, 6 * pcm_frame_bytes - heard.size());
        return heard.size() == 6 * pcm_frame_bytes;
    }));
    EXPECT_EQ(heard, bytes.substr(0, 6 * pcm_frame_bytes));
    ASSERT_TRUE(eventually([&] { return ring.buffered_bytes() == 4 * pcm_frame_bytes; }));
    EXPECT_EQ(ring.stop(), 4u);
    EXPECT_EQ(writer.get(), 10u);  // all ten were taken: six heard, four dropped unplayed
    EXPECT_EQ(ring.buffered_bytes(), 0u);

    // Stopped, it refuses; started again, it takes.
    EXPECT_EQ(write(ring, frames_of(2, 'q')), 0u);
    ring.start();
    EXPECT_EQ(write(ring, frames_of(2, 'q')), 2u);
}

TEST(PcmRing, WithoutAListenerFramesAreTakenAndDropped) {
    pcm_ring ring(4);
    const std::string bytes = frames_of(441, 'n');  // a hundredth of a second
    EXPECT_EQ(write(ring, bytes), 441u);
    EXPECT_EQ(ring.buffered_bytes(), 0u);
    ring.drain();

    // A listener that goes away frees a writer waiting on a full ring.
    ring.set_listener(true);
    auto writer = std::async(std::launch::async, [&] { return write(ring, bytes); });
    ASSERT_TRUE(eventually([&] { return ring.buffered_bytes() == 4 * pcm_frame_bytes; }));
    ring.set_listener(false);
    EXPECT_EQ(writer.get(), 441u);
}

// The output stops pulling when it finds the ring empty; the notice tells it to go on.
TEST(PcmRing, FramesAfterAnEmptyReadRaiseTheRefillNoticeOnce) {
    pcm_ring ring(100);
    ring.set_listener(true);
    int notices = 0;
    ring.set_refill_notice([&] { ++notices; });
    ASSERT_EQ(write(ring, frames_of(3, 'a')), 3u);
    EXPECT_EQ(notices, 0);  // nobody has gone hungry yet
    read(ring, 100);
    EXPECT_EQ(read(ring, 100), "");
    ASSERT_EQ(write(ring, frames_of(3, 'b')), 3u);
    ASSERT_EQ(write(ring, frames_of(3, 'c')), 3u);
    EXPECT_EQ(notices, 1);
    ring.set_refill_notice({});
    read(ring, 100);
    read(ring, 100);
    ASSERT_EQ(write(ring, frames_of(3, 'd')), 3u);
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace qv
