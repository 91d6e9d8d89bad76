// The CD device over a scripted drive: what the drive reports on its own (a disc put in, the
// door opened by hand, a slow spin-up, a read that never returns) becomes the player's mode.
#include "cd/disc_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "support/eventually.h"
#include "support/recording_sink.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

using test::eventually;

cd_toc audio_disc() { return {{{1, 0, 74, true}, {2, 75, 149, true}}}; }
cd_toc data_disc() { return {{{1, 0, 149, false}}}; }

// What the test changes and the device's medium reads, shared between them.
struct drive_script {
    std::mutex mutex;
    std::condition_variable released;
    cd_drive_state state = cd_drive_state::no_disc;
    cd_drive_state after_closing = cd_drive_state::not_ready;  // the door shut, the disc spins up
    cd_toc toc;
    // Each kind of call can be held until release(): audio reads, door moves, contents reads
    // and the question of what the drive holds.
    bool hold_reads = false, fail_reads = false, hold_doors = false, hold_contents = false, hold_asks = false;
    int held_reads = 0, held_doors = 0, held_contents = 0, held_asks = 0, contents_read = 0;

    void set(cd_drive_state s, cd_toc t = {}) {
        std::lock_guard lock(mutex);
        state = s;
        toc = std::move(t);
    }
    int read_count(int drive_script::*counter) {
        std::lock_guard lock(mutex);
        return this->*counter;
    }
    void release() {
        std::lock_guard lock(mutex);
        hold_reads = false;
        hold_doors = false;
        hold_contents = false;
        hold_asks = false;
        released.notify_all();
    }
    void hold(bool drive_script::*flag) {
        std::lock_guard lock(mutex);
        this->*flag = true;
    }
    // Holds the calling thread while the flag is set; the lock is the script's.
    void hold_if(std::unique_lock<std::mutex>& lock, bool drive_script::*flag, int drive_script::*held) {
        if (!(this->*flag)) return;
        ++(this->*held);
        released.wait(lock, [&] { return !(this->*flag); });
    }
};

class scripted_drive final : public cd_medium {
public:
    explicit scripted_drive(std::shared_ptr<drive_script> script) : script_(std::move(script)) {}

    cd_drive_state state() override {
        std::unique_lock lock(script_->mutex);
        script_->hold_if(lock, &drive_script::hold_asks, &drive_script::held_asks);
        return script_->state;
    }
    std::optional<cd_toc> read_toc() override {
        std::unique_lock lock(script_->mutex);
        script_->hold_if(lock, &drive_script::hold_contents, &drive_script::held_contents);
        ++script_->contents_read;
        if (script_->state != cd_drive_state::disc_ready) return std::nullopt;
        return script_->toc;
    }
    // Every byte of a sector is its number, so the test sees where playing went.
    bool read_audio(std::int32_t first, std::uint32_t count, unsigned char* into) override {
        std::unique_lock lock(script_->mutex);
        script_->hold_if(lock, &drive_script::hold_reads, &drive_script::held_reads);
        if (script_->fail_reads || script_->state != cd_drive_state::disc_ready) return false;
        for (std::uint32_t i = 0; i < count; ++i)
            std::memset(into + i * cd_sector_bytes, static_cast<int>(first + i), cd_sector_bytes);
        return true;
    }
    bool open_door() override {
        std::unique_lock lock(script_->mutex);
        script_->hold_if(lock, &drive_script::hold_doors, &drive_script::held_doors);
        script_->state = cd_drive_state::door_open;
        return true;
    }
    bool close_door() override {
        std::unique_lock lock(script_->mutex);
        script_->hold_if(lock, &drive_script::hold_doors, &drive_script::held_doors);
        script_->state = script_->after_closing;
        return true;
    }

private:
    std::shared_ptr<drive_script> script_;
};

// A sound output that can hang in stop(), holding the run that stops it for as long as it
// likes; it counts its starts. Writes wait, as the recording sink's do, until stop().
class holding_sink final : public pcm_sink {
public:
    std::size_t write(const unsigned char* frames, std::size_t count) override { return inner_.write(frames, count); }
    void drain() override {}
    std::size_t stop() override {
        {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [&] { return !holding_; });
        }
        return inner_.stop();
    }
    void start() override {
        {
            std::lock_guard lock(mutex_);
            ++starts_;
        }
        inner_.start();
    }

    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        holding_ = false;
        released_.notify_all();
    }
    int starts() {
        std::lock_guard lock(mutex_);
        return starts_;
    }

