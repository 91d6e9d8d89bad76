/*
 * Drives CD devices, chiefly over generated disc images with a recording sink, and checks modes,
 * positions and the exact samples that come out. The sink takes only the frames a test allows, so
 * hear() decides how far playing gets. What it heard piles up over a whole test, at four bytes a
 * frame, so later checks skip the earlier part or expect it in front. Playing goes on beside the
 * test's own thread, so the end of a disc is waited for.
 */
#include "cd/cd_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "support/cd_image.h"
#include "support/eventually.h"
#include "support/recording_sink.h"
#include "support/temp_home.h"

namespace qv {
namespace {

using test::image_track;

// 44100 samples a second over 75 sectors a second gives 588; positions on the disc are counted in
// sectors, sound in frames.
constexpr std::int64_t sector = 588;  // frames

// A command with its name, for tables of them.
struct command {
    const char* name;
    bool (cd_device::*run)();
};
const command Open{"Open", &cd_device::open}, Close{"Close", &cd_device::close}, Play{"Play", &cd_device::play},
    Pause{"Pause", &cd_device::pause}, Stop{"Stop", &cd_device::stop}, Prev{"Prev", &cd_device::prev_track},
    Next{"Next", &cd_device::next_track}, Eject{"Eject", &cd_device::eject};

bool send(cd_device& device, const command& c) { return (device.*c.run)(); }

using test::eventually;

// Three tracks of one, four and a little under one second.
class CdImageTest : public test::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        image_ = test::make_cd_image(root(), {{75}, {300}, {60}});
        // unplayed_on_stop_ is read here, so a derived fixture has to set it in its constructor,
        // which runs before SetUp; later changes do not reach the sink.
        sink_ = std::make_shared<test::recording_sink>(unplayed_on_stop_);
        device_ = make_cd_image_device(image_.cue_sheet, sink_);
        device_->set_status_callback([this] { ++updates_; });
    }
    void TearDown() override {
        // The device goes before the directory with its image, and before updates_, which its
        // callback writes to: left to the destructor, updates_ would end first, being declared
        // last.
        device_.reset();
        TempHome::TearDown();
    }

    // The time format comes first because start_position() and set_play_origin() both speak in the
    // current format.
    void open_at_start() {
        ASSERT_TRUE(device_->set_time_format(cd_time_format::tmsf));
        ASSERT_TRUE(device_->open());
        ASSERT_EQ(device_->mode(), cd_mode::stopped);
        ASSERT_TRUE(device_->set_play_origin(device_->start_position()));
    }
    // Lets count more frames play and waits until they have.
    void hear(std::int64_t count) {
        sink_->allow(static_cast<std::size_t>(count));
        ASSERT_TRUE(sink_->wait_until_used_up());
    }
    // Tracks count from 1, starts from 0 and in sectors: track 2 starts at sector 75, which is
    // frame 75 * 588 = 44100.
    std::int64_t track_start(int number) const { return image_.starts[number - 1] * sector; }

    std::size_t unplayed_on_stop_ = 0;
    test::cd_image image_;
    std::shared_ptr<test::recording_sink> sink_;
    std::unique_ptr<cd_device> device_;
    std::atomic<int> updates_{0};
};

TEST_F(CdImageTest, PlayFromTheDiscStartGivesTheImagesOwnSamplesFromTheFirst) {
    open_at_start();
    EXPECT_EQ(device_->start_position(), 1u);  // track 1, 00:00:00
    EXPECT_EQ(device_->track_count(), 3);
    ASSERT_TRUE(device_->play());
    EXPECT_EQ(device_->mode(), cd_mode::playing);
    // 17 whole sectors are 9996 frames, so 10000 ends four frames into the next one: the check
    // covers the joins between sectors and a stop inside one.
    hear(10000);
    EXPECT_EQ(sink_->heard(), image_.frames(0, 10000));
    EXPECT_EQ(device_->track(), 1);
}

