#pragma once
// The CD player's device: its commands, the mode numbers of the media control interface,
// positions in a time format, and a status notice. Plain C++ so that it is tested without a
// display; make_cd_device() picks the real drive or, without one, a device that does nothing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "cd/cd_toc.h"
#include "cd/pcm_sink.h"

namespace qv {

namespace cd_mode {
inline constexpr int not_ready = 524;  // closed, no disc, a disc without audio, loading
inline constexpr int stopped = 525;
inline constexpr int playing = 526;
inline constexpr int recording = 527;  // never: a CD player does not record
inline constexpr int seeking = 528;    // never: seeks complete inside a command
inline constexpr int paused = 529;
inline constexpr int open = 530;       // the drive's door is open
}  // namespace cd_mode

// Which of the player's six buttons a mode enables.
struct cd_buttons {
    bool prev = false, next = false, play = false, pause = false, stop = false, eject = false;
    bool operator==(const cd_buttons&) const = default;
};
cd_buttons enabled_buttons(int mode);

// Why a device is not ready, as the player says it: no drive to open, or a drive that holds
// no disc it can play. None while a disc loads or plays.
enum class cd_absence { none, no_drive, no_disc };

class cd_device {
public:
    using status_callback = std::function<void()>;

    cd_device();
    virtual ~cd_device();
    cd_device(const cd_device&) = delete;
    cd_device& operator=(const cd_device&) = delete;

    // The commands. Each has done its work when it returns, so there is no completion notice
    // to switch off and nothing to wait for. A command the device refuses (not open, no disc,
    // door open) returns false and changes nothing; nothing here throws.
    //
    // "Open" on an open device keeps it as it is, playing or not, and succeeds. With a drive it
    // succeeds without a disc too: the mode then says not ready (or open) until one has loaded.
    virtual bool open() = 0;
    virtual bool close() = 0;
    // Plays from the play origin when one was set, else from the current position, to the end
    // of the disc. With the door open it closes the door first and plays once the disc is read.
    virtual bool play() = 0;
    // Pause while paused resumes, as the player's Pause button does.
    virtual bool pause() = 0;
    // Stops and goes back to the start of the disc. While a disc loads, it calls off a Play
    // that waits for it.
    virtual bool stop() = 0;
    // Prev goes to the start of the current track, or of the one before when it is hardly
    // three seconds in; Next goes to the start of the next track (refused on the last).
    // Playing goes on playing, paused or stopped stays so.
    virtual bool prev_track() = 0;
    virtual bool next_track() = 0;
    // Opens the door; with the door open, closes it again.
    virtual bool eject() = 0;

    virtual int mode() const = 0;
    virtual cd_absence absence() const = 0;

    // Positions are packed in this format (cd_time_format; msf at first). It may be set
    // while closed, and stays across Close and Open. The player sets tmsf (10: track,
    // minutes, seconds, frames) before its first Open.
    virtual bool set_time_format(int format) = 0;
    virtual int time_format() const = 0;
    // The start of the disc (its first audio track), the current position and the track
    // there; 0 without a disc.
    virtual std::uint32_t start_position() const = 0;
    virtual std::uint32_t position() const = 0;
    virtual int track() const = 0;
    virtual int track_count() const = 0;
    // The origin of the next Play, used once. Refused unless it lies in an audio track.
    // Start in the Audio menu sets start_position() here, so it plays from the disc's start.
    virtual bool set_play_origin(std::uint32_t position) = 0;

    // Called without arguments about once a second while the device is open and whenever
    // its mode changes. NOTE: it comes on the device's own threads as well as the caller's,
    // so the owner hops to its own thread before touching anything, and it must neither
    // block nor call set_status_callback. Setting another callback (an empty one too) waits
    // for a call in progress: once it returns, the old one is never called again.
    void set_status_callback(status_callback callback);

protected:
    // What the device's threads hold to raise the notice; it outlives the device.
    class notifier {
    public:
        void set(status_callback callback);
        void notify();

    private:
        std::mutex mutex_;
        status_callback callback_;
    };
    std::shared_ptr<notifier> notifier_handle() const { return notifier_; }
    void notify_status() { notifier_->notify(); }

private:
    std::shared_ptr<notifier> notifier_;
};

// The default drive when the system has one, else a null device.
std::unique_ptr<cd_device> make_cd_device(std::shared_ptr<pcm_sink> sink);
// The drive at a device path ("/dev/sr0"); Open fails when no drive is there.
std::unique_ptr<cd_device> make_cd_drive_device(std::string device, std::shared_ptr<pcm_sink> sink);
// A disc image: a CUE sheet with its BIN file, played as a drive would play the disc. The
// door of an image opens and closes as a flag.
std::unique_ptr<cd_device> make_cd_image_device(std::filesystem::path cue_sheet,
                                                std::shared_ptr<pcm_sink> sink);
// For a machine without a drive: accepts every command and stays not ready.
std::unique_ptr<cd_device> make_null_cd_device();

}  // namespace qv