private:
    test::recording_sink inner_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    int starts_ = 0;
};

class CdDriveTest : public ::testing::Test {
protected:
    void SetUp() override { make_device(1s); }
    void make_device(std::chrono::milliseconds let_go_after, std::chrono::milliseconds settle_wait = 500ms,
                     std::shared_ptr<pcm_sink> sink = nullptr) {
        device_ = make_disc_device([script = script_] { return std::make_unique<scripted_drive>(script); },
                                   sink ? std::move(sink) : sink_, 5ms, let_go_after, settle_wait);
        device_->set_status_callback([this] { ++updates_; });
    }
    bool mode_becomes(int mode) {
        return eventually([&] { return device_->mode() == mode; });
    }

    std::shared_ptr<drive_script> script_ = std::make_shared<drive_script>();
    std::shared_ptr<test::recording_sink> sink_ = std::make_shared<test::recording_sink>();
    std::unique_ptr<cd_device> device_;
    std::atomic<int> updates_{0};
};

TEST_F(CdDriveTest, WhatTheDriveReportsBecomesTheMode) {
    ASSERT_TRUE(device_->open());  // an empty drive opens
    EXPECT_EQ(device_->mode(), cd_mode::not_ready);
    EXPECT_FALSE(device_->play());

    script_->set(cd_drive_state::disc_ready, audio_disc());
    ASSERT_TRUE(mode_becomes(cd_mode::stopped));
    EXPECT_EQ(device_->track_count(), 2);
    ASSERT_TRUE(device_->play());

    script_->set(cd_drive_state::door_open);  // the drive's own button
    ASSERT_TRUE(mode_becomes(cd_mode::open));
    EXPECT_EQ(device_->track_count(), 0);

    script_->set(cd_drive_state::no_disc);  // shut again, empty
    ASSERT_TRUE(mode_becomes(cd_mode::not_ready));

    const int reads_before = script_->read_count(&drive_script::contents_read);
    script_->set(cd_drive_state::disc_ready, data_disc());
    ASSERT_TRUE(eventually([&] { return script_->read_count(&drive_script::contents_read) > reads_before; }));
    EXPECT_EQ(device_->mode(), cd_mode::not_ready);
    EXPECT_FALSE(device_->play());

    script_->set(cd_drive_state::no_disc);  // swapped for an audio disc
    const int updates = updates_;
    ASSERT_TRUE(eventually([&] { return updates_ >= updates + 2; }));  // a whole poll saw it
    script_->set(cd_drive_state::disc_ready, audio_disc());
    ASSERT_TRUE(mode_becomes(cd_mode::stopped));
}

TEST_F(CdDriveTest, PlayWithTheDoorOpenPlaysOnceTheDiscHasSpunUp) {
    script_->set(cd_drive_state::disc_ready, audio_disc());
    ASSERT_TRUE(device_->open());
    ASSERT_EQ(device_->mode(), cd_mode::stopped);
    ASSERT_TRUE(device_->eject());
    ASSERT_EQ(device_->mode(), cd_mode::open);

    ASSERT_TRUE(device_->play());
    EXPECT_EQ(device_->mode(), cd_mode::not_ready);  // the door shut, the disc not read yet
    script_->set(cd_drive_state::disc_ready, audio_disc());
    ASSERT_TRUE(mode_becomes(cd_mode::playing));
    sink_->allow(1);
    ASSERT_TRUE(sink_->wait_until_used_up());
    EXPECT_EQ(sink_->heard(), std::string(4, '\0'));  // sector 0's first frame
}

TEST_F(CdDriveTest, StopCallsOffAPlayThatWaitsForTheDisc) {
    script_->set(cd_drive_state::disc_ready, audio_disc());
    ASSERT_TRUE(device_->open());
    ASSERT_TRUE(device_->eject());
    ASSERT_TRUE(device_->play());
    EXPECT_TRUE(device_->stop());
    script_->set(cd_drive_state::disc_ready, audio_disc());
    // Loaded and left stopped: a Play still pending would have gone straight on to playing.
    ASSERT_TRUE(mode_becomes(cd_mode::stopped));
}

TEST_F(CdDriveTest, AFailingReadStopsThePlaying) {
    script_->set(cd_drive_state::disc_ready, audio_disc());
    script_->fail_reads = true;
    ASSERT_TRUE(device_->open());
    ASSERT_TRUE(device_->play());
    ASSERT_TRUE(mode_becomes(cd_mode::stopped));
}