class CdPauseTest : public CdImageTest, public ::testing::WithParamInterface<command> {
protected:
    // The output had the last 1000 frames still waiting when it was stopped.
    CdPauseTest() { unplayed_on_stop_ = 1000; }
};

TEST_P(CdPauseTest, ResumesOnTheSampleTheListenerHadReached) {
    open_at_start();
    ASSERT_TRUE(device_->play());
    hear(5000);
    ASSERT_TRUE(device_->pause());
    EXPECT_EQ(device_->mode(), cd_mode::paused);
    // 5000 frames were taken, but the sink gives 1000 back as unplayed when it is stopped, so the
    // listener got 4000.
    ASSERT_EQ(sink_->heard_frames(), 4000);
    ASSERT_TRUE(send(*device_, GetParam()));
    EXPECT_EQ(device_->mode(), cd_mode::playing);
    hear(6000);
    // Frame 4000 lies 472 frames into its sector (6 * 588 = 3528). Resuming at the sector's start
    // would repeat sound, and resuming at 5000 would lose 1000 frames; both would break this
    // comparison.
    EXPECT_EQ(sink_->heard(), image_.frames(0, 10000));
}

INSTANTIATE_TEST_SUITE_P(PlayOrPauseAgain, CdPauseTest, ::testing::Values(Play, Pause));

TEST_F(CdImageTest, NextAndPrevGoToTrackStartsAndKeepPlaying) {
    open_at_start();
    ASSERT_TRUE(device_->play());
    hear(1000);
    ASSERT_TRUE(device_->next_track());
    EXPECT_EQ(device_->track(), 2);
    EXPECT_EQ(device_->mode(), cd_mode::playing);
    hear(2000);
    // The first 1000 frames came from track 1; the 2000 after them must begin exactly at track 2's
    // start.
    EXPECT_EQ(sink_->heard().substr(1000 * 4), image_.frames(track_start(2), 2000));

    // Hardly into track 2: back to track 1.
    ASSERT_TRUE(device_->prev_track());
    EXPECT_EQ(device_->track(), 1);
    hear(500);
    EXPECT_EQ(sink_->heard().substr(3000 * 4), image_.frames(0, 500));

    // Well into track 2: back to its own start.
    ASSERT_TRUE(device_->next_track());
    // Three seconds and 5000 frames are 137300 frames, still inside track 2, which has 300 * 588 =
    // 176400.
    hear(3 * 75 * sector + 5000);
    ASSERT_TRUE(device_->prev_track());
    EXPECT_EQ(device_->track(), 2);
    // Counted after Prev, while the sink's allowance is used up, so the next frame heard is the
    // first one from the new position.
    const std::int64_t before = sink_->heard_frames();
    hear(700);
    EXPECT_EQ(sink_->heard().substr(before * 4), image_.frames(track_start(2), 700));

    // Prev on the first track stays there; Next on the last is refused.
    ASSERT_TRUE(device_->next_track());
    EXPECT_EQ(device_->track(), 3);
    // The refusal must leave the playing alone: track and mode are the same afterwards.
    EXPECT_FALSE(device_->next_track());
    EXPECT_EQ(device_->track(), 3);
    EXPECT_EQ(device_->mode(), cd_mode::playing);
}

TEST_F(CdImageTest, NextWhilePausedStaysPausedAndPlaysTheNewTrackLater) {
    open_at_start();
    ASSERT_TRUE(device_->play());
    hear(1000);
    ASSERT_TRUE(device_->pause());
    ASSERT_TRUE(device_->next_track());
    EXPECT_EQ(device_->mode(), cd_mode::paused);
    // The position moves at once, although nothing is played until the next Play.
    EXPECT_EQ(device_->position(), 2u);  // track 2, 00:00:00
    ASSERT_TRUE(device_->play());
    hear(500);
    EXPECT_EQ(sink_->heard().substr(1000 * 4), image_.frames(track_start(2), 500));
}

