/*
 * Reads the contents and audio sectors of a CD through libcdio, with one implementation for a CUE
 * image and one for a Linux drive. The two factories silence libcdio first and return null when
 * the image or drive does not answer. The image keeps one handle for its whole life and models the
 * door with a flag. The drive gets its handle only in read_toc(), so read_audio() fails until the
 * contents have been read, and again after either door request.
 */
#include "cd/cd_medium.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/memory.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <mutex>

namespace qv {

namespace {

// The program keeps no log: libcdio's warnings about odd discs would only reach stderr.
void quiet_libcdio() {
    // The log handler is global to libcdio, so setting it once per process is enough, even when
    // several threads open media.
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler([](cdio_log_level_t, const char[]) {}); });
}

struct cdio_closer {
    void operator()(CdIo_t* p) const { cdio_destroy(p); }
};
using cdio_handle = std::unique_ptr<CdIo_t, cdio_closer>;

// Covers tracks first to first + count - 1: first 1 and count 12 give tracks 1 to 12. One track
// with an unknown or reversed sector range voids the whole table, so a caller never gets a partial
// one.
std::optional<cd_toc> toc_of(const CdIo_t* p) {
    const track_t first = cdio_get_first_track_num(p);
    const track_t count = cdio_get_num_tracks(p);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return std::nullopt;
    cd_toc toc;
    for (track_t t = first; t < first + count; ++t) {
        cd_track track;
        track.number = t;
        track.first = cdio_get_track_lsn(p, t);
        track.last = cdio_get_track_last_lsn(p, t);
        // Data tracks stay in the table, marked as not audio, so that track numbers and the count
        // match the disc.
        track.audio = cdio_get_track_format(p, t) == TRACK_FORMAT_AUDIO;
        if (track.first == CDIO_INVALID_LSN || track.last == CDIO_INVALID_LSN || track.last < track.first)
            return std::nullopt;
        toc.tracks.push_back(track);
    }
    return toc;
}

// An open door hides the contents and the audio but leaves the handle alone, so closing it brings
// back the same disc without parsing the CUE sheet again.
class image_medium final : public cd_medium {
public:
    explicit image_medium(cdio_handle p) : cdio_(std::move(p)) {}

    cd_drive_state state() override { return door_open_ ? cd_drive_state::door_open : cd_drive_state::disc_ready; }
    std::optional<cd_toc> read_toc() override {
        if (door_open_) return std::nullopt;
        return toc_of(cdio_.get());
    }
    bool read_audio(std::int32_t first, std::uint32_t count, unsigned char* into) override {
        return !door_open_ && cdio_read_audio_sectors(cdio_.get(), into, first, count) == DRIVER_OP_SUCCESS;
    }
    // The assigned value is also the result, so this succeeds even when the door was open already.
    bool open_door() override { return door_open_ = true; }
    bool close_door() override {
        door_open_ = false;
        return true;
    }

private:
    cdio_handle cdio_;
    bool door_open_ = false;
};

// Only the status and door requests go through our own descriptor, opened without waiting
// for the drive and closed again at once: Linux refuses to eject a drive that is open twice.
class drive_medium final : public cd_medium {
public:
    explicit drive_medium(std::string device) : device_(std::move(device)) {}

    cd_drive_state state() override {
        // ask() gives -1 when the device cannot be opened or refuses the request; that falls to
        // the default case and reads as not ready.
        const int status = ask(CDROM_DRIVE_STATUS, CDSL_CURRENT);
        switch (status) {
        case CDS_DISC_OK:
        case CDS_NO_INFO:  // a drive that cannot tell: reading the contents will show
            return cd_drive_state::disc_ready;
        case CDS_TRAY_OPEN: return cd_drive_state::door_open;
        case CDS_NO_DISC: return cd_drive_state::no_disc;
        default: return cd_drive_state::not_ready;
        }
    }
    // A new handle for every disc: libcdio keeps the contents it read first.
    std::optional<cd_toc> read_toc() override {
        // Dropped before the state is asked: if no disc is ready now, read_audio() fails instead
        // of using the handle of an earlier disc.
        cdio_.reset();
        if (state() != cd_drive_state::disc_ready) return std::nullopt;
        cdio_.reset(cdio_open(device_.c_str(), DRIVER_DEVICE));
        if (!cdio_) return std::nullopt;
        return toc_of(cdio_.get());
    }
    bool read_audio(std::int32_t first, std::uint32_t count, unsigned char* into) override {
        return cdio_ && cdio_read_audio_sectors(cdio_.get(), into, first, count) == DRIVER_OP_SUCCESS;
    }
    bool open_door() override {
        // libcdio's handle holds the device open, and ask() opens it once more, so the handle must
        // go before the eject request.
        cdio_.reset();
        return ask(CDROMEJECT, 0) == 0;
    }
    bool close_door() override {
        cdio_.reset();
        return ask(CDROMCLOSETRAY, 0) == 0;
    }

    // A CD driver answers with a bit mask of zero or more, disc or not; a missing path or another
    // kind of file gives -1.
    bool answers() { return ask(CDROM_GET_CAPABILITY, 0) >= 0; }

private:
    int ask(unsigned long request, long argument) {
        // O_NONBLOCK lets the open succeed on a drive without a disc.
        const int fd = ::open(device_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return -1;
        const int result = ::ioctl(fd, request, argument);
        ::close(fd);
        return result;
    }

    std::string device_;
    cdio_handle cdio_;
};

}  // namespace

std::unique_ptr<cd_medium> open_cd_image(const std::filesystem::path& cue_sheet) {
    quiet_libcdio();
    std::error_code error;
    // With the error_code a path that cannot be examined counts as no file instead of throwing.
    if (!std::filesystem::is_regular_file(cue_sheet, error)) return nullptr;
    cdio_handle p(cdio_open_cue(cue_sheet.c_str()));
    if (!p) return nullptr;
    return std::make_unique<image_medium>(std::move(p));
}

std::unique_ptr<cd_medium> open_cd_drive(const std::string& device) {
    quiet_libcdio();
    auto drive = std::make_unique<drive_medium>(device);
    if (device.empty() || !drive->answers()) return nullptr;
    return drive;
}

std::string default_cd_drive() {
    quiet_libcdio();
    driver_id_t driver = DRIVER_DEVICE;
    char* name = cdio_get_default_device_driver(&driver);
    // The name is allocated by libcdio, so it is copied before it is freed.
    std::string device = name ? name : "";
    cdio_free(name);
    return device;
}

}  // namespace qv
