#pragma once
// A disc's table of contents and the positions the CD device speaks in. Inside the device a
// position is a count of stereo frames from sector 0, so a pause resumes on the very sample;
// outside it is a packed number in the chosen time format.
#include <cstdint>
#include <optional>
#include <vector>

namespace qv {

inline constexpr std::int64_t cd_sector_frames = 588;  // 2352 bytes of 16-bit stereo
inline constexpr std::int64_t cd_sector_bytes = 2352;
inline constexpr std::int64_t cd_sectors_per_second = 75;
inline constexpr std::int64_t cd_lead_in_sectors = 150;  // a disc's time starts at 00:02:00

// Time formats by their numbers in the media control interface.
namespace cd_time_format {
inline constexpr int milliseconds = 0;  // from sector 0
inline constexpr int msf = 2;           // minute | second << 8 | frame << 16, disc time
inline constexpr int tmsf = 10;         // track | minute << 8 | second << 16 | frame << 24
}  // namespace cd_time_format

bool is_cd_time_format(int format);

struct cd_track {
    int number = 0;
    std::int32_t first = 0;  // first and last sector, inclusive
    std::int32_t last = 0;
    bool audio = true;
    bool operator==(const cd_track&) const = default;
};

struct cd_toc {
    std::vector<cd_track> tracks;  // in disc order
    bool operator==(const cd_toc&) const = default;

    bool has_audio() const;
    // The first frame of the first audio track; 0 when there is none.
    std::int64_t start_frame() const;
    // The audio track that holds the frame, or null.
    const cd_track* audio_track_at(std::int64_t frame) const;
    const cd_track* audio_track(int number) const;
    // The audio tracks before and after the one holding frame, or null.
    const cd_track* previous_audio(const cd_track& track) const;
    const cd_track* next_audio(const cd_track& track) const;
};

std::uint32_t pack_cd_position(const cd_toc& toc, std::int64_t frame, int format);
// A packed position inside an audio track, as a frame; nothing for any other value.
std::optional<std::int64_t> unpack_cd_position(const cd_toc& toc, std::uint32_t value, int format);

}  // namespace qv