TEST_F(CdImageTest, TheDiscsEndStopsAndTheNextPlayStartsOver) {
    open_at_start();
    ASSERT_TRUE(device_->play());
    // No command is sent between here and the check below, so the count can only grow by notices
    // the device sends by itself.
    const int updates_before = updates_;
    sink_->unlimited();
    ASSERT_TRUE(eventually([&] { return device_->mode() == cd_mode::stopped; }));
    // All three tracks run through without a gap: 75 + 300 + 60 = 435 sectors, the whole image.
    EXPECT_EQ(sink_->heard(), image_.bin);
    EXPECT_GT(updates_, updates_before);
    EXPECT_EQ(device_->position(), device_->start_position());

    // The sink is still unlimited, so this run also goes to the end, and the disc is heard twice
    // over.
    ASSERT_TRUE(device_->play());
    ASSERT_TRUE(eventually([&] { return device_->mode() == cd_mode::stopped; }));
    EXPECT_EQ(sink_->heard(), image_.bin + image_.bin);
}

// One device taken through a session; the sink takes nothing, so playing stays playing.
TEST_F(CdImageTest, ModesFollowTheCommands) {
    struct step {
        command what;
        bool accepted;
        int mode;
    };
    // The order matters: each step starts in the mode the one before it left. Pause and Eject act
    // as toggles, Open on an open device changes nothing, and a refused command leaves the mode as
    // it was.
    const step steps[] = {
        {Open, true, cd_mode::stopped},   {Play, true, cd_mode::playing},
        {Pause, true, cd_mode::paused},   {Pause, true, cd_mode::playing},
        {Open, true, cd_mode::playing},   {Stop, true, cd_mode::stopped},
        {Stop, true, cd_mode::stopped},   {Pause, false, cd_mode::stopped},
        {Eject, true, cd_mode::open},     {Stop, false, cd_mode::open},
        {Pause, false, cd_mode::open},    {Next, false, cd_mode::open},
        {Prev, false, cd_mode::open},     {Eject, true, cd_mode::stopped},
        {Play, true, cd_mode::playing},   {Eject, true, cd_mode::open},
        {Play, true, cd_mode::playing},
        {Close, true, cd_mode::not_ready}, {Play, false, cd_mode::not_ready},
        {Close, false, cd_mode::not_ready}, {Open, true, cd_mode::stopped},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.what.name);
        EXPECT_EQ(send(*device_, s.what), s.accepted);
        EXPECT_EQ(device_->mode(), s.mode);
    }
}

TEST_F(CdImageTest, StopGoesBackToTheStartAndEjectForgetsTheDisc) {
    open_at_start();
    ASSERT_TRUE(device_->play());
    hear(3000);
    ASSERT_TRUE(device_->next_track());
    ASSERT_TRUE(device_->stop());
    // Stop goes to the start of the disc, not to that of track 2, where Next had led.
    EXPECT_EQ(device_->position(), device_->start_position());
    ASSERT_TRUE(device_->eject());
    EXPECT_EQ(device_->track_count(), 0);
    // The same value, track 1, was a good origin while the disc was in; with the door open there
    // are no tracks to find it in.
    EXPECT_FALSE(device_->set_play_origin(1));
    // Play with the door open closes it and plays from the start.
    ASSERT_TRUE(device_->play());
    EXPECT_EQ(device_->mode(), cd_mode::playing);
    hear(400);
    EXPECT_EQ(sink_->heard().substr(3000 * 4), image_.frames(0, 400));
}

