/*
 * Builds the disc track by track in memory while the CUE text grows beside it, then writes both
 * files. The same bytes go back to the caller, so a test can compare what a device played with the
 * exact frames on the disc.
 */
#include "support/cd_image.h"

#include <cmath>
#include <cstdio>

#include "support/temp_home.h"

namespace qv::test {

namespace {

constexpr std::int64_t sector_bytes = 2352;
constexpr std::int64_t sector_frames = 588;

// Writes the low byte first, whatever the byte order of the machine.
void put_sample(std::string& to, std::int16_t value) {
    to.push_back(static_cast<char>(value & 0xFF));
    to.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// There are 75 sectors to a second: sector 4580 is 61 seconds and 5 sectors, so it gives
// "01:01:05".
std::string msf(std::int64_t sector) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(sector / 75 / 60),
                  static_cast<int>(sector / 75 % 60), static_cast<int>(sector % 75));
    return text;
}

}  // namespace

std::string cd_image::frames(std::int64_t first_frame, std::int64_t count) const {
    // A frame is two 16-bit samples, four bytes. A count running past the end is cut short, but a
    // start beyond the end throws.
    return bin.substr(static_cast<std::size_t>(first_frame * 4), static_cast<std::size_t>(count * 4));
}

cd_image make_cd_image(const std::filesystem::path& folder, const std::vector<image_track>& tracks) {
    cd_image image;
    image.cue_sheet = folder / "disc.cue";
    std::string cue = "FILE \"disc.bin\" BINARY\r\n";
    std::int64_t sector = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        image.starts.push_back(sector);
        char head[64];
        std::snprintf(head, sizeof head, "  TRACK %02zu %s\r\n", i + 1, tracks[i].audio ? "AUDIO" : "MODE1/2352");
        cue += head;
        cue += "    INDEX 01 " + msf(sector) + "\r\n";
        const double hertz = 330.0 + 110.0 * static_cast<double>(i);
        for (std::int64_t f = 0; f < tracks[i].sectors * sector_frames; ++f) {
            // Counted from the start of the disc and not of the track, so the right channel runs
            // on across track borders.
            const std::int64_t frame = sector * sector_frames + f;
            const double t = static_cast<double>(frame) / 44100.0;
            put_sample(image.bin, static_cast<std::int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * hertz * t))));
            // Fifteen bits keep the sample from going negative; the pattern repeats after 32768
            // frames.
            put_sample(image.bin, static_cast<std::int16_t>(frame & 0x7FFF));
        }
        sector += tracks[i].sectors;
    }
    write_bytes(folder / "disc.bin", image.bin);
    write_bytes(image.cue_sheet, cue);
    return image;
}

}  // namespace qv::test