TEST_F(CdDriveTest, AReadStuckInTheDriveHoldsUpNeitherCloseNorTheDevicesEnd) {
    make_device(50ms);  // a stuck reader is left behind after this, not after the usual second
    script_->set(cd_drive_state::disc_ready, audio_disc());
    script_->hold_reads = true;
    ASSERT_TRUE(device_->open());
    ASSERT_TRUE(device_->play());
    ASSERT_TRUE(eventually([&] { return script_->read_count(&drive_script::held_reads) > 0; }));

    auto closing = std::async(std::launch::async, [&] { return device_->close(); });
    ASSERT_EQ(closing.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(closing.get());
    EXPECT_EQ(device_->mode(), cd_mode::not_ready);

    ASSERT_TRUE(device_->open());
    ASSERT_TRUE(device_->play());
    auto ending = std::async(std::launch::async, [&] { device_.reset(); });
    ASSERT_EQ(ending.wait_for(10s), std::future_status::ready);
    script_->release();  // the readers left behind finish now
}

// A drive takes seconds to move its door or read a disc; the buttons pressed meanwhile answer
// at once, against the player as it stands.
TEST_F(CdDriveTest, ButtonsPressedWhileTheDriveMovesItsDoorOrReadsTheDiscAnswerAtOnce) {
    struct held_call {
        const char* what;
        bool drive_script::*hold;
        int drive_script::*held;
    };
    const held_call calls[] = {
        {"the door opening", &drive_script::hold_doors, &drive_script::held_doors},
        {"the contents being read", &drive_script::hold_contents, &drive_script::held_contents},
    };
    for (const held_call& call : calls) {
        SCOPED_TRACE(call.what);
        script_ = std::make_shared<drive_script>();
        make_device(1s, 20ms);  // Play waits this long for the held drive, then goes on
        script_->after_closing = cd_drive_state::disc_ready;
        script_->set(cd_drive_state::disc_ready, audio_disc());
        ASSERT_TRUE(device_->open());
        ASSERT_EQ(device_->mode(), cd_mode::stopped);

        std::future<bool> ejecting;
        if (call.hold == &drive_script::hold_doors) {
            script_->hold(call.hold);
            ejecting = std::async(std::launch::async, [&] { return device_->eject(); });
            ASSERT_TRUE(eventually([&] { return script_->read_count(call.held) > 0; }));
            EXPECT_EQ(device_->mode(), cd_mode::open);
            EXPECT_TRUE(device_->play());  // closes the door again once it has opened
        } else {
            ASSERT_TRUE(device_->eject());
            script_->hold(call.hold);
            EXPECT_TRUE(device_->play());
            ASSERT_TRUE(eventually([&] { return script_->read_count(call.held) > 0; }));
        }
        EXPECT_EQ(device_->mode(), cd_mode::not_ready);

        EXPECT_TRUE(device_->stop());  // calls off the Play that waits for the disc
        EXPECT_FALSE(device_->stop());
        EXPECT_FALSE(device_->pause());
        EXPECT_FALSE(device_->prev_track());
        EXPECT_FALSE(device_->next_track());
        EXPECT_EQ(device_->mode(), cd_mode::not_ready);

        script_->release();
        if (ejecting.valid()) {
            EXPECT_TRUE(ejecting.get());
        }
        // Loaded and left stopped: the late answer did not start the called-off Play.
        ASSERT_TRUE(mode_becomes(cd_mode::stopped));
        EXPECT_EQ(device_->track_count(), 2);
        EXPECT_EQ(sink_->heard_frames(), 0);
    }
}

// The door's answer that it has opened comes after the Play that closes it again: it is out of
// date, and the Play still plays the disc once the door has shut on it.
TEST_F(CdDriveTest, PlayPressedWhileTheDoorOpensClosesItAgainAndPlays) {
    make_device(1s, 20ms);
    script_->after_closing = cd_drive_state::disc_ready;
    script_->set(cd_drive_state::disc_ready, audio_disc());
    ASSERT_TRUE(device_->open());
    script_->hold(&drive_script::hold_doors);
    auto ejecting = std::async(std::launch::async, [&] { return device_->eject(); });
    ASSERT_TRUE(eventually([&] { return script_->read_count(&drive_script::held_doors) > 0; }));
    EXPECT_TRUE(device_->play());

    script_->release();
    EXPECT_TRUE(ejecting.get());
    ASSERT_TRUE(mode_becomes(cd_mode::playing));
    sink_->allow(1);
    ASSERT_TRUE(sink_->wait_until_used_up());
    EXPECT_EQ(sink_->heard(), std::string(4, '\0'));
}

TEST_F(CdDriveTest, ButtonsPressedWhileTheDriveIsAskedWhatItHoldsAnswerAtOnce) {
    script_->set(cd_drive_state::disc_ready, audio_disc());
    ASSERT_TRUE(device_->open());
    ASSERT_TRUE(device_->play());
    ASSERT_TRUE(device_->pause());
    script_->hold(&drive_script::hold_asks);
    ASSERT_TRUE(eventually([&] { return script_->read_count(&drive_script::held_asks) > 0; }));

    EXPECT_TRUE(device_->next_track());
    EXPECT_EQ(device_->track(), 2);
    EXPECT_TRUE(device_->prev_track());
    EXPECT_EQ(device_->track(), 1);
    EXPECT_TRUE(device_->pause());  // resumes
    EXPECT_EQ(device_->mode(), cd_mode::playing);

    script_->release();
    sink_->allow(1);
    ASSERT_TRUE(sink_->wait_until_used_up());
    EXPECT_EQ(sink_->heard(), std::string(4, '\0'));  // track 1's first frame
    EXPECT_TRUE(device_->stop());
    EXPECT_EQ(device_->mode(), cd_mode::stopped);
}

// Close does not wait for a door that does not move; what that door does later is what the
// device, opened again, finds in the drive.
TEST_F(CdDriveTest, CloseLeavesADoorStuckInTheDriveBehind) {
    make_device(50ms);
    script_->set(cd_drive_state::disc_ready, audio_disc());
    ASSERT_TRUE(device_->open());
    script_->hold(&drive_script::hold_doors);
    auto ejecting = std::async(std::launch::async, [&] { return device_->eject(); });
    ASSERT_TRUE(eventually([&] { return script_->read_count(&drive_script::held_doors) > 0; }));

    auto closing = std::async(std::launch::async, [&] { return device_->close(); });
    ASSERT_EQ(closing.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(closing.get());
    EXPECT_EQ(device_->mode(), cd_mode::not_ready);
    EXPECT_TRUE(ejecting.get());

    ASSERT_TRUE(device_->open());
    EXPECT_EQ(device_->mode(), cd_mode::stopped);  // the door has not moved yet
    script_->release();
    ASSERT_TRUE(mode_becomes(cd_mode::open));
}

// Close gives up on a worker held up by a run that does not stop once it has waited
// let_go_after: the player still hears that the device closed.
TEST_F(CdDriveTest, CloseThatLeavesAHeldUpWorkerBehindStillSendsTheNotice) {
    auto sink = std::make_shared<holding_sink>();
    make_device(50ms, 500ms, sink);
    script_->set(cd_drive_state::disc_ready, audio_disc());
    ASSERT_TRUE(device_->open());
    ASSERT_TRUE(device_->play());
    std::atomic<bool> heard_closed{false};
    device_->set_status_callback([&] {
        if (device_->mode() == cd_mode::not_ready) heard_closed = true;
    });

    sink->hold();  // the worker takes Close and hangs stopping the run
    auto closing = std::async(std::launch::async, [&] { return device_->close(); });
    ASSERT_EQ(closing.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(closing.get());
    EXPECT_EQ(device_->mode(), cd_mode::not_ready);
    EXPECT_TRUE(heard_closed);

    device_->set_status_callback({});
    sink->release();
}

// A worker left behind while it moved the run to the next track does not start the sink when
// it comes back: the sink may belong to a later session by then.
TEST_F(CdDriveTest, AWorkerLeftBehindTouchesTheSinkNoMore) {
    auto sink = std::make_shared<holding_sink>();
    make_device(50ms, 500ms, sink);
    script_->set(cd_drive_state::disc_ready, audio_disc());
    ASSERT_TRUE(device_->open());
    ASSERT_TRUE(device_->play());

    sink->hold();
    EXPECT_TRUE(device_->next_track());  // the worker hangs stopping the old run
    ASSERT_TRUE(device_->close());       // and is left behind before it took Close
    EXPECT_EQ(device_->mode(), cd_mode::not_ready);
    const int starts = sink->starts();

    sink->release();
    device_.reset();
    ASSERT_TRUE(eventually([&] { return sink.use_count() == 1; }));  // every thread of it has ended
    EXPECT_EQ(sink->starts(), starts);
}

}  // namespace
}  // namespace qv