TEST_F(CdImageTest, PlayOriginInEachTimeFormat) {
    // Values are packed from the lowest byte up: track, minute, second, frame in tmsf, and minute,
    // second, frame in msf. So 0x02010002 is track 2, 00:01:02, and lands on sector 75 + 75 + 2 =
    // 152.
    struct origin {
        int format;
        std::uint32_t value;
        std::int64_t frame;  // -1: refused
    };
    // In msf the first sector is at 00:02:00, so 00:03:00 is 225 - 150 = sector 75, and anything
    // before two seconds is refused. Milliseconds count from the first sector itself: 1000 is
    // sector 75 too, while 60000 is far beyond the disc's 5.8 seconds.
    const origin origins[] = {
        {cd_time_format::tmsf, 0x00000002, 75 * sector},                // track 2
        {cd_time_format::tmsf, 0x02010002, (75 + 75 + 2) * sector},     // track 2, 00:01:02
        {cd_time_format::tmsf, 0x00000009, -1},                         // no track 9
        {cd_time_format::tmsf, 0x00050001, -1},                         // track 1 has no 00:05:00
        {cd_time_format::msf, 0x00000200, 0},                           // 00:02:00, the first sector
        {cd_time_format::msf, 0x00000300, 75 * sector},                 // 00:03:00
        {cd_time_format::msf, 0x00000100, -1},                          // in the lead-in
        {cd_time_format::msf, 0x004B0300, -1},                          // no frame 75
        {cd_time_format::milliseconds, 1000, 75 * sector},
        {cd_time_format::milliseconds, 60000, -1},                      // after the disc
    };
    ASSERT_TRUE(device_->open());
    for (const origin& o : origins) {
        SCOPED_TRACE(testing::Message() << o.format << " " << std::hex << o.value);
        // Has to come before the origin, which is read in the format set at that moment.
        ASSERT_TRUE(device_->set_time_format(o.format));
        ASSERT_EQ(device_->set_play_origin(o.value), o.frame >= 0);
        if (o.frame < 0) continue;
        ASSERT_TRUE(device_->play());
        // Play adds nothing to the count until hear() allows frames, so the 300 checked below
        // begin right at the origin.
        const std::int64_t before = sink_->heard_frames();
        hear(300);
        EXPECT_EQ(sink_->heard().substr(before * 4), image_.frames(o.frame, 300));
        ASSERT_TRUE(device_->stop());
    }
    // An unknown format is refused and the one from the last row stays in force.
    EXPECT_FALSE(device_->set_time_format(5));
    EXPECT_EQ(device_->time_format(), cd_time_format::milliseconds);
}

TEST_F(CdImageTest, ANeverOpenedDeviceRefusesEverything) {
    // Open is left out on purpose: it is the one command that would change the mode here.
    for (const command& c : {Play, Pause, Stop, Prev, Next, Eject, Close}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(send(*device_, c));
        EXPECT_EQ(device_->mode(), cd_mode::not_ready);
    }
    EXPECT_FALSE(device_->set_play_origin(1));
    EXPECT_EQ(device_->track_count(), 0);
    // With the sink opened wide, a run started by the refused Play would have its frames counted.
    sink_->unlimited();
    EXPECT_EQ(sink_->heard_frames(), 0);
}

TEST_F(CdImageTest, ClosingWhilePlayingReleasesTheReaderAtOnce) {
    open_at_start();
    ASSERT_TRUE(device_->play());
    // Using up the whole allowance leaves the reader waiting in the sink for more.
    hear(100);
    ASSERT_TRUE(device_->close());  // the reader is blocked in the sink: Close must free it
    EXPECT_EQ(device_->mode(), cd_mode::not_ready);
    ASSERT_TRUE(device_->open());
    EXPECT_EQ(device_->mode(), cd_mode::stopped);
    device_.reset();  // and so must destruction while playing
}

using CdUnplayableTest = test::TempHome;

