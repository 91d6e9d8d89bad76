/*
 * Finds audio tracks in a disc's contents and converts between internal frames and packed
 * positions. Both directions go through whole sectors for the two minute-second formats, while
 * milliseconds are computed straight from frames. Packing gives 0 for what it cannot express;
 * unpacking gives nothing unless the result lies in an audio track. The track lookups return
 * pointers into the tracks vector, valid only while that vector is unchanged.
 */
#include "cd/cd_toc.h"

namespace qv {

namespace {

constexpr std::int64_t frames_of(std::int64_t sector) { return sector * cd_sector_frames; }
// Drops the remainder, so any frame within a sector maps to that sector: 588 to 1175 all give 1.
constexpr std::int64_t sector_of(std::int64_t frame) { return frame / cd_sector_frames; }

// 10000 sectors are 2 minutes, 13 seconds and 25 frames, packed as 2 | 13 << 8 | 25 << 16. Minutes
// keep only their low eight bits.
std::uint32_t pack_msf(std::int64_t sectors) {
    const auto m = static_cast<std::uint32_t>(sectors / (60 * cd_sectors_per_second));
    const auto s = static_cast<std::uint32_t>(sectors / cd_sectors_per_second % 60);
    const auto f = static_cast<std::uint32_t>(sectors % cd_sectors_per_second);
    return (m & 0xFF) | s << 8 | f << 16;
}

// The inverse of pack_msf(): 2, 13, 25 gives 10000 again. Seconds from 60 and frames from 75 are
// refused rather than carried over; minutes may exceed 59.
std::optional<std::int64_t> unpack_msf(std::uint32_t m, std::uint32_t s, std::uint32_t f) {
    if (s >= 60 || f >= cd_sectors_per_second) return std::nullopt;
    return (static_cast<std::int64_t>(m) * 60 + s) * cd_sectors_per_second + f;
}

}  // namespace

bool is_cd_time_format(int format) {
    return format == cd_time_format::milliseconds || format == cd_time_format::msf ||
           format == cd_time_format::tmsf;
}

bool cd_toc::has_audio() const {
    for (const cd_track& t : tracks)
        if (t.audio) return true;
    return false;
}

// 0 is also a real start, when the first audio track begins at sector 0; has_audio() tells the two
// apart.
std::int64_t cd_toc::start_frame() const {
    for (const cd_track& t : tracks)
        if (t.audio) return frames_of(t.first);
    return 0;
}

const cd_track* cd_toc::audio_track_at(std::int64_t frame) const {
    const std::int64_t sector = sector_of(frame);
    for (const cd_track& t : tracks)
        if (t.audio && sector >= t.first && sector <= t.last) return &t;
    return nullptr;
}

const cd_track* cd_toc::audio_track(int number) const {
    for (const cd_track& t : tracks)
        if (t.audio && t.number == number) return &t;
    return nullptr;
}

// The track is recognised by its address, so it must be an element of this table; an equal copy
// gives null. The first audio track gives null too, as nothing has been found by then.
const cd_track* cd_toc::previous_audio(const cd_track& track) const {
    const cd_track* found = nullptr;
    for (const cd_track& t : tracks) {
        if (&t == &track) return found;
        if (t.audio) found = &t;
    }
    return nullptr;
}

const cd_track* cd_toc::next_audio(const cd_track& track) const {
    bool after = false;
    for (const cd_track& t : tracks) {
        if (after && t.audio) return &t;
        if (&t == &track) after = true;
    }
    return nullptr;
}

std::uint32_t pack_cd_position(const cd_toc& toc, std::int64_t frame, int format) {
    switch (format) {
    case cd_time_format::milliseconds:
        // The divisor is 44100 frames a second, so frame 66150 gives 1500.
        return static_cast<std::uint32_t>(frame * 1000 / (cd_sector_frames * cd_sectors_per_second));
    case cd_time_format::msf:
        // Frame 0 becomes 00:02:00, packed as 512.
        return pack_msf(sector_of(frame) + cd_lead_in_sectors);
    case cd_time_format::tmsf: {
        const cd_track* t = toc.audio_track_at(frame);
        if (!t) return 0;
        // The time counts from the track's own start: ten seconds into track 3 gives 3 | 10 << 16.
        const std::uint32_t msf = pack_msf(sector_of(frame) - t->first);
        return static_cast<std::uint32_t>(t->number & 0xFF) | msf << 8;
    }
    default:
        return 0;
    }
}

std::optional<std::int64_t> unpack_cd_position(const cd_toc& toc, std::uint32_t value, int format) {
    std::optional<std::int64_t> frame;
    switch (format) {
    case cd_time_format::milliseconds:
        frame = static_cast<std::int64_t>(value) * cd_sector_frames * cd_sectors_per_second / 1000;
        break;
    case cd_time_format::msf:
        // A time before 00:02:00 would be a negative sector, so frame stays empty.
        if (auto sectors = unpack_msf(value & 0xFF, value >> 8 & 0xFF, value >> 16 & 0xFF);
            sectors && *sectors >= cd_lead_in_sectors)
            frame = frames_of(*sectors - cd_lead_in_sectors);
        break;
    case cd_time_format::tmsf:
        // A time past the track's last sector is refused, not carried into the next track.
        if (const cd_track* t = toc.audio_track(static_cast<int>(value & 0xFF)))
            if (auto sectors = unpack_msf(value >> 8 & 0xFF, value >> 16 & 0xFF, value >> 24 & 0xFF);
                sectors && t->first + *sectors <= t->last)
                frame = frames_of(t->first + *sectors);
        break;
    default:
        break;
    }
    // The check that matters for milliseconds and msf, whose values may fall in a data track, a
    // gap or past the disc's end.
    if (frame && !toc.audio_track_at(*frame)) return std::nullopt;
    return frame;
}

}  // namespace qv