TEST_F(CdUnplayableTest, DiscsWithoutAudioAndMissingDevicesNeitherHangNorPlay) {
    const auto data = test::make_cd_image(root() / "data", {{150, false}});
    test::write_bytes(root() / "garbage.cue", "this is no cue sheet\r\n");
    // A well-formed sheet whose sound file does not exist, unlike the garbage above, which cannot
    // be read as a sheet at all.
    test::write_bytes(root() / "lost.cue", "FILE \"lost.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    struct source {
        const char* what;
        std::function<std::unique_ptr<cd_device>(std::shared_ptr<pcm_sink>)> make;
        // Whether open() succeeds, and with it the later close(). The data disc opens, yet stays
        // not_ready and refuses Play, as it has no audio track.
        bool opens;
    };
    const source sources[] = {
        {"data disc", [&](auto sink) { return make_cd_image_device(data.cue_sheet, sink); }, true},
        {"garbage", [&](auto sink) { return make_cd_image_device(root() / "garbage.cue", sink); }, false},
        {"no bin", [&](auto sink) { return make_cd_image_device(root() / "lost.cue", sink); }, false},
        {"no file", [&](auto sink) { return make_cd_image_device(root() / "none.cue", sink); }, false},
        {"no drive", [&](auto sink) { return make_cd_drive_device("/nonexistent/sr9", sink); }, false},
        {"no cd drive", [&](auto sink) { return make_cd_drive_device("/dev/null", sink); }, false},
    };
    for (const source& s : sources) {
        SCOPED_TRACE(s.what);
        auto sink = std::make_shared<test::recording_sink>();
        // Unlimited, so that sound played by mistake shows up in heard_frames() instead of waiting
        // unseen.
        sink->unlimited();
        auto device = s.make(sink);
        EXPECT_EQ(device->open(), s.opens);
        EXPECT_EQ(device->mode(), cd_mode::not_ready);
        EXPECT_FALSE(device->play());
        EXPECT_EQ(device->mode(), cd_mode::not_ready);
        EXPECT_EQ(sink->heard_frames(), 0);
        EXPECT_EQ(device->close(), s.opens);
    }
}

TEST_F(CdUnplayableTest, AMixedDiscStartsAtItsFirstAudioTrack) {
    const auto image = test::make_cd_image(root(), {{100, false}, {75}, {75}});
    auto sink = std::make_shared<test::recording_sink>();
    auto device = make_cd_image_device(image.cue_sheet, sink);
    ASSERT_TRUE(device->set_time_format(cd_time_format::tmsf));
    ASSERT_TRUE(device->open());
    // Track 1 holds data, so the start is track 2, written in tmsf as plain 2.
    EXPECT_EQ(device->start_position(), 2u);
    ASSERT_TRUE(device->set_play_origin(device->start_position()));
    ASSERT_TRUE(device->play());
    sink->unlimited();
    ASSERT_TRUE(eventually([&] { return device->mode() == cd_mode::stopped; }));
    // From sector 100, past the data track, to the end of the disc: the two audio tracks of 75
    // sectors each.
    EXPECT_EQ(sink->heard(), image.frames(100 * sector, 150 * sector));
}

TEST(NullCdDevice, AcceptsEveryCommandAndStaysNotReady) {
    auto device = make_null_cd_device();
    int updates = 0;
    device->set_status_callback([&] { ++updates; });
    EXPECT_TRUE(device->set_time_format(cd_time_format::tmsf));
    // Open and Close each come twice, and even the second Close succeeds, where an image device
    // refuses it.
    for (const command& c : {Open, Play, Pause, Next, Prev, Stop, Eject, Open, Close, Close}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(send(*device, c));
        EXPECT_EQ(device->mode(), cd_mode::not_ready);
    }
    EXPECT_TRUE(device->set_play_origin(device->start_position()));
    EXPECT_GT(updates, 0);
}

TEST(CdButtons, EachModeEnablesItsButtons) {
    const cd_buttons none{};
    // Fields left out stay off. Play is on only here; in busy it is off even for paused, where the
    // Pause button resumes.
    const cd_buttons idle{.play = true, .stop = true, .eject = true};
    const cd_buttons busy{.prev = true, .next = true, .pause = true, .stop = true, .eject = true};
    // An open door has the same buttons as a stopped disc, and numbers that are no mode, such as 0
    // and 531, enable nothing.
    const std::pair<int, cd_buttons> table[] = {
        {cd_mode::not_ready, none}, {cd_mode::stopped, idle}, {cd_mode::playing, busy},
        {cd_mode::recording, busy}, {cd_mode::seeking, busy}, {cd_mode::paused, busy},
        {cd_mode::open, idle},      {0, none},                {531, none},
    };
    for (const auto& [mode, buttons] : table) EXPECT_EQ(enabled_buttons(mode), buttons) << mode;
}

}  // namespace
}  // namespace qv
